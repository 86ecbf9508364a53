#include "common/settings/SettingsFile.h"

#include "common/settings/ProgramFolder.h"
#include "common/settings/SettingsDocument.h"
#include "common/settings/SettingsFileCache.h"
#include "common/settings/SettingsFileReader.h"
#include "common/settings/SettingsFileWriter.h"
#include "common/settings/SettingsText.h"

#include <QLockFile>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

constexpr int LockWaitMs = 5000;

using SettingsText::Entry;
using SettingsText::Section;
using SettingsText::findSection;
using SettingsText::sameName;

Unexpected<Failure> refused(const QString& path, const QString& why)
{
    return Unexpected(Failure{SettingsEncoding::FileAccessError, path,
                              u"The settings file "_s + path + u" cannot be written: "_s + why});
}

// Whatever a line cannot hold is refused before the file is touched: written
// as it is, it would read back as something else.
Expected<void> checkHoldable(const QString& path, const QString& section, const SettingsSection& values)
{
    if (const std::optional<QString> why = SettingsText::unwritableSection(section))
        return refused(path, u"the section name ["_s + section + u"] cannot be written: "_s + *why);
    for (const auto& [name, value] : values.entries()) {
        const QString what = u"["_s + section + u"] "_s + name;
        if (const std::optional<QString> why = SettingsText::unwritableName(name))
            return refused(path, u"the name of "_s + what + u" cannot be written: "_s + *why);
        if (const std::optional<QString> why = SettingsText::unwritableValue(value))
            return refused(path, u"the value of "_s + what + u" cannot be written: "_s + *why);
    }
    return {};
}

// Replaces the file with the batch set under the lock both programs share;
// the old contents stay when it cannot be done. A file that cannot be read
// whole is left as it is: a write from a part of it would lose the rest.
Expected<void> rewrite(const QString& path, const QString& section, const SettingsSection& values)
{
    if (const Expected<void> holdable = checkHoldable(path, section, values); !holdable)
        return holdable;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs))
        return refused(path, u"its lock file "_s + path + u".lock cannot be taken"_s);
    // Straight from the disk, under the lock: the replacement starts from what is there now.
    const auto content = SettingsFileReader::read(path);
    if (!content)
        return Unexpected(content.error());
    const SettingsEncoding::Decoded current = content->value_or(SettingsEncoding::Decoded{});
    SettingsDocument document(current.text);
    document.setValues(section, values);
    // Values the file holds already ask for no write: a file kept read-only on purpose stays readable as it is.
    if (*content && document.text() == current.text)
        return {};
    const std::optional<QByteArray> bytes = SettingsEncoding::encode(document.text(), current.form);
    if (!bytes)
        return refused(path, u"its text holds an unpaired surrogate"_s);
    const Expected<void> written = SettingsFileWriter::write(path, *bytes);
    SettingsFileCache::forget(path);
    return written;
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

Expected<void> SettingsFile::write(const QString& section, const QString& name, const QString& value) const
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

Expected<void> SettingsFile::writeSection(const QString& section, const SettingsSection& values) const
{
    return rewrite(path_, section, values);
}

} // namespace ov
