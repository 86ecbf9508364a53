#include "common/settings/SettingsText.h"

#include <QStringList>

#include <utility>

namespace ov::SettingsText {

namespace {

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

} // namespace

Layout layoutOf(const QByteArray& content)
{
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    const qsizetype firstBreak = content.indexOf('\n');
    return Layout{content.startsWith(byteOrderMark), firstBreak > 0 && content.at(firstBreak - 1) == '\r'};
}

Sections parse(const QString& text)
{
    Sections sections{Section{}};
    for (QString line : text.split(u'\n')) {
        // A carriage return in a name or value is written escaped, so a raw one ends a Windows line.
        if (line.endsWith(u'\r'))
            line.chop(1);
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

QByteArray serialize(const Sections& sections, const Layout& layout)
{
    const QString lineEnd = layout.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    if (layout.byteOrderMark)
        text += QChar(0xFEFF);
    for (const Section& section : sections) {
        if (&section != &sections.front())
            text += u'[' + section.name + u']' + lineEnd;
        for (const Entry& entry : section.entries)
            text += escape(entry.name, true) + u'=' + escape(entry.value, false) + lineEnd;
    }
    return text.toUtf8();
}

const Section* findSection(const Sections& sections, const QString& name)
{
    if (name.isEmpty())
        return &sections.front();
    for (std::size_t i = 1; i < sections.size(); ++i)
        if (sameName(sections[i].name, name))
            return &sections[i];
    return nullptr;
}

Section* findSection(Sections& sections, const QString& name)
{
    return const_cast<Section*>(findSection(std::as_const(sections), name));
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace ov::SettingsText
