/*
 * Leads a script line back to its source line and tells whether the files behind a page are
 * unchanged.
 */
#include "server/host/pages/engine/CompiledPage.h"

#include <algorithm>

namespace ov {

SourceLine CompiledPage::locate(int scriptLine) const
{
    if (scriptLine < 1 || lines.empty())
        return SourceLine{0, 1};
    const std::size_t index = std::min<std::size_t>(std::size_t(scriptLine - 1), lines.size() - 1);
    return lines[index];
}

QString CompiledPage::describe(int scriptLine) const
{
    const SourceLine place = locate(scriptLine);
    const QString file = place.file >= 0 && place.file < files.size() ? files[place.file] : QString();
    return file + u':' + QString::number(place.line);
}

bool CompiledPage::isCurrent() const
{
    // Without one stamp for each file the two lists cannot be compared, so the page counts as
    // changed.
    if (stamps.size() != std::size_t(files.size()))
        return false;
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        if (FileChangeStamp::of(files[qsizetype(i)]) != stamps[i])
            return false;
    }
    return true;
}

} // namespace ov
