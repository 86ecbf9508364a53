// The bills' members of the hub and the workstation, called by name as the
// pages and the suite link call them.
#include "tests/support/BillingFixture.h"
#include "tests/support/RefuseWrites.h"

#include "server/hub/AccountTotals.h"
#include "server/hub/BillSettlement.h"
#include "server/hub/OVWorkstations.h"
#include "server/datastore/Recordset.h"
#include "server/sessions/OVCustomers.h"

#include <gtest/gtest.h>

#include <functional>

namespace ov {
namespace {

using test::BillingFixture;

// Goes through the dispatch lookup by name, so a member missing from the target's name table fails
// here even when its C++ method compiles. The arguments are passed by reference because some
// members write answers back into them, which the tests read afterwards.
DispatchResult call(Dispatch& target, const char* member, Arguments& args)
{
    return target.invoke(QString::fromLatin1(member), CallKind::Method, args);
}

// Reads the stored row rather than an object in memory, so a check on it proves that the payment
// reached the database.
Currency totalPaid(BillingFixture& f, const char* customer)
{
    return f.money(QStringLiteral("SELECT cTotalPayment FROM Customers WHERE cID = '%1'").arg(customer));
}

// ann has an open stored bill of 201 minutes (the first at logon, then 200).
struct SettlementMembers : ::testing::Test {
    BillingFixture f;
    // The id of ann's stored bill, zero until the last line of SetUp has run.
    std::int32_t bill = 0;

