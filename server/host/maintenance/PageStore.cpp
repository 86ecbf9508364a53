#include "server/host/maintenance/PageStore.h"

#include "server/datastore/OVdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

} // namespace

PageStore::PageStore(OVdb& database, QString htmlRoot) : database_(database), htmlRoot_(std::move(htmlRoot)) {}

void PageStore::ImportPages()
{
    const QFileInfoList pages =
        QDir(htmlRoot_).entryInfoList({PagePattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& page : pages) {
        if (!insideRoot(page.filePath()))
            continue;
        const std::optional<QString> content = readPage(page.filePath());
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
    const std::optional<QString> path = pagePath(DirectoryName, page->name);
    if (!path)
        return;
    // A page that cannot be written whole stays as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(page->content.toUtf8());
    file.commit();
}

std::optional<bool> PageStore::CheckFile(const QString& fileName, const QString& DirectoryName)
{
    const std::optional<StoredPage> page = storedPage(fileName);
    if (!page)
        return std::nullopt;
    const std::optional<QString> path = pagePath(DirectoryName, page->name);
    if (!path)
        return std::nullopt;
    const std::optional<QString> content = readPage(*path);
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

std::optional<QString> PageStore::pagePath(const QString& DirectoryName, const QString& storedName) const
{
    if (!plainFileName(storedName))
        return std::nullopt;
    if (!DirectoryName.isEmpty() && !plainRelative(DirectoryName))
        return std::nullopt;
    const QString folder = DirectoryName.isEmpty() ? htmlRoot_ : QDir(htmlRoot_).filePath(DirectoryName);
    if (!QFileInfo(folder).isDir() || !insideRoot(folder))
        return std::nullopt;
    const QString path = QDir(folder).filePath(storedName);
    // An existing file may be a link: where it leads must be inside too.
    if (QFileInfo::exists(path) && !insideRoot(path))
        return std::nullopt;
    return path;
}

std::optional<QString> PageStore::readPage(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The byte-order mark, when there is one, stays part of the text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool PageStore::insideRoot(const QString& path) const
{
    const QString root = QFileInfo(htmlRoot_).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && !real.isEmpty() && (real == root || real.startsWith(root + u'/'));
}

} // namespace ov
