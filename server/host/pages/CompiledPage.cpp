#include "server/host/pages/CompiledPage.h"

#include <QFileInfo>

#include <algorithm>

namespace ov {

FileStamp FileStamp::of(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileStamp{path, -1, {}};
    return FileStamp{path, info.size(), info.lastModified()};
}

bool FileStamp::unchanged() const
{
    const FileStamp now = of(path);
    return now.size == size && now.modified == modified;
}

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
    return std::all_of(stamps.begin(), stamps.end(), [](const FileStamp& s) { return s.unchanged(); });
}

} // namespace ov
