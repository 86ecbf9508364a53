#include "console/about/AboutVersion.h"

#include "common/settings/ChangeLang.h"

namespace ov::console {

QString aboutVersionLine(int major, int minor, int revision)
{
    return ChangeLang::GetText(409, QStringLiteral("Version")) + QLatin1Char(' ') + QString::number(major) +
           QStringLiteral(" (Build ") + QString::number(minor) + QString::number(revision) + QLatin1Char(')');
}

} // namespace ov::console
