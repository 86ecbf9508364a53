// Orders, print jobs and bill lines on the running server: a workstation
// client orders over TCP, a print-job reporter and the consoles call the hub
// over the local socket, and the bill is read back from the database.
#include "tests/e2e/BillingServer.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::BillingServer;
using test::ConsoleSession;

// One cup of coffee at 1.50. The tests below read it back as quantity 1 for each send and a rate
// of 1.50.
const QString Order = u"30|3|coffee|Coffee|cup|0|1|1.50"_s;

// Repeating an order raises the quantity of the one already waiting instead of adding a second.
// Both attached consoles have to hear of each change, also of the one that empties the list at
// logoff.
TEST(MoneyOverTheWire, AServiceOrderedTwiceIsOneOrderUntilTheSessionEnds)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ConsoleSession second;
    ASSERT_TRUE(second.attach(s.server));
    ASSERT_TRUE(s.openShiftAndLogOn());
    // The wait after this first send makes sure the order is already known when the same text
    // arrives again.
    s.client->send(Order);
    ASSERT_TRUE(s.console->waitForCall(u"UpdateOrders"_s, 1));
    s.client->send(Order);
    for (ConsoleSession* console : {s.console, &second}) {
        ASSERT_TRUE(console->waitForCall(u"UpdateOrders"_s, 2));
        // The argument is the number of orders waiting, not how often something was ordered, so
        // the second send announces 1 again.
        EXPECT_EQ(console->console->callsOf(u"UpdateOrders"_s), (QStringList{u"UpdateOrders(1)"_s, u"UpdateOrders(1)"_s}));
    }
    EXPECT_EQ(s.console->connection->call(u"OrdersNumber"_s).value(), Variant(std::int16_t{1}));
    // The list comes back through the argument: invoke writes into this empty Variant, which is
    // why a named Arguments is passed.
    Arguments listed{Variant()};
    ASSERT_TRUE(s.console->connection->invoke(u"RetrieveOrderedServices"_s, CallKind::Method, listed).ok());
    ASSERT_TRUE(listed[0].isArray());
    // The upper bound of the second dimension equals the number of orders, so one order gives 1.
    EXPECT_EQ(listed[0].asArray().upperBound(2), 1);
    const DispatchPtr orders = s.console->hub->get(u"Orders"_s).value().asObject();
    const DispatchPtr order = orders->get(u"Item"_s, {Variant(std::int32_t{1})}).value().asObject();
    EXPECT_EQ(order->get(u"sQuantity"_s).value(), Variant(2.0));
    // Currency counts in ten-thousandths: 15000 is 1.50, the price of one cup and not the 3.00 of
    // both.
    EXPECT_EQ(order->get(u"sRate"_s).value(), Variant(Currency::fromRaw(15000)));

    const DispatchPtr ws = s.console->hub->get(u"Item"_s, {Variant(test::ClientName)}).value().asObject();
    ASSERT_TRUE(ws->call(u"logoffUser"_s).ok());
    for (ConsoleSession* console : {s.console, &second}) {
        ASSERT_TRUE(console->waitForCall(u"UpdateOrders"_s, 3));
        EXPECT_EQ(console->console->callsOf(u"UpdateOrders"_s).last(), u"UpdateOrders(0)"_s);
    }
    EXPECT_EQ(s.console->connection->call(u"OrdersNumber"_s).value(), Variant(std::int16_t{0}));
    EXPECT_TRUE(s.server.terminate());
}

// The reporter: a local-socket client that knows the access code.
struct Reporter {
    rpc::ObjectClient client;
    DispatchPtr hub;

    // The access code is presented twice, once to connect and once to be handed the hub. False
    // means that no hub was obtained.
    bool attach(test::ServerUnderTest& server)
    {
        if (!client.connectToServer(server.socketPath(), server.accessCode()))
            return false;
        const DispatchResult connection = client.create(u"OVServer2004.OVConnection"_s);
        if (!connection.ok())
            return false;
        hub = connection.value().asObject()->call(u"workstations"_s, {Variant(server.accessCode())}).value().asObject();
        return hub != nullptr;
    }
    // Printer and job number are fixed, so all reports speak of job 7 on the LaserJet; that name
    // matches the sDevice of the service the test inserts.
    DispatchResult report(const char* member, const QString& computer, std::int32_t pages)
    {
        return hub->call(QString::fromLatin1(member),
                         {Variant(u"LaserJet"_s), Variant(computer), Variant(pages), Variant(u"7"_s)});
    }
};

