// A receipt of a bill on the running server: three service lines added over
// the local socket, the receipt printed as PDF and read back as text.
#include "console/mainwindow/frmMain.h"
#include "tests/console/printing/BillOnServerFixture.h"

namespace ov::console::test {
namespace {

class ReceiptOverTheWire : public BillOnServerFixture {};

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
    startWithBillOfThreeLines();
    ASSERT_FALSE(HasFatalFailure());
    store(u"ReceiptPrinting"_s, u"IncludeTax"_s, u"1"_s);
    store(u"ReceiptPrinting"_s, u"JustifyBillNo"_s, u"1"_s);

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

    ASSERT_TRUE(billing->console->hub->call(u"closeShiftNow"_s).ok());
    consoleContext().shiftActive = toBoolean(billing->console->hub->get(u"isActiveShift"_s).value()).value_or(true);
    main.PrepaidCardPrint(u"V1"_s, u"pw"_s, u"Visitors"_s, 0, 12, 30);
    EXPECT_EQ(printed().size(), 1) << "no ticket without an open shift";
    EXPECT_TRUE(billing->server.terminate());
}

} // namespace
} // namespace ov::console::test
