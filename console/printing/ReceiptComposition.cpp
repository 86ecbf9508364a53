#include "console/printing/ReceiptComposition.h"

#include "common/automation/Conversions.h"
#include "console/printing/PrintLineLayout.h"

namespace ov::console {

using namespace Qt::StringLiterals;

namespace {

std::optional<double> numberIn(const QString& text)
{
    return toDouble(Variant(text.trimmed()));
}

QString money(Currency value)
{
    return formatCurrency(value.toDouble());
}

// Appends lines in the section in force.
class DocumentWriter {
public:
    explicit DocumentWriter(const PrintLineLayout& layout) : layout_(layout) {}

    void section(PrintSection section) { section_ = section; }
    void line(const QString& text) { document_.push_back({section_, text}); }
    void emptyLine() { line(QString()); }
    void ruleLine() { line(layout_.ruleLine()); }
    void blankFilledLine() { line(layout_.blankFilledLine()); }
    void textBlock(const QString& text)
    {
        for (const QString& part : PrintLineLayout::textBlock(text))
            line(part);
    }
    void field(const FieldLineSetting& setting, const QString& value)
    {
        if (const auto text = layout_.fieldLine(setting.caption, value, setting.justify))
            line(*text);
    }
    void columns(const QString& left, const QString& right)
    {
        if (const auto text = layout_.columnLine(left, right))
            line(*text);
    }
    PrintDocument take() { return std::move(document_); }

private:
    const PrintLineLayout& layout_;
    PrintSection section_ = PrintSection::Details;
    PrintDocument document_;
};

void writeHeader(DocumentWriter& out, bool include, const QString& header)
{
    out.section(PrintSection::Header);
    if (include)
        out.textBlock(header);
}

void writeDate(DocumentWriter& out, const FieldLineSetting& date, const QString& dateTime)
{
    if (!date.include)
        return;
    out.blankFilledLine();
    out.field(date, dateTime);
}

void writeFooter(DocumentWriter& out, bool include, const QString& footer)
{
    out.section(PrintSection::Footer);
    out.emptyLine();
    if (include)
        out.textBlock(footer);
}

void writeServices(DocumentWriter& out, const ReceiptLayout& layout, const std::vector<BillDetailLine>& lines)
{
    if (!layout.includeServices)
        return;
    out.columns(layout.serviceCaption, layout.amountCaption);
    out.ruleLine();
    for (const BillDetailLine& line : lines) {
        if (const auto amount = Currency::fromText(line.amount.trimmed()))
            out.columns(line.description, money(*amount));
    }
}

} // namespace

Currency containedTax(Currency amount, const QString& percent)
{
    const std::optional<double> number = numberIn(percent);
    if (!number || *number <= 0)
        return {};
    const double rate = *number / 100;
    return amount.multipliedBy(rate / (1 + rate)).value_or(Currency());
}

Currency billTax(const std::vector<BillDetailLine>& lines, const QString& computerUsePercent)
{
    Currency sum;
    for (const BillDetailLine& line : lines) {
        const auto amount = Currency::fromText(line.amount.trimmed());
        if (!amount)
            continue;
        const bool computerUse = numberIn(line.serviceType) == std::optional<double>(ComputerUseService);
        sum += containedTax(*amount, computerUse ? computerUsePercent : line.taxPercent);
    }
    return sum;
}

PrintDocument composeReceipt(const ReceiptLayout& layout, const std::vector<BillDetailLine>& lines,
                             const ReceiptContent& content)
{
    const PrintLineLayout lineLayout = PrintLineLayout::fromSettings(layout.leftIndent, layout.columns);
    DocumentWriter out(lineLayout);
    out.emptyLine();
    writeHeader(out, layout.includeHeader, layout.header);
    out.section(PrintSection::Details);
    if (layout.customer.include)
        out.field(layout.customer, content.customer);
    if (layout.billNo.include) {
        out.field(layout.billNo, QString::number(content.billId));
        out.emptyLine();
    }
    writeServices(out, layout, lines);
    if (layout.totalAmount.include) {
        out.ruleLine();
        out.field(layout.totalAmount, money(content.amount));
    }
    if (layout.tax.include)
        out.field(layout.tax, money(billTax(lines, layout.taxPercent)));
    writeDate(out, layout.date, content.dateTime);
    writeFooter(out, layout.includeFooter, layout.footer);
    return out.take();
}

PrintDocument composeTicket(const TicketLayout& layout, const TicketContent& content)
{
    const PrintLineLayout lineLayout = PrintLineLayout::fromSettings(layout.leftIndent, layout.columns);
    DocumentWriter out(lineLayout);
    writeHeader(out, layout.includeHeader, layout.header);
    out.section(PrintSection::Details);
    if (layout.customer.include) {
        out.field(layout.customer, content.customer);
        out.ruleLine();
    }
    if (layout.password.include)
        out.field(layout.password, content.password);
    if (layout.customerGroup.include)
        out.field(layout.customerGroup, content.customerGroup);
    if (layout.accountExpiration.include)
        out.field(layout.accountExpiration, QString::number(content.expirationDays));
    if (layout.credit.include)
        out.field(layout.credit, money(content.credit));
    if (layout.payment.include) {
        out.ruleLine();
        out.field(layout.payment, money(content.payment));
    }
    if (layout.tax.include)
        out.field(layout.tax, money(containedTax(content.payment, layout.taxPercent)));
    writeDate(out, layout.date, content.dateTime);
    writeFooter(out, layout.includeFooter, layout.footer);
    return out.take();
}

} // namespace ov::console
