// Receipts and tickets printed through the test hook's PDF printers.
#include "console/printing/ReceiptPrinting.h"
#include "console/printing/frmReceipt.h"
#include "console/context/ConsoleContext.h"
#include "tests/console/printing/PrintingFixture.h"

#include <QLineEdit>
#include <QPrinter>

namespace ov::console::test {
namespace {

class ReceiptPrintingTest : public PrintingFixture {
protected:
    void TearDown() override
    {
        consoleContext().shiftActive = false;
        PrintingFixture::TearDown();
    }
    static void ticket() { ReceiptPrinting::PrintPrepaidCard(u"V1"_s, u"pw"_s, u"Visitors"_s, 0, 12, 30); }
    static void receipt() { ReceiptPrinting::PrintReceipt(7, 12, u"ann"_s); }
};

TEST_F(ReceiptPrintingTest, ReceiptsAndTicketsGoToTheirOwnPrintersOrStayOnTheCurrentOne)
{
    store(u"ReceiptPrinting"_s, u"Printer"_s, u"Kitchen"_s);
    store(u"PrepaidCardPrinting"_s, u"Printer"_s, u"Tickets"_s);
    receipt();
    ticket();
    receipt();
    EXPECT_EQ(printed(), (QStringList{u"1-Kitchen.pdf"_s, u"2-Tickets.pdf"_s, u"3-Kitchen.pdf"_s}));

    PrintSettingsWindows::destroyAll();
    store(u"ReceiptPrinting"_s, u"Printer"_s, u"kitchen"_s);   // names match exactly, case included
    ticket();
    receipt();
    EXPECT_EQ(printed().mid(3), (QStringList{u"4-Tickets.pdf"_s, u"5-Tickets.pdf"_s}));
}

TEST_F(ReceiptPrintingTest, APrintUsesTheWindowsUnsavedEditsAndAfterCancelTheStoredValues)
{
    PrintSettingsWindows::showReceipt();
    receiptBox(u"txtBill"_s)->setText(u"Invoice No"_s);
    receipt();
    EXPECT_TRUE(text(printed().last()).contains(u"Invoice No: 7"_s)) << text(printed().last());
    PrintSettingsWindows::receipt().cmdCancel_Click();
    receipt();
    EXPECT_TRUE(text(printed().last()).contains(u"Bill No: 7"_s)) << text(printed().last());
}

TEST_F(ReceiptPrintingTest, ATicketPrintsOnlyWhileAShiftIsOpenWithItsPasswordInPlainText)
{
    ReceiptPrinting::PrepaidCardPrint(u"V1"_s, u"secret7"_s, u"Visitors"_s, 0, 12, 30);
    EXPECT_TRUE(printed().isEmpty());
    consoleContext().shiftActive = true;
    ReceiptPrinting::PrepaidCardPrint(u"V1"_s, u"secret7"_s, u"Visitors"_s, 0, 12, 30);
    ASSERT_EQ(printed().size(), 1);
    EXPECT_TRUE(text(printed().first()).contains(u"secret7"_s));
}

TEST_F(ReceiptPrintingTest, LinesPastTheEndOfAPageGoOnToTheNext)
{
    PrintDocument longBill;
    for (int line = 1; line <= 300; ++line)
        longBill.push_back({PrintSection::Details, u"line %1"_s.arg(line)});
    longBill.push_back({PrintSection::Footer, u"Bottom Of Receipt Message"_s});
    ConsolePrinters::print(longBill, {});
    const QString info = pdfTool("pdfinfo", printed().first());
    const QString pages = info.section(u"Pages:"_s, 1).section(u'\n', 0, 0).trimmed();
    EXPECT_GT(pages.toInt(), 1) << info;
    const QString all = text(printed().first());
    EXPECT_TRUE(all.contains(u"line 300"_s) && all.contains(u"Bottom Of Receipt Message"_s));
}

TEST_F(ReceiptPrintingTest, EachSectionPrintsInItsOwnFont)
{
    store(u"FontHeader"_s, u"Name"_s, u"Courier New"_s);
    store(u"FontHeader"_s, u"Size"_s, u"12"_s);
    store(u"FontHeader"_s, u"Bold"_s, u"True"_s);
    receipt();
    const QString fonts = pdfTool("pdffonts", printed().first());
    EXPECT_TRUE(fonts.contains(u"LiberationMono-Bold"_s)) << fonts;
    EXPECT_TRUE(fonts.contains(QRegularExpression(u"LiberationMono\\s"_s))) << fonts;
}

} // namespace
} // namespace ov::console::test
