/*
 * Splits paths by scanning back for the last separator, and reads the day of the year from the
 * given clock.
 */
#include "server/host/startUp.h"

#include "common/automation/Clock.h"

#include <QDir>

namespace ov::startUp {

bool IsPathSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

std::optional<SplitPathResult> SplitPath(const QString& path)
{
    qsizetype last = path.size() - 1;
    while (last >= 0 && !IsPathSeparator(path[last]))
        --last;
    // An empty path ends here too, since both sides are -1.
    if (last == path.size() - 1)
        return std::nullopt;
    if (last < 0)
        return SplitPathResult{QDir::currentPath(), path};
    // The separator goes to neither part: "C:\a.txt" gives "C:" and "a.txt".
    return SplitPathResult{path.left(last), path.mid(last + 1)};
}

QString FileNameOfPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const auto parts = SplitPath(path);
    return parts ? parts->fileName : QString();
}

std::int16_t DayOfYear(const Clock& clock)
{
    return static_cast<std::int16_t>(clock.now().date().dayOfYear());
}

} // namespace ov::startUp
