/*
 * Writes Variant values as text for exported documents and reads whole numbers back from text.
 * Floating values pass through plainDecimal, which takes printf's rounded scientific form and
 * moves the point itself, so no exponent remains. The configured separator is put in last, because
 * the helpers before it look for a '.'.
 */
#include "server/sync/SynchText.h"

#include "common/automation/Conversions.h"
#include "common/automation/FormatSettings.h"

#include <cmath>

namespace ov {

namespace {

QString withSeparator(QString text)
{
    const QChar separator = FormatSettings::current().decimalSeparator;
    if (separator != u'.')
        text.replace(u'.', separator);
    return text;
}

// Digits and exponent of the rounded value, then the point moved into place:
// "1.23450000000000e-05" becomes "0.0000123450000000000".
QString shiftPoint(const QString& digits, int exponent)
{
    if (exponent < 0)
        return QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    // No fraction is left: digits 1500000 with exponent 8 get two zeros and become 150000000.
    if (exponent + 1 >= digits.size())
        return digits + QString(exponent + 1 - digits.size(), u'0');
    return digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
}

QString withoutTrailingZeros(QString text)
{
    // Without this test a whole number would lose its own zeros, 100 becoming 1.
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

QString plainDecimal(double value, int significantDigits)
{
    // Infinity and NaN have no digits to shift, so they are written as 0 too.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // One digit stands before the point, hence the minus one. Rounding may carry into the
    // exponent: 9.9999999 at seven digits gives 1.000000e+01.
    const QString scientific = QString::asprintf("%.*e", significantDigits - 1, std::fabs(value));
    const qsizetype mark = scientific.indexOf(u'e');
    const int exponent = scientific.mid(mark + 1).toInt();
    const QString digits = scientific.left(mark).remove(u'.');
    const QString text = withoutTrailingZeros(shiftPoint(digits, exponent));
    return value < 0 ? u'-' + text : text;
}

std::optional<QString> exportText(const Variant& value)
{
    constexpr int DoubleDigits = 15;
    constexpr int SingleDigits = 7;
    switch (value.type()) {
    case Variant::Type::Double: return withSeparator(plainDecimal(value.asDouble(), DoubleDigits));
    case Variant::Type::Single: return withSeparator(plainDecimal(value.asSingle(), SingleDigits));
    case Variant::Type::Currency: return withSeparator(value.asCurrency().toString());
    case Variant::Type::Empty:
    case Variant::Type::Missing:
    case Variant::Type::Object:
    case Variant::Type::Array:
        return std::nullopt;
    default: return toText(value);
    }
}

std::optional<std::int32_t> wholeNumber32(const QString& text)
{
    // Going through a double lets fractions in: "2.5" gives 2, "3.5" gives 4.
    const auto number = toDouble(Variant(text));
    return number ? toLong(Variant(*number)) : std::nullopt;
}

std::optional<std::int16_t> wholeNumber16(const QString& text)
{
    const auto number = toDouble(Variant(text));
    return number ? toInteger(Variant(*number)) : std::nullopt;
}

} // namespace ov
