#include "common/settings/SettingsFile.h"

#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>

#include <vector>

namespace ov {

namespace {

constexpr auto FileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::WriteGroup;
constexpr int LockWaitMs = 5000;

struct Entry {
    QString name;
    QString value;
};

struct Section {
    QString name;
    std::vector<Entry> entries;
};

QString escape(const QString& text, bool isName)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (isName && c == u'=')
            out += QStringLiteral("\\=");
        else if (isName && c == u'[' && out.isEmpty())
            out += QStringLiteral("\\[");
        else
            out += c;
    }
    return out;
}

// Splits "name=value" at the first unescaped "=" and unescapes both halves.
bool parseEntry(const QString& line, Entry& entry)
{
    QString* target = &entry.name;
    bool inName = true;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size()) {
            const QChar next = line[++i];
            *target += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
        } else if (c == u'=' && inName) {
            inName = false;
            target = &entry.value;
        } else {
            *target += c;
        }
    }
    return !inName;
}

std::vector<Section> parse(const QString& text)
{
    std::vector<Section> sections{Section{}};
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.push_back(Section{line.mid(1, line.size() - 2), {}});
            continue;
        }
        Entry entry;
        if (parseEntry(line, entry))
            sections.back().entries.push_back(entry);
    }
    return sections;
}

QString serialize(const std::vector<Section>& sections)
{
    QString text;
    for (const Section& section : sections) {
        if (&section != &sections.front())
            text += u'[' + section.name + QStringLiteral("]\n");
        for (const Entry& entry : section.entries)
            text += escape(entry.name, true) + u'=' + escape(entry.value, false) + u'\n';
    }
    return text;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QString> loadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// The first section of a name, and the empty section for the empty name.
Section* findSection(std::vector<Section>& sections, const QString& name)
{
    if (name.isEmpty())
        return &sections.front();
    for (std::size_t i = 1; i < sections.size(); ++i)
        if (sameName(sections[i].name, name))
            return &sections[i];
    return nullptr;
}

Section& sectionFor(std::vector<Section>& sections, const QString& sectionName)
{
    if (Section* section = findSection(sections, sectionName))
        return *section;
    sections.push_back(Section{sectionName, {}});
    return sections.back();
}

void setValue(std::vector<Section>& sections, const QString& sectionName, const QString& name, const QString& value)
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
void setValues(std::vector<Section>& sections, const QString& sectionName, const SettingsSection& values)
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
    std::vector<Section> sections = parse(loadText(path).value_or(QString()));
    change(sections);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(serialize(sections).toUtf8());
    if (!file.commit())
        return false;
    QFile::setPermissions(path, FileMode);
    return true;
}

} // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

std::optional<QString> SettingsFile::read(const QString& section, const QString& name) const
{
    const auto text = loadText(path_);
    if (!text)
        return std::nullopt;
    std::vector<Section> sections = parse(*text);
    const Section* found = findSection(sections, section);
    if (!found)
        return std::nullopt;
    for (const Entry& entry : found->entries)
        if (sameName(entry.name, name))
            return entry.value;
    return std::nullopt;
}

bool SettingsFile::write(const QString& section, const QString& name, const QString& value) const
{
    return rewrite(path_, [&](std::vector<Section>& sections) { setValue(sections, section, name, value); });
}

SettingsSection SettingsFile::readSection(const QString& section) const
{
    SettingsSection values;
    const auto text = loadText(path_);
    if (!text)
        return values;
    std::vector<Section> sections = parse(*text);
    const Section* found = findSection(sections, section);
    if (!found)
        return values;
    for (const Entry& entry : found->entries)
        if (!values.value(entry.name)) // the first of a name wins, as in a read of one value
            values.set(entry.name, entry.value);
    return values;
}

bool SettingsFile::writeSection(const QString& section, const SettingsSection& values) const
{
    return rewrite(path_, [&](std::vector<Section>& sections) { setValues(sections, section, values); });
}

} // namespace ov
