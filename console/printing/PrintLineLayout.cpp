#include "console/printing/PrintLineLayout.h"

#include "common/automation/Conversions.h"
#include "common/automation/Currency.h"

#include <cstdint>
#include <limits>

namespace ov::console {

using namespace Qt::StringLiterals;

namespace {

// A setting read as a 16-bit integer, rounded half to even; nullopt when the
// text is not a number or lies outside the range.
std::optional<int> shortNumber(const std::optional<double>& number)
{
    if (!number)
        return std::nullopt;
    const double rounded = roundHalfEven(*number);
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<double> numberIn(const QString& text)
{
    return toDouble(Variant(text.trimmed()));
}

} // namespace

PrintLineLayout PrintLineLayout::fromSettings(const QString& leftIndent, const QString& columns)
{
    const int indent = shortNumber(numberIn(leftIndent)).value_or(DefaultIndent);
    const std::optional<double> columnCount = numberIn(columns);
    const int width = shortNumber(columnCount ? std::optional(*columnCount - indent) : std::nullopt).value_or(DefaultWidth);
    return {indent, width};
}

QString PrintLineLayout::margin() const
{
    return QString(std::max(indent_, 0), u' ');
}

QString PrintLineLayout::ruleLine() const
{
    return margin() + QString(std::max(width_, 0), u'-');
}

QString PrintLineLayout::blankFilledLine() const
{
    return margin() + QString(std::max(width_, 0), u' ');
}

std::optional<QString> PrintLineLayout::fieldLine(const QString& caption, const QString& value, bool justify) const
{
    if (!justify)
        return margin() + caption + u": "_s + value;
    const qsizetype dots = width_ - caption.size() - value.size();
    if (dots < 0)
        return std::nullopt;
    return margin() + caption + QString(dots, u'.') + value;
}

std::optional<QString> PrintLineLayout::columnLine(const QString& left, const QString& right) const
{
    const qsizetype blanks = width_ - left.size() - right.size();
    if (blanks < 0)
        return std::nullopt;
    return margin() + left + QString(blanks, u' ') + right;
}

QStringList PrintLineLayout::textBlock(const QString& text)
{
    QString lines = text;
    lines.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    return lines.split(u'\n');
}

} // namespace ov::console