    // The order matters: the shift, the customers and the station must exist before the logon. A
    // failed ASSERT here makes the framework skip the test body, so no test runs on a missing
    // bill.
    void SetUp() override
    {
        f.openShift();
        f.addCustomer("ann", 100);
        f.addCustomer("bob", 10);
        f.station("pc1");
        ASSERT_TRUE(f.logOn("pc1", "ann", 0));
        f.minutes(200);
        // The logoff turns the running session into a stored bill that is still open, which is the
        // state the settlement members work on. The workstation still gives out the bill
        // afterwards, so its id can be read next.
        f.hub->Item("pc1")->logoffUser();
        bill = f.billOf("pc1")->BillId();
    }
    // Takes a column name as text and returns its number for ann's bill. The flags it reads are 0
    // for no and -1 for yes.
    long long billColumn(const char* column)
    {
        return f.count(QStringLiteral("SELECT %1 FROM Billing WHERE bID = %2").arg(column).arg(bill));
    }
};

// The cases share one fixture and run from top to bottom, each starting from what the one before
// left. Ann's bill is paid but open, then closed, reopened and closed again; bob's payments go
// 7.00, 6.00, 7.00 and back to zero. Moving or removing a case changes the figures that later
// cases expect.
TEST_F(SettlementMembers, EachMemberTakesItsArgumentsByNameAndDoesItsWork)
{
    struct Case {
        const char* member;
        std::function<Arguments(std::int32_t bill)> arguments;
        // Receives the arguments as they stand after the call, so that values written back by the
        // member can be checked beside its result.
        std::function<void(SettlementMembers&, const DispatchResult&, const Arguments&)> check;
    };
    const Case cases[] = {
        {"OpenBills", [](std::int32_t) { return Arguments{}; },
         [](SettlementMembers& t, const DispatchResult& r, const Arguments&) {
             // The answer arrives as a plain object, and the cast gives null if it is anything
             // other than a recordset. Ann's bill is the first row because no other bill is open
             // yet.
             const auto rows = std::dynamic_pointer_cast<Recordset>(r.value().asObject());
             ASSERT_TRUE(rows);
             ASSERT_FALSE(rows->eof());
             EXPECT_EQ(toLong(rows->value(QStringLiteral("bID"))), t.bill);
         }},
        {"BillCredit", [](std::int32_t id) { return Arguments{Variant(id), Variant(2.5)}; },
         [](SettlementMembers& t, const DispatchResult&, const Arguments&) {
             // Currency counts in ten-thousandths, so a credit of 2.5 is 25000 raw.
             EXPECT_EQ(t.f.money(QStringLiteral("SELECT bCredit FROM Billing WHERE bID = %1").arg(t.bill)),
                       Currency::fromRaw(25000));
         }},
        {"BillPayment", [](std::int32_t id) { return Arguments{Variant(id), Variant(3.0), Variant(std::int16_t{0})}; },
         [](SettlementMembers& t, const DispatchResult&, const Arguments&) {
             // The third argument 0 stores the payment and leaves the bill open, so the CloseBill
             // case below still finds an open bill.
             EXPECT_EQ(t.billColumn("bOpen"), -1);
             EXPECT_EQ(t.f.money(QStringLiteral("SELECT bPayment FROM Billing WHERE bID = %1").arg(t.bill)),
                       Currency::fromWhole(3));
         }},
        {"CloseBill", [](std::int32_t id) { return Arguments{Variant(id), Variant("ann"), Variant(4.5), Variant(3.0)}; },
         [](SettlementMembers& t, const DispatchResult&, const Arguments&) {
             EXPECT_EQ(t.billColumn("bOpen"), 0);
             // The account gains the 3.00 passed to this call. The earlier BillPayment of 3.00 had
             // not reached the account, otherwise the total would be 6.00 here.
             EXPECT_EQ(totalPaid(t.f, "ann"), Currency::fromWhole(3));
         }},
        {"ReOPenBill",
         [](std::int32_t id) {
             // Repeats the amounts of the close, since reopening takes them off the totals again:
             // 3.00 less 3.00 leaves zero. The two points values are zero, as none were given at
             // the close.
             return Arguments{Variant(id), Variant("ann"), Variant(4.5), Variant(3.0), Variant(0.0), Variant(0.0)};
         },
         [](SettlementMembers& t, const DispatchResult&, const Arguments&) {
             EXPECT_EQ(t.billColumn("bOpen"), -1);
             EXPECT_EQ(t.billColumn("bSynchID"), 0);
             EXPECT_EQ(totalPaid(t.f, "ann"), Currency());
         }},
        {"makePaid", [](std::int32_t id) { return Arguments{Variant(id)}; },
         [](SettlementMembers& t, const DispatchResult&, const Arguments&) { EXPECT_EQ(t.billColumn("bOpen"), 0); }},
        {"CustomerPayment",
         [](std::int32_t) { return Arguments{Variant("bob"), Variant(7.0), Variant(""), Variant(std::int32_t{0})}; },
         [](SettlementMembers& t, const DispatchResult& r, const Arguments& a) {
             EXPECT_EQ(toLong(r.value()), 0);
             // The fourth argument is filled with the id of the row that holds the payment. If it
             // were left empty, the fallback 0 would fail the next check, because the new row must
             // come after ann's bill.
             const auto paymentRow = toLong(a[3]).value_or(0);
             EXPECT_GT(paymentRow, t.bill);
             EXPECT_EQ(t.f.money(QStringLiteral("SELECT bPayment FROM Billing WHERE bID = %1").arg(paymentRow)),
                       Currency::fromWhole(7));
             EXPECT_EQ(totalPaid(t.f, "bob"), Currency::fromWhole(7));
         }},
        {"CustomerPayment", [](std::int32_t) { return Arguments{Variant("bob"), Variant(-1.0), Variant("")}; },
         [](SettlementMembers& t, const DispatchResult& r, const Arguments& a) {
             // The optional row argument is left out here. Bob has 7.00 paid in, so taking back
             // 1.00 succeeds with result 0, an empty error text and a total of 6.00.
             EXPECT_EQ(toLong(r.value()), 0) << "a refund";
             EXPECT_TRUE(textOf(a[2]).isEmpty());
             EXPECT_EQ(totalPaid(t.f, "bob"), Currency::fromWhole(6));
         }},
        {"UpdateCustomerAccountBalance", [](std::int32_t) { return Arguments{Variant("bob"), Variant(0.0), Variant(1.0)}; },
         [](SettlementMembers& t, const DispatchResult& r, const Arguments&) {
             // Adds the third argument to the payments, 6.00 plus 1.00, and writes no movement, as
             // the count of movements two cases below shows.
             EXPECT_EQ(toLong(r.value()), 0);
             EXPECT_EQ(totalPaid(t.f, "bob"), Currency::fromWhole(7));
         }},
        {"UpdateCustomerAccountBalance", [](std::int32_t) { return Arguments{Variant("nobody"), Variant(0.0), Variant(1.0)}; },
         [](SettlementMembers&, const DispatchResult& r, const Arguments&) {
             // An unknown customer is reported through the result value, while the call itself
             // still succeeds, as the loop asserts for each case.
             EXPECT_EQ(toLong(r.value()), AccountTotals::NoSuchCustomer);
         }},
        {"InsertCustomerAccountUpdate",
         [](std::int32_t) { return Arguments{Variant("bob"), Variant(0.0), Variant(1.0), Variant(0.0)}; },
         [](SettlementMembers& t, const DispatchResult&, const Arguments&) {
             // Two movements come from bob's payment and refund, and the third is the one inserted
             // here. It does not touch his total, which UserProperties still reports as 7.0.
             EXPECT_EQ(t.f.count("SELECT COUNT(*) FROM CustomerAccountUpdates WHERE cauCustomer = 'bob'"), 3);
         }},
        {"UserProperties", [](std::int32_t) { return Arguments{Variant("bob"), Variant("x"), Variant(), Variant()}; },
         [](SettlementMembers&, const DispatchResult& r, const Arguments& a) {
             // The member answers by overwriting its arguments: the "x" passed as the second one
             // must come back empty, the third becomes the 10 bob was created with, and the fourth
             // his payments.
             EXPECT_EQ(r.value(), Variant(true));
             EXPECT_EQ(textOf(a[1]), QString()); // the password is never handed out
             EXPECT_EQ(toCurrency(a[2]), Currency::fromWhole(10));
             EXPECT_EQ(toDouble(a[3]), 7.0);
         }},
        {"CustomerAmount", [](std::int32_t) { return Arguments{Variant("ann")}; },
         [](SettlementMembers& t, const DispatchResult& r, const Arguments&) {
             // The session's own total, which the workstation keeps after the logoff.
             EXPECT_EQ(toCurrency(r.value()), t.f.billOf("pc1")->TotalAmount());
             // Without this check the comparison above would also pass if both sides were zero.
             EXPECT_GT(toDouble(r.value()).value_or(0), 0.0);
         }},
        {"ResetBillingHistory", [](std::int32_t) { return Arguments{Variant("bob")}; },
         [](SettlementMembers& t, const DispatchResult&, const Arguments&) {
             EXPECT_EQ(totalPaid(t.f, "bob"), Currency());
         }},
    };
    for (const Case& c : cases) {
        Arguments args = c.arguments(bill);
        const DispatchResult result = call(*f.hub, c.member, args);
        // Stops the whole test at the first refused call, because the later cases rely on the
        // state this one should have produced.
        ASSERT_TRUE(result.ok()) << c.member;
        c.check(*this, result, args);
    }
}

// Each case has one argument that cannot be converted. In the last case it is the fourth, after
// three good ones, so a member that wrote before converting all its arguments would leave a
// changed total behind.
TEST_F(SettlementMembers, ArgumentsOfTheWrongKindAreRefusedAndChangeNothing)
{
    const std::pair<const char*, Arguments> cases[] = {
        {"makePaid", Arguments{Variant("not a bill")}},
        {"BillCredit", Arguments{Variant(bill), Variant("much")}},
        {"CloseBill", Arguments{Variant(bill), Variant("ann"), Variant("x"), Variant(1.0)}},
        {"UpdateCustomerAccountBalance", Arguments{Variant("ann"), Variant(1.0), Variant(1.0), Variant("x")}},
    };
    // Copies each pair out of the const table, since the call needs arguments it may write to.
    for (auto [member, args] : cases) {
        EXPECT_FALSE(call(*f.hub, member, args).ok()) << member;
        EXPECT_EQ(billColumn("bOpen"), -1) << member;
        EXPECT_EQ(totalPaid(f, "ann"), Currency()) << member;
    }
}

// Each member that carries both points values, called by name with two distinct
// values: the points awarded and the points paid must land in their own columns.
TEST_F(SettlementMembers, PointsAwardedAndPointsPaidLandInTheirOwnColumns)
{
    struct Case {
        const char* member;
        std::function<Arguments(std::int32_t bill)> arguments;
        // Reopening takes points back, so its expected changes are negative: minus 2.0 awarded and
        // minus 0.5 paid for the same arguments the close was given.
        double awarded, paid; // expected change of the totals and the last movement
    };
    const Case cases[] = {
        {"CloseBill",
         [](std::int32_t id) { return Arguments{Variant(id), Variant("ann"), Variant(4.5), Variant(3.0), Variant(2.0), Variant(0.5)}; },
         2.0, 0.5},
        {"ReOPenBill",
         [](std::int32_t id) { return Arguments{Variant(id), Variant("ann"), Variant(4.5), Variant(3.0), Variant(2.0), Variant(0.5)}; },
         -2.0, -0.5},
        {"InsertCustomerAccountUpdate",
         [](std::int32_t) { return Arguments{Variant("ann"), Variant(0.0), Variant(0.0), Variant(0.25), Variant(3.0)}; },
         0, 0}, // a movement only: the totals stay
        {"UpdateCustomerAccountBalance",
         [](std::int32_t) { return Arguments{Variant("ann"), Variant(0.0), Variant(0.0), Variant(4.0), Variant(1.5)}; },
         4.0, 1.5},
    };
    // A missing or unreadable value becomes -99, so it cannot be mistaken for a genuine zero.
    const auto number = [this](const QString& sql) { return toDouble(f.scalar(sql)).value_or(-99); };
    const auto points = [&](const char* column) {
        return number(QStringLiteral("SELECT %1 FROM Customers WHERE cID = 'ann'").arg(column));
    };
    // The sort direction picks the movement: ASC gives the oldest by cauID, DESC the newest.
    const auto movement = [&](const char* column, const char* order) {
        return number(QStringLiteral("SELECT %1 FROM CustomerAccountUpdates ORDER BY cauID %2 LIMIT 1").arg(column, order));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // The totals carry over from case to case, so each case is judged by its change. The
        // values used are exact in binary, which is why the doubles can be compared without a
        // tolerance.
        const double awardedBefore = points("cAwardedPoints"), usedBefore = points("cUsedPoints");
        Arguments args = c.arguments(bill);
        ASSERT_TRUE(call(*f.hub, c.member, args).ok());
        EXPECT_EQ(points("cAwardedPoints") - awardedBefore, c.awarded);
        EXPECT_EQ(points("cUsedPoints") - usedBefore, c.paid);
    }
    // The movements of the close (the first) and of InsertCustomerAccountUpdate
    // (the last, whose points arguments come as AmountPaidPoints, then Points).
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 3);
    // The close, the reopening and the insert make the three movements.
    // UpdateCustomerAccountBalance runs last but writes none, so the newest row is still that of
    // the insert.
    EXPECT_EQ(movement("cauPointsAwarded", "ASC"), 2.0);
    EXPECT_EQ(movement("cauLPAmountPaid", "ASC"), 0.5);
    EXPECT_EQ(movement("cauPointsAwarded", "DESC"), 3.0);
    EXPECT_EQ(movement("cauLPAmountPaid", "DESC"), 0.25);
}

TEST_F(SettlementMembers, UpdateBillSendsTheTenValuesOfTheBillToEveryConsole)
{
    // The console has to be connected before the call, because it records the calls it receives.
    const auto console = f.console();
    Arguments args{Variant(bill)};
    const DispatchResult result = call(*f.hub, "UpdateBill", args);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value().isEmpty());
    const QStringList sent = console->callsOf(QStringLiteral("UpdateBill"));
    ASSERT_EQ(sent.size(), 1);
    // The recorded call is text of the form name(values). Skipping 11 characters drops the ten
    // letters of UpdateBill and the opening bracket, and chopping one drops the closing bracket. A
    // value containing a comma would raise the count above ten.
    const QStringList values = sent.front().mid(11).chopped(1).split(u',');
    ASSERT_EQ(values.size(), 10);
    EXPECT_EQ(values[0], QString::number(bill));
    EXPECT_EQ(values[1], QStringLiteral("pc1"));
    EXPECT_EQ(values[2], QStringLiteral("ann"));
    EXPECT_EQ(values[4], QStringLiteral("201"));
    // Compares amounts and not texts, so the way the sender formats the number does not matter.
    EXPECT_EQ(Currency::fromDouble(values[5].toDouble()).value_or(Currency()),
              f.money(QStringLiteral("SELECT bAmount FROM Billing WHERE bID = %1").arg(bill)));

