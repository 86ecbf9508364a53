#include "common/settings/SettingsText.h"

#include <optional>
#include <utility>

namespace ov::SettingsText {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// One character of a name or value as the line writes it: escaped or not,
// and where its bytes stand in the line.
struct Written {
    QChar character;
    bool escaped = false;
    qsizetype begin = 0;
    qsizetype end = 0;
};

using Run = std::vector<Written>;

QChar unescaped(QChar next)
{
    if (next == u'n')
        return QChar(u'\n');
    if (next == u'r')
        return QChar(u'\r');
    if (next == u'0')
        return QChar(u'\0');
    return next;
}

// The name's and the value's characters, split at the first unescaped "=";
// false when the line holds none.
bool splitEntry(const QString& text, Run& name, Run& value)
{
    Run* target = &name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype begin = i;
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            ++i;
            target->push_back(Written{unescaped(text[i]), true, begin, i + 1});
        } else if (c == u'=' && target == &name) {
            target = &value;
        } else {
            target->push_back(Written{c, false, begin, i + 1});
        }
    }
    return target == &value;
}

// Drops the unescaped blanks at both ends.
void trim(Run& run)
{
    const auto blank = [](const Written& w) { return !w.escaped && isBlank(w.character); };
    while (!run.empty() && blank(run.back()))
        run.pop_back();
    std::size_t leading = 0;
    while (leading < run.size() && blank(run[leading]))
        ++leading;
    run.erase(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(leading));
}

QString textOf(const Run& run)
{
    QString text;
    text.reserve(static_cast<qsizetype>(run.size()));
    for (const Written& w : run)
        text += w.character;
    return text;
}

QString trimmedBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<Line> headerOf(const QString& text)
{
    const QString trimmed = trimmedBlanks(text);
    if (trimmed.size() < 2 || !trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
        return std::nullopt;
    return Line{Line::Kind::Header, trimmedBlanks(trimmed.mid(1, trimmed.size() - 2)), {}, 0, 0};
}

Line entryOf(const QString& text)
{
    Run name;
    Run value;
    if (!splitEntry(text, name, value))
        return Line{};
    // Before the trim the name runs up to the "="; an empty value stands where the blanks after it end.
    qsizetype valueBegin = (name.empty() ? 0 : name.back().end) + 1;
    while (valueBegin < text.size() && isBlank(text[valueBegin]))
        ++valueBegin;
    trim(name);
    trim(value);
    const qsizetype begin = value.empty() ? valueBegin : value.front().begin;
    const qsizetype end = value.empty() ? valueBegin : value.back().end;
    return Line{Line::Kind::Entry, textOf(name), textOf(value), begin, end};
}

QString escape(const QString& text, bool isName)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    while (last >= first && isBlank(text[last]))
        --last;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\0')
            out += QStringLiteral("\\0");
        else if (isBlank(c) && (i < first || i > last))
            out += u'\\' + c; // a blank at an end would be dropped by the next read
        else if (isName && c == u'=')
            out += QStringLiteral("\\=");
        else if (isName && c == u'[' && out.isEmpty())
            out += QStringLiteral("\\[");
        else
            out += c;
    }
    return out;
}

} // namespace

Line parseLine(const QString& text)
{
    if (std::optional<Line> header = headerOf(text))
        return *header;
    return entryOf(text);
}

QString headerLine(const QString& section)
{
    return u'[' + section + u']';
}

QString entryLine(const QString& name, const QString& value)
{
    return escape(name, true) + u'=' + escape(value, false);
}

QString escapeValue(const QString& value)
{
    return escape(value, false);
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
