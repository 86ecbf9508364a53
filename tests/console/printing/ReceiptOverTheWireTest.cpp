// A receipt of a bill on the running server: three service lines added over
// the local socket, the receipt printed as PDF and read back as text.
#include "console/shell/frmMain.h"
#include "console/shell/ConsoleGlobals.h"
#include "tests/console/printing/PrintingFixture.h"
#include "tests/e2e/BillingServer.h"

namespace ov::console::test {
namespace {

using ov::test::BillingServer;

// Coffee at 10 percent tax, printing at 20, scanning without tax; ann has money enough.
const QString Services = uR"(
    INSERT INTO Services (sID, sType, sDescription, sDefaultPrice, sTax, sUnit, sPoints) VALUES
        ('coffee', 3, 'Coffee', 15000, 10, 'cup', 0), ('print', 2, 'Printing', 5000, 20, 'page', 0),
        ('scan', 3, 'Scanning', 20000, 0, NULL, 0);
    UPDATE Customers SET cTotalPayment = 1000000 WHERE cID = 'ann';
)"_s;

class ReceiptOverTheWire : public PrintingFixture {
protected:
    void TearDown() override
    {
        gServerWorkstations.reset();
        gShiftActive = false;
        PrintingFixture::TearDown();
    }
};

// Where the last character of a line stands.
qsizetype rightEdge(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return end;
}

TEST_F(ReceiptOverTheWire, ABillOfThreeLinesPrintsInOrderWithItsTaxAndAlignedLines)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, Services));
    ASSERT_TRUE(s.openShiftAndLogOn());
    const DispatchPtr ws = s.console->hub->get(u"Item"_s, {Variant(ov::test::ClientName)}).value().asObject();
    const DispatchPtr bill = ws->get(u"currBill"_s).value().asObject();
    ASSERT_TRUE(bill);
    const std::int32_t billId = toLong(bill->get(u"BillId"_s).value()).value_or(0);
    for (const auto& [service, quantity] : {std::pair{u"coffee"_s, 2.0}, std::pair{u"print"_s, 3.0}, std::pair{u"scan"_s, 1.0}}) {
        Arguments args{Variant(billId), Variant(ov::test::ClientName), Variant(u"ann"_s), Variant(service),
                       Variant(quantity), Variant(Currency::fromWhole(-1))};
        const DispatchResult added = s.console->hub->invoke(u"AddService"_s, CallKind::Method, args);
        ASSERT_TRUE(added.ok()) << added.error().description;
    }
    store(u"ReceiptPrinting"_s, u"IncludeTax"_s, u"1"_s);
    store(u"ReceiptPrinting"_s, u"JustifyBillNo"_s, u"1"_s);
    gServerWorkstations = s.console->hub;
    gShiftActive = true;

    frmMain main;
    main.PrintBill(billId, 6.5, u"ann"_s);
    ASSERT_EQ(printed(), QStringList{u"1-Desk.pdf"_s});
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    QFile::remove(QStringLiteral(OV_TEST_ARTIFACTS "/receipt-of-three-lines.pdf"));
    QFile::copy(folder.file(u"printed/1-Desk.pdf"_s), QStringLiteral(OV_TEST_ARTIFACTS "/receipt-of-three-lines.pdf"));
    const QStringList lines = text(printed().first()).split(u'\n');
    // Coffee 3.00 holds 0.2727 of tax, printing 1.50 holds 0.25, scanning none.
    const QStringList order{u"Company Name"_s, u"Customer ID"_s, u"Bill No"_s, u"Coffee"_s, u"Printing"_s,
                            u"Scanning"_s, u"Total Amount"_s, u"VAT"_s, u"Bottom Of Receipt Message"_s};
    qsizetype at = 0;
    for (const QString& part : order) {
        const auto found = std::find_if(lines.begin() + at, lines.end(), [&](const QString& l) { return l.contains(part); });
        ASSERT_NE(found, lines.end()) << part << " after line " << at << ":\n" << lines.join(u'\n');
        at = found - lines.begin() + 1;
    }
    const auto lineWith = [&](const QString& part) {
        return *std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); });
    };
    EXPECT_TRUE(lineWith(u"Coffee"_s).contains(u"$3.00"_s));
    EXPECT_TRUE(lineWith(u"Total Amount"_s).contains(u"$6.50"_s));
    EXPECT_TRUE(lineWith(u"VAT"_s).contains(u"$0.52"_s)) << lineWith(u"VAT"_s);
    QList<qsizetype> edges;
    for (const QString& part : {u"Customer ID"_s, u"Bill No"_s, u"Service"_s, u"Coffee"_s, u"Printing"_s, u"Scanning"_s,
                                u"-----"_s, u"Total Amount"_s, u"VAT"_s})
        edges << rightEdge(lineWith(part));
    EXPECT_EQ(edges.count(edges.first()), edges.size()) << lines.join(u'\n');

    ASSERT_TRUE(s.console->hub->call(u"closeShiftNow"_s).ok());
    gShiftActive = toBoolean(s.console->hub->get(u"isActiveShift"_s).value()).value_or(true);
    main.PrepaidCardPrint(u"V1"_s, u"pw"_s, u"Visitors"_s, 0, 12, 30);
    EXPECT_EQ(printed().size(), 1) << "no ticket without an open shift";
    EXPECT_TRUE(s.server.terminate());
}

} // namespace
} // namespace ov::console::test
