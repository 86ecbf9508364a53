#include "common/settings/SettingsFile.h"

#include "common/settings/SettingsFileCache.h"

#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>

namespace ov {

namespace {

constexpr auto FileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::WriteGroup;
constexpr int LockWaitMs = 5000;

using SettingsText::Entry;
using SettingsText::Section;
using SettingsText::Sections;
using SettingsText::findSection;
using SettingsText::sameName;

// The file's bytes; empty when it cannot be read (a first write creates it).
QByteArray loadContent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

Section& sectionFor(Sections& sections, const QString& sectionName)
{
    if (Section* section = findSection(sections, sectionName))
        return *section;
    sections.push_back(Section{sectionName, {}});
    return sections.back();
}

void setValue(Sections& sections, const QString& sectionName, const QString& name, const QString& value)
{
    Section& section = sectionFor(sections, sectionName);
    for (Entry& entry : section.entries) {
        if (sameName(entry.name, name)) {
            entry.value = value;
            return;
        }
    }
    section.entries.push_back(Entry{name, value});
}

// Every value of the batch into the section, through one index of the names it
// holds, so a batch of n values costs n look-ups rather than n walks.
void setValues(Sections& sections, const QString& sectionName, const SettingsSection& values)
{
    Section& section = sectionFor(sections, sectionName);
    QHash<QString, std::size_t> indexByName;
    // Walked backwards so that the first entry of a name wins, as in a read.
    for (std::size_t i = section.entries.size(); i-- > 0;)
        indexByName.insert(section.entries[i].name.toCaseFolded(), i);
    for (const auto& [name, value] : values.entries()) {
        const QString folded = name.toCaseFolded();
        const auto found = indexByName.constFind(folded);
        if (found != indexByName.cend()) {
            section.entries[*found].value = value;
            continue;
        }
        indexByName.insert(folded, section.entries.size());
        section.entries.push_back(Entry{name, value});
    }
}

// Replaces the file with the sections under the lock both programs share;
// false when it could not be done, and the old contents then stay.
template <typename Change>
bool rewrite(const QString& path, Change change)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs))
        return false;
    // Straight from the disk, under the lock: the replacement starts from what is there now.
    const QByteArray content = loadContent(path);
    Sections sections = SettingsText::parse(QString::fromUtf8(content));
    change(sections);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(SettingsText::serialize(sections, SettingsText::layoutOf(content)));
    if (!file.commit())
        return false;
    SettingsFileCache::forget(path);
    QFile::setPermissions(path, FileMode);
    return true;
}

} // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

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
    return rewrite(path_, [&](Sections& sections) { setValue(sections, section, name, value); });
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
    return rewrite(path_, [&](Sections& sections) { setValues(sections, section, values); });
}

} // namespace ov
