#include "server/host/web/WebRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ov {

namespace {

bool refusedSegment(const QString& segment)
{
    // Decoded once already; a segment that decodes to ".." again was sent
    // encoded twice, and one with a separator inside came encoded too.
    if (!segment.contains(u'%'))
        return segment == u"..";
    const QString again = QUrl::fromPercentEncoding(segment.toUtf8());
    return segment == u".." || again == u".." || again.contains(u'/') || again.contains(u'\\');
}

} // namespace

WebRoot::WebRoot(QString folder) : folder_(QDir::cleanPath(std::move(folder))) {}

std::optional<QStringList> WebRoot::segments(const QString& urlPath)
{
    if (urlPath.contains(u'\\') || urlPath.contains(QChar(0)))
        return std::nullopt;
    QStringList result;
    for (const QString& segment : urlPath.split(u'/', Qt::SkipEmptyParts)) {
        if (refusedSegment(segment))
            return std::nullopt;
        if (segment != u".")
            result << segment;
    }
    return result;
}

QString WebRoot::matchEntry(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(folder + u'/' + name))
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

QString WebRoot::map(const QString& urlPath, QStringList* folders) const
{
    const std::optional<QStringList> parts = segments(urlPath);
    if (!parts)
        return {};
    QString path = folder_;
    for (const QString& segment : *parts) {
        if (folders)
            folders->append(path);
        path += u'/' + matchEntry(path, segment);
    }
    return path;
}

QString WebRoot::existingFile(const QString& urlPath, QStringList* folders) const
{
    const QString mapped = map(urlPath, folders);
    if (mapped.isEmpty())
        return {};
    const QFileInfo info(mapped);
    if (!info.isFile())
        return {};
    const QString real = info.canonicalFilePath();
    return inside(real) ? real : QString();
}

bool WebRoot::inside(const QString& realPath) const
{
    const QString realRoot = QFileInfo(folder_).canonicalFilePath();
    return !realRoot.isEmpty() && !realPath.isEmpty() && realPath.startsWith(realRoot + u'/');
}

} // namespace ov
