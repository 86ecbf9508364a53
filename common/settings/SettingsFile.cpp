#include "common/settings/SettingsFile.h"

#include "common/settings/ProgramFolder.h"
#include "common/settings/SettingsDocument.h"
#include "common/settings/SettingsFileCache.h"
#include "common/settings/SettingsFileReader.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>

namespace ov {

namespace {

constexpr auto FileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::WriteGroup;
constexpr int LockWaitMs = 5000;

using SettingsText::Entry;
using SettingsText::Section;
using SettingsText::findSection;
using SettingsText::sameName;

// Replaces the file with the batch set under the lock both programs share;
// false when it could not be done, and the old contents then stay. A file
// that cannot be read whole is left as it is: a write from a part of it
// would lose the rest.
bool rewrite(const QString& path, const QString& section, const SettingsSection& values)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs))
        return false;
    // Straight from the disk, under the lock: the replacement starts from what is there now.
    const auto content = SettingsFileReader::read(path);
    if (!content)
        return false;
    const SettingsEncoding::Decoded current = content->value_or(SettingsEncoding::Decoded{});
    SettingsDocument document(current.text);
    document.setValues(section, values);
    const std::optional<QByteArray> bytes = SettingsEncoding::encode(document.text(), current.form);
    if (!bytes)
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(*bytes);
    if (!file.commit())
        return false;
    SettingsFileCache::forget(path);
    QFile::setPermissions(path, FileMode);
    return true;
}

} // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

SettingsFile SettingsFile::ofProgramFolder()
{
    return SettingsFile(ProgramFolder::file(QString::fromLatin1(FileName)));
}

Expected<void> SettingsFile::checkReadable() const
{
    const auto content = SettingsFileReader::read(path_);
    if (!content)
        return Unexpected(content.error());
    return {};
}

std::optional<QString> SettingsFile::read(const QString& section, const QString& name) const
{
    const SettingsFileCache::SectionsPtr sections = SettingsFileCache::load(path_);
    if (!sections)
        return std::nullopt;
    const Section* found = findSection(*sections, section);
    if (!found)
        return std::nullopt;
    for (const Entry& entry : found->entries)
        if (sameName(entry.name, name))
            return entry.value;
    return std::nullopt;
}

bool SettingsFile::write(const QString& section, const QString& name, const QString& value) const
{
    SettingsSection values;
    values.set(name, value);
    return rewrite(path_, section, values);
}

SettingsSection SettingsFile::readSection(const QString& section) const
{
    SettingsSection values;
    const SettingsFileCache::SectionsPtr sections = SettingsFileCache::load(path_);
    if (!sections)
        return values;
    const Section* found = findSection(*sections, section);
    if (!found)
        return values;
    for (const Entry& entry : found->entries)
        if (!values.value(entry.name)) // the first of a name wins, as in a read of one value
            values.set(entry.name, entry.value);
    return values;
}

bool SettingsFile::writeSection(const QString& section, const SettingsSection& values) const
{
    return rewrite(path_, section, values);
}

} // namespace ov