    Arguments missing{Variant(std::int32_t{99999})};
    ASSERT_TRUE(call(*f.hub, "UpdateBill", missing).ok());
    EXPECT_EQ(console->callsOf(QStringLiteral("UpdateBill")).size(), 1); // no row, nothing sent
}

// Called by name as the pages call it, with this site's id: the lines of the
// one bill take the bills counter and the site; other bills' lines stay; a
// write the store refuses leaves every line as it was.
TEST(SynchMembers, SetBillingDetailsSynchIDStampsTheBillsLinesWithTheCounterAndTheSite)
{
    BillingFixture f;
    f.counters->setLocalSiteID(QStringLiteral("S7"));
    ASSERT_TRUE(f.db->cnn->executeScript(QStringLiteral(
        "INSERT INTO BillingDetails (bdBill, bdSynchID, bdSite) VALUES (10, 0, ''), (10, 0, ''), (11, 0, '')")));
    // Flattens the table into one string in bdID order, such as "10,0,;10,0,;11,0,", so one
    // comparison covers all lines, including those that must stay untouched.
    const auto lines = [&] {
        QStringList out;
        const RecordsetPtr rs = f.db->cnn->execute(QStringLiteral("SELECT bdBill, bdSynchID, bdSite FROM BillingDetails ORDER BY bdID"));
        for (; rs->isOpen() && !rs->eof(); rs->moveNext())
            out << textOf(rs->value(0)) + u',' + textOf(rs->value(1)) + u',' + textOf(rs->value(2));
        return out.join(u';');
    };
    // Expects success in both uses below: a write refused by the store is not passed on to the
    // caller as a failed call.
    const auto stamp = [&](std::int32_t bill) {
        Arguments args{Variant(bill)};
        const DispatchResult done = call(*f.hub, "SetBillingDetailsSynchID", args);
        EXPECT_TRUE(done.ok()) << done.error().description.toStdString();
    };
    // Moves the counter on first, so that the number expected on the lines is a freshly issued
    // one.
    const Expected<std::int32_t> counter = f.counters->nextBillSynchID();
    ASSERT_TRUE(counter);

    stamp(10);
    EXPECT_EQ(lines(), QStringLiteral("10,%1,S7;10,%1,S7;11,0,").arg(*counter));

    // The counter moves again before the second stamp. If that stamp got through, or reached the
    // lines of bill 10, the text would differ from the earlier one.
    ASSERT_TRUE(f.counters->nextBillSynchID());
    ASSERT_TRUE(test::refuseWrites(*f.db, QStringLiteral("BillingDetails"), QStringLiteral("UPDATE")));
    stamp(11);
    EXPECT_EQ(lines(), QStringLiteral("10,%1,S7;10,%1,S7;11,0,").arg(*counter));
}

