// The receipt and the ticket, line by line, from their settings.
#include "console/printing/ReceiptComposition.h"

#include "common/automation/FormatSettings.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace ov::console {

inline void PrintTo(const PrintLine& line, std::ostream* out)
{
    *out << static_cast<int>(line.section) << ":\"" << line.text.toStdString() << '"';
}

namespace {

using namespace Qt::StringLiterals;

const QString Stars = QString(37, u'*');

// The layout of an untouched receipt settings window.
ReceiptLayout defaultReceipt()
{
    ReceiptLayout l;
    l.leftIndent = u"3"_s;
    l.columns = u"40"_s;
    l.includeHeader = true;
    l.header = u"\r\n"_s + Stars + u"\r\n"_s + QString(16, u' ') + u"Company Name\r\n"_s + Stars;
    l.customer = {u"Customer ID"_s, true, true};
    l.billNo = {u"Bill No"_s, true, false};
    l.includeServices = true;
    l.serviceCaption = u"Service"_s;
    l.amountCaption = u"Amount"_s;
    l.totalAmount = {u"Total Amount"_s, true, true};
    l.tax = {u"VAT"_s, false, true};
    l.taxPercent = u"0"_s;
    l.date = {u"Date"_s, false, true};
    l.includeFooter = true;
    l.footer = Stars + u"\r\nBottom Of Receipt Message\r\n"_s + Stars;
    return l;
}

TicketLayout defaultTicket()
{
    TicketLayout l;
    l.leftIndent = u"3"_s;
    l.columns = u"40"_s;
    l.customer = {u"Customer ID"_s, true, false};
    l.password = {u"Password"_s, true, true};
    l.customerGroup = {u"Customer Group"_s, true, true};
    l.accountExpiration = {u"Account Expiration (Days)"_s, true, true};
    l.credit = {u"Credit"_s, true, true};
    l.payment = {u"Payment"_s, true, true};
    l.tax = {u"VAT"_s, false, true};
    l.taxPercent = u"0"_s;
    l.date = {u"Date"_s, false, true};
    return l;
}

// A line of the default layout whose right text ends at character 40.
QString atEdge(const QString& left, QChar filler, const QString& right)
{
    return u"   "_s + left + QString(37 - left.size() - right.size(), filler) + right;
}

Currency money(const char* text)
{
    return *Currency::fromText(QString::fromLatin1(text));
}

class ReceiptComposition : public ::testing::Test {
protected:
    void SetUp() override { FormatSettings::setCurrent(FormatSettings()); }
};

TEST_F(ReceiptComposition, TheDefaultReceiptInItsOrderAndSections)
{
    const std::vector<BillDetailLine> lines{{u"Computer use"_s, u""_s, u"12"_s, u"1"_s},
                                            {u"Coffee"_s, u"10"_s, u"1.5"_s, u"3"_s}};
    const PrintDocument receipt = composeReceipt(defaultReceipt(), lines, {7, money("13.5"), u"ann12345"_s, {}});
    const auto H = PrintSection::Header;
    const auto D = PrintSection::Details;
    const auto F = PrintSection::Footer;
    const PrintDocument want{
        {D, u""_s},
        {H, u""_s}, {H, Stars}, {H, QString(16, u' ') + u"Company Name"_s}, {H, Stars},
        {D, u"   Customer ID"_s + QString(18, u'.') + u"ann12345"_s},
        {D, u"   Bill No: 7"_s},
        {D, u""_s},
        {D, atEdge(u"Service"_s, u' ', u"Amount"_s)},
        {D, u"   -------------------------------------"_s},
        {D, atEdge(u"Computer use"_s, u' ', u"$12.00"_s)},
        {D, atEdge(u"Coffee"_s, u' ', u"$1.50"_s)},
        {D, u"   -------------------------------------"_s},
        {D, atEdge(u"Total Amount"_s, u'.', u"$13.50"_s)},
        {F, u""_s}, {F, Stars}, {F, u"Bottom Of Receipt Message"_s}, {F, Stars},
    };
    EXPECT_EQ(receipt, want);
}

TEST_F(ReceiptComposition, EveryBoxOffLeavesTwoEmptyLines)
{
    ReceiptLayout l = defaultReceipt();
    l.includeHeader = l.includeServices = l.includeFooter = false;
    for (FieldLineSetting* field : {&l.customer, &l.billNo, &l.totalAmount, &l.tax, &l.date})
        field->include = false;
    const std::vector<BillDetailLine> lines{{u"Coffee"_s, u"10"_s, u"1.5"_s, u"3"_s}};
    EXPECT_EQ(composeReceipt(l, lines, {7, money("1.5"), u"ann"_s, {}}),
              (PrintDocument{{PrintSection::Details, u""_s}, {PrintSection::Footer, u""_s}}));
}

TEST_F(ReceiptComposition, TheTaxLineHoldsTheTaxContainedInEveryLine)
{
    struct Case {
        const char* name;
        const char* taxValue;
        std::vector<BillDetailLine> lines;
        const char* want;
    };
    const Case cases[] = {
        {"computer use at the receipt's percent", "20", {{u"Use"_s, u"5"_s, u"12"_s, u"1"_s}}, "2"},
        {"other lines at their own percent", "20", {{u"Coffee"_s, u"10"_s, u"11"_s, u"3"_s}}, "1"},
        {"both added", "20", {{u"Use"_s, u"5"_s, u"12"_s, u"1"_s}, {u"Coffee"_s, u"10"_s, u"11"_s, u"3"_s}}, "3"},
        {"a type that is no number takes its own percent", "20", {{u"X"_s, u"10"_s, u"11"_s, u"x"_s}}, "1"},
        {"to the ten-thousandth, half to even", "0", {{u"X"_s, u"7"_s, u"0.01"_s, u"2"_s}}, "0.0007"},
        {"unreadable percent or amount adds nothing", "abc",
         {{u"Use"_s, u""_s, u"12"_s, u"1"_s}, {u"X"_s, u"n/a"_s, u"5"_s, u"2"_s}, {u"Y"_s, u"10"_s, u""_s, u"2"_s}}, "0"},
        {"a refund carries negative tax", "20", {{u"Use"_s, u""_s, u"-12"_s, u"1"_s}}, "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(billTax(c.lines, QString::fromLatin1(c.taxValue)), money(c.want));
    }
    ReceiptLayout l = defaultReceipt();
    l.tax.include = true;
    l.taxPercent = u"20"_s;
    const PrintDocument receipt = composeReceipt(l, cases[2].lines, {7, money("23"), u"ann"_s, {}});
    EXPECT_NE(std::find(receipt.begin(), receipt.end(), PrintLine{PrintSection::Details, atEdge(u"VAT"_s, u'.', u"$3.00"_s)}),
              receipt.end());
}

TEST_F(ReceiptComposition, AServiceLineWithoutRoomIsLeftOutAndTheRestPrints)
{
    ReceiptLayout l = defaultReceipt();
    const std::vector<BillDetailLine> lines{{QString(36, u'x'), u""_s, u"1"_s, u"3"_s}, {u"Tea"_s, u""_s, u"2"_s, u"3"_s}};
    const PrintDocument receipt = composeReceipt(l, lines, {7, money("3"), u"ann"_s, {}});
    const auto has = [&](const QString& text) {
        return std::any_of(receipt.begin(), receipt.end(), [&](const PrintLine& line) { return line.text.contains(text); });
    };
    EXPECT_FALSE(has(QString(36, u'x')));
    EXPECT_TRUE(has(u"Tea"_s));
}

TEST_F(ReceiptComposition, TheDefaultTicketInItsOrder)
{
    TicketLayout l = defaultTicket();
    l.tax.include = true;
    l.taxPercent = u"20"_s;
    const PrintDocument ticket =
        composeTicket(l, {u"V1000001"_s, u"secret"_s, u"Visitors"_s, money("0"), money("12"), 30, {}});
    QStringList texts;
    for (const PrintLine& line : ticket)
        texts << line.text;
    EXPECT_EQ(texts, (QStringList{
                         u"   Customer ID: V1000001"_s,
                         u"   -------------------------------------"_s,
                         atEdge(u"Password"_s, u'.', u"secret"_s),
                         atEdge(u"Customer Group"_s, u'.', u"Visitors"_s),
                         u"   Account Expiration (Days)"_s + QString(10, u'.') + u"30"_s,
                         atEdge(u"Credit"_s, u'.', u"$0.00"_s),
                         u"   -------------------------------------"_s,
                         atEdge(u"Payment"_s, u'.', u"$12.00"_s),
                         atEdge(u"VAT"_s, u'.', u"$2.00"_s),
                         u""_s,
                     }));
}

TEST_F(ReceiptComposition, TheTicketTaxComesFromThePaymentAtTheTicketsPercent)
{
    const struct {
        const char* percent;
        const char* want;
    } cases[] = {{"20", "2"}, {"0", "0"}, {"abc", "0"}, {"-5", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(containedTax(money("12"), QString::fromLatin1(c.percent)), money(c.want));
    }
}

} // namespace
} // namespace ov::console
