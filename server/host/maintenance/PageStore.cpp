#include "server/host/maintenance/PageStore.h"

#include "server/datastore/OVdb.h"
#include "server/host/web/FolderFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

const QString NameColumn = u"hpName"_s;
const QString ContentColumn = u"hpContent"_s;
const QString PagePattern = u"*.asp"_s;
const QString LogSource = u"Server"_s;

// A name of one folder level or a relative path below the root, never above it.
bool plainRelative(const QString& path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.startsWith(u'/'))
        return false;
    const QStringList parts = path.split(u'/');
    return !parts.contains(u".."_s);
}

bool plainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') && !name.contains(u'\\');
}

// The byte-order mark, when there is one, stays part of the text.
std::optional<QString> utf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

PageStore::PageStore(OVdb& database, QString htmlRoot) : database_(database), htmlRoot_(std::move(htmlRoot)) {}

void PageStore::ImportPages()
{
    const QFileInfoList pages =
        QDir(htmlRoot_).entryInfoList({PagePattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& page : pages) {
        const Expected<QByteArray, QString> bytes = FolderFile(htmlRoot_).read(page.filePath());
        if (!bytes) {
            database_.WriteLog(LogSource, u"The page %1 was not imported: %2"_s.arg(page.fileName(), bytes.error()));
            continue;
        }
        const std::optional<QString> content = utf8Text(*bytes);
        if (!content) {
            database_.WriteLog(LogSource, u"The page %1 could not be read as UTF-8 text and was not imported."_s.arg(page.fileName()));
            continue;
        }
        importPage(page.fileName(), *content);
    }
}

void PageStore::importPage(const QString& name, const QString& content)
{
    RecordsetPtr rows = database_.htmlPage(name);
    if (!rows->isOpen())
        return;
    if (rows->eof() && !rows->addNew())
        return;
    if (rows->setValue(NameColumn, name) && rows->setValue(ContentColumn, content))
        rows->update();
}

void PageStore::RestorePage(const QString& fileName, const QString& DirectoryName)
{
    const std::optional<StoredPage> page = storedPage(fileName);
    if (!page)
        return;
    const Expected<QString, QString> path = pagePath(DirectoryName, page->name);
    if (!path) {
        database_.WriteLog(LogSource, u"The page %1 was not written: %2"_s.arg(page->name, path.error()));
        return;
    }
    // A page that cannot be written whole stays as it was.
    const Expected<void, QString> written = FolderFile(htmlRoot_).write(*path, page->content.toUtf8());
    if (!written)
        database_.WriteLog(LogSource, u"The page %1 was not written: %2"_s.arg(page->name, written.error()));
}

std::optional<bool> PageStore::CheckFile(const QString& fileName, const QString& DirectoryName)
{
    const std::optional<StoredPage> page = storedPage(fileName);
    if (!page)
        return std::nullopt;
    const Expected<QString, QString> path = pagePath(DirectoryName, page->name);
    if (!path)
        return std::nullopt;
    const Expected<QByteArray, QString> bytes = FolderFile(htmlRoot_).read(*path);
    const std::optional<QString> content = bytes ? utf8Text(*bytes) : std::nullopt;
    if (!content)
        return std::nullopt;
    return *content == page->content;
}

std::optional<PageStore::StoredPage> PageStore::storedPage(const QString& fileName)
{
    RecordsetPtr rows = database_.htmlPage(fileName);
    if (!rows->isOpen() || rows->eof())
        return std::nullopt;
    return StoredPage{rows->value(NameColumn).asString(), rows->value(ContentColumn).asString()};
}

Expected<QString, QString> PageStore::pagePath(const QString& DirectoryName, const QString& storedName) const
{
    if (!plainFileName(storedName))
        return Unexpected(u"the stored name is no plain file name."_s);
    if (!DirectoryName.isEmpty() && !plainRelative(DirectoryName))
        return Unexpected(u"the folder '%1' is not one below the html folder."_s.arg(DirectoryName));
    const QString folder = DirectoryName.isEmpty() ? htmlRoot_ : QDir(htmlRoot_).filePath(DirectoryName);
    // Where a link in the folder or at the file leads is the open's to judge (FolderFile).
    return QDir(folder).filePath(storedName);
}

} // namespace ov