struct LogonMembers : ::testing::Test {
    BillingFixture f;
    void SetUp() override
    {
        f.openShift();
        f.addCustomer("ann", 100);
        f.addCustomer("suite7", 100);
        f.station("pc1");
        f.station("pc2");
        f.context.options.gCloseAppOnLogon = 1;
    }
    OVWorkstation& ws(const char* name) { return *f.hub->Item(QString::fromLatin1(name)); }
    // Counts the customers in the list shared by the whole hub, not those of one workstation.
    int logged() { return std::dynamic_pointer_cast<OVCustomers>(f.hub->loggedCustomers)->Count(); }
};

// The cases build on each other: the failed logons leave the count at 0 and then at 1, and the
// successful ones raise it to 1 and then 2.
TEST_F(LogonMembers, BothLogonsAnswerThroughTheirOutArguments)
{
    struct Case {
        const char* name;
        const char* member;
        const char* workstation;
        Arguments args;
        Variant result;
        // Left empty where the code is not checked, as in the successful LogonCustomer case.
        Variant errorCode;
        int loggedAfter;
        bool billing;
    };
    const Variant none;
    Case cases[] = {
        {"wrong password", "LogonCustomer", "pc1", Arguments{Variant("ann"), Variant("bad"), Variant(), Variant()},
         Variant(false), Variant(std::int16_t{1011}), 0, false},
        {"logged on", "LogonCustomer", "pc1", Arguments{Variant("ann"), Variant("pw"), Variant(), Variant()},
         Variant(true), none, 1, true},
        {"suite: a refund that leaves no money", "QLTLogonCustomer", "pc2",
         Arguments{Variant(""), Variant("pw"), Variant(std::int16_t{0}), Variant(""), Variant(std::int32_t{-1}),
                   Variant(-2.0), Variant(-100.0), Variant(std::int16_t{-2})},
         Variant(std::int16_t{0}), Variant(std::int16_t{1016}), 1, false},
        {"suite: logged on", "QLTLogonCustomer", "pc2",
         Arguments{Variant(""), Variant("pw"), Variant(std::int16_t{0}), Variant(""), Variant(std::int32_t{-1}),
                   Variant(-2.0), Variant(0.0), Variant(std::int16_t{-2})},
         Variant(std::int16_t{-1}), Variant(std::int16_t{0}), 2, true},
    };
    // The suite calls pass an empty customer id, so the logon has to take it from the workstation.
    // It must therefore be set before the loop.
    ws("pc2").QLTCustomerID = QStringLiteral("suite7");
    // Iterates by reference, because the arguments written back in the last case are read again
    // after the loop.
    for (Case& c : cases) {
        const DispatchResult result = call(ws(c.workstation), c.member, c.args);
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.value(), c.result) << c.name;
        if (!c.errorCode.isEmpty()) {
            EXPECT_EQ(toInteger(c.args[2]), toInteger(c.errorCode)) << c.name;
        }
        // The two logons report failure differently, one with false and the other with the 16-bit
        // number 0. Either way the fourth argument must then carry a message.
        if (c.result == Variant(false) || c.result == Variant(std::int16_t{0})) {
            EXPECT_FALSE(textOf(c.args[3]).isEmpty()) << c.name;
        }
        EXPECT_EQ(logged(), c.loggedAfter) << c.name;
        EXPECT_EQ(ws(c.workstation).wsState() == ovBilling, c.billing) << c.name;
    }
    // The suite logon took the workstation's suite customer and the clean-up option.
    EXPECT_EQ(textOf(cases[3].args[0]), QStringLiteral("suite7"));
    EXPECT_EQ(toInteger(cases[3].args[7]), 1);

    // The session objects are reachable by name and are the running bill and customer.
    Arguments none0;
    const DispatchResult bill = ws("pc1").invoke(QStringLiteral("currBill"), CallKind::PropertyGet, none0);
    ASSERT_TRUE(bill.ok() && bill.value().isObject());
    // Compares the pointers, so a copy of the bill with equal contents would not pass.
    EXPECT_EQ(bill.value().asObject(), std::dynamic_pointer_cast<Dispatch>(ws("pc1").currBill));
    const DispatchResult customer = ws("pc2").invoke(QStringLiteral("currCustomer"), CallKind::PropertyGet, none0);
    ASSERT_TRUE(customer.ok() && customer.value().isObject());
    EXPECT_EQ(ws("pc2").currCustomer->CustomerID(), QStringLiteral("suite7"));
}

} // namespace
} // namespace ov
