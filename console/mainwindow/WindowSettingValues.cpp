/*
 * Converts window settings between stored text and numbers or flags.
 */
#include "console/mainwindow/WindowSettingValues.h"

#include "common/automation/Conversions.h"

#include <cmath>
#include <limits>

namespace ov::console {

std::optional<int> storedTwips(const QString& text)
{
    const auto number = toDouble(Variant(text));
    // Checked before the cast, because converting an out-of-range double to int is undefined.
    if (!number || std::fabs(*number) > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(std::floor(*number));
}

QString twipsText(double twips)
{
    // Floor rounds towards minus infinity: -0.5 gives "-1", where a cast would give "0".
    return QString::number(static_cast<long long>(std::floor(twips)));
}

bool storedFlag(const QString& text)
{
    return toBoolean(Variant(text)).value_or(false);
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace ov::console