TEST(MoneyOverTheWire, APrintJobWaitsOrGoesOntoTheBillAsTheOptionAndTheMoneySay)
{
    struct Case {
        const char* name;
        const char* option;
        const char* pricePerPage; // ten-thousandths; ann has 1.00 left after the start-up fee
        bool closeBillFirst;
        const char* lines;     // type-2 lines: quantity/rate
        int shownOrders;
    };
    // The job ends with 4 pages. At 2500 that is 10000, exactly the 1.00 ann has left, and it is
    // billed; at 2501 it is 10004, too much, and the job waits as an order. The last case costs
    // only 400, so money cannot be what keeps it off the bill.
    const Case cases[] = {
        {"option off", "0", "2500", false, "", 1},
        {"option on, enough money", "-1", "2500", false, "4.0/0.25", 0},
        {"option on, too little money", "-1", "2501", false, "", 1},
        {"option on, the bill closed meanwhile", "-1", "100", true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a server of its own, so orders, bill lines and log entries of one case
        // cannot count in the next.
        BillingServer s;
        ASSERT_TRUE(s.start(c.closeBillFirst ? 3 : 0, BillingServer::Time::TestHooks,
                            u"INSERT INTO Services (sID, sType, sDescription, sDefaultPrice, sDevice, sUnit) VALUES"
                            " ('prn', 2, 'Printing', %1, 'LaserJet', 'page');"
                            " INSERT INTO Options (oOptionName, oOPtion) VALUES ('AddPrintingToBill', '%2');"_s
                                .arg(QLatin1String(c.pricePerPage), QLatin1String(c.option))));
        ASSERT_TRUE(s.openShiftAndLogOn());
        Reporter reporter;
        ASSERT_TRUE(reporter.attach(s.server));
        // The reports name the computer in varying case and once by its loopback address; the log
        // is later searched for them under PC1.
        ASSERT_TRUE(reporter.report("CustomerPrinting", u"\\\\pc1-pc"_s, 1).ok());
        ASSERT_TRUE(reporter.report("CustomerPrinting", u"\\\\127.0.0.1"_s, 2).ok());
        ASSERT_TRUE(reporter.report("CustomerPrinting", u"\\\\PC1-Pc"_s, -1).ok()) << "a count below zero is taken";
        ASSERT_TRUE(reporter.report("CustomerPrinting", u"\\\\PC1-Pc"_s, 4).ok());
        // The bill is closed after the job has begun and before its end is reported, so that the
        // end finds no open bill.
        if (c.closeBillFirst) {
            const DispatchPtr ws = s.console->hub->get(u"Item"_s, {Variant(test::ClientName)}).value().asObject();
            ASSERT_TRUE(ws->call(u"logoffUser"_s).ok());
            ASSERT_EQ(s.one(u"SELECT bOpen FROM Billing"_s), u"False"_s);
        }
        // Taken just before the end report, so that the wait below needs a further call and is not
        // met by earlier ones.
        const int told = s.console->console->callsOf(u"UpdateOrders"_s).size();
        ASSERT_TRUE(reporter.report("CustomerEndPrinting", u"\\\\pc1-PC"_s, 4).ok());
        // Read without waiting: the line must be in the database once the end report has returned.
        // Where no line is expected, the result must equal the empty text.
        EXPECT_EQ(s.one(u"SELECT GROUP_CONCAT(bdServiceQuantity || '/' || bdServiceRate) FROM BillingDetails"
                        u" WHERE bdServiceType = 2"_s),
                  QString::fromLatin1(c.lines));
        EXPECT_EQ(s.console->connection->call(u"OrdersNumber"_s).value(), Variant(std::int16_t(c.shownOrders)));
        Arguments listed{Variant()};
        ASSERT_TRUE(s.console->connection->invoke(u"RetrieveOrderedServices"_s, CallKind::Method, listed).ok());
        EXPECT_EQ(listed[0].asArray().upperBound(2), c.shownOrders) << "shown in the operator's list";
        if (c.shownOrders > 0) {
            EXPECT_TRUE(s.console->waitForCall(u"UpdateOrders"_s, told + 1)) << "the consoles are told";
            const DispatchPtr order =
                s.console->hub->get(u"Orders"_s).value().asObject()->get(u"Item"_s, {Variant(std::int32_t{1})}).value().asObject();
            // The order holds the 4 pages of the end report; adding up all five reports would give
            // 10.
            EXPECT_EQ(order->get(u"sQuantity"_s).value(), Variant(4.0));
        }
        // The std::string makes this a comparison of text, not of pointers. In the LIKE pattern
        // the underscore stands for exactly one character, so a page count written as -1 would not
        // match.
        if (c.option == std::string("0"))
            EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM EventLog WHERE elWorkstation = 'PC1' AND elEvent LIKE"
                            " 'Printing:  JobID 7-_ pages printed on printer: LaserJet'"_s),
                      u"4"_s);
        EXPECT_TRUE(s.server.terminate());
    }
}

TEST(MoneyOverTheWire, GetBillDetailsHasOneRowMoreThanTheBillHasLines)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks,
                        u"INSERT INTO Billing (bID, bCustomer, bIsBill, bOpen) VALUES (50, 'ann', -1, -1), (51, 'ann', -1, -1);"
                        " INSERT INTO BillingDetails (bdBill, bdServiceType, bdServiceDescription, bdAmount) VALUES"
                        " (50, 3, 'a', 10000), (50, 3, 'b', 20000), (50, 3, 'c', 30000);"_s));
    // Bill 51 has no lines and must still give an array, with bounds 0 to 0.
    for (const auto& [bill, lines] : {std::pair{51, 0}, std::pair{50, 3}}) {
        SCOPED_TRACE(bill);
        Arguments args{Variant(std::int32_t(bill)), Variant()};
        const DispatchResult details = s.console->hub->invoke(u"GetBillDetails"_s, CallKind::Method, args);
        ASSERT_TRUE(details.ok()) << details.error().description.toStdString();
        ASSERT_TRUE(details.value().isArray());
        // The second dimension runs from 0 to the number of lines, both included: three lines give
        // four rows. The second argument brings back the 3, without the extra row.
        EXPECT_EQ(details.value().asArray().bounds(), (std::vector<VariantArray::Bounds>{{0, 7}, {0, lines}}));
        EXPECT_EQ(args[1], Variant(std::int32_t(lines)));
    }
    EXPECT_TRUE(s.server.terminate());
}

} // namespace
} // namespace ov
