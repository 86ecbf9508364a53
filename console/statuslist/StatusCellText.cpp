#include "console/statuslist/StatusCellText.h"

#include "common/automation/Conversions.h"

namespace ov::console::StatusCellText {

namespace {

constexpr double MinutesPerDay = 24 * 60;

} // namespace

QString elapsedTime(std::int32_t minutes)
{
    // Whole days fall away: only the time of day is shown.
    return formatShortTime(AutomationDate(minutes / MinutesPerDay));
}

QString logonTime(AutomationDate time)
{
    return formatShortTime(time);
}

QString standard(double value)
{
    return formatStandard(value);
}

Variant BlankIfNegative(const Variant& value)
{
    const auto number = toDouble(value);
    if (!number || *number < 0)
        return Variant(QString());
    return value;
}

std::optional<QString> elapsedTimeOf(const QString& text)
{
    const auto minutes = toLong(Variant(text));
    return minutes ? std::optional<QString>(elapsedTime(*minutes)) : std::nullopt;
}

std::optional<QString> logonTimeOf(const QString& text)
{
    const auto time = toDate(Variant(text));
    return time ? std::optional<QString>(logonTime(*time)) : std::nullopt;
}

std::optional<QString> standardOf(const QString& text)
{
    const auto number = toDouble(Variant(text));
    return number ? std::optional<QString>(standard(*number)) : std::nullopt;
}

QString remainingTimeOf(const Variant& value)
{
    return textOf(BlankIfNegative(value));
}

std::optional<QString> remainingAmountOf(const Variant& value)
{
    const Variant shown = BlankIfNegative(value);
    if (shown.type() == Variant::Type::String && shown.asString().isEmpty())
        return QString();
    const auto number = toDouble(shown);
    return number ? std::optional<QString>(standard(*number)) : std::nullopt;
}

QString tooltip(const QString& customer, const QString& logonTime, const QString& separator)
{
    return QStringLiteral("Current Customer:  ") + customer + separator + QStringLiteral("Logon Time: ") + logonTime +
           separator;
}

QString rebuildSeparator()
{
    return QStringLiteral(" ");
}

QString inPlaceSeparator()
{
    // Shown as a line break: the two control characters would show as boxes.
    return QStringLiteral("\n");
}

} // namespace ov::console::StatusCellText
