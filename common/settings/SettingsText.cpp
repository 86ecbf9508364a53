#include "common/settings/SettingsText.h"

#include <utility>

namespace ov::SettingsText {

namespace {

using namespace Qt::StringLiterals;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The part of text[begin, end) without the blanks at its ends.
std::pair<qsizetype, qsizetype> withoutBlanks(const QString& text, qsizetype begin, qsizetype end)
{
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return {begin, end};
}

QString trimmedPart(const QString& text, qsizetype begin, qsizetype end)
{
    const auto [from, to] = withoutBlanks(text, begin, end);
    return text.mid(from, to - from);
}

bool heldInQuotes(const QString& value)
{
    return value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
}

std::optional<Line> headerOf(const QString& text)
{
    const auto [begin, end] = withoutBlanks(text, 0, text.size());
    if (begin == end || text[begin] != u'[')
        return std::nullopt;
    const qsizetype close = text.lastIndexOf(u']');
    if (close <= begin)
        return std::nullopt;
    return Line{Line::Kind::Header, trimmedPart(text, begin + 1, close), {}, 0, 0};
}

Line entryOf(const QString& text)
{
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return Line{};
    auto [begin, end] = withoutBlanks(text, equals + 1, text.size());
    QString value = text.mid(begin, end - begin);
    if (heldInQuotes(value))
        value = value.mid(1, value.size() - 2);
    return Line{Line::Kind::Entry, trimmedPart(text, 0, equals), value, begin, end};
}

bool hasBlankAtAnEnd(const QString& text)
{
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// What no line can hold: it would end the line or the file, or the file
// could not be read whole.
std::optional<QString> lineBreaking(const QString& text)
{
    if (text.contains(u'\n') || text.contains(u'\r'))
        return u"it holds a line break"_s;
    if (text.contains(QChar(u'\0')))
        return u"it holds a NUL"_s;
    if (text.contains(EndOfFile))
        return u"it holds a Ctrl-Z, which ends the file"_s;
    return std::nullopt;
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
    return name + u'=' + writtenValue(value);
}

QString writtenValue(const QString& value)
{
    if (hasBlankAtAnEnd(value) || heldInQuotes(value))
        return u'"' + value + u'"';
    return value;
}

std::optional<QString> unwritableSection(const QString& section)
{
    if (std::optional<QString> reason = lineBreaking(section))
        return reason;
    if (hasBlankAtAnEnd(section))
        return u"it begins or ends with a blank"_s;
    return std::nullopt;
}

std::optional<QString> unwritableName(const QString& name)
{
    if (std::optional<QString> reason = unwritableSection(name))
        return reason;
    if (name.isEmpty())
        return u"it is empty"_s;
    if (name.contains(u'='))
        return u"it holds \"=\""_s;
    if (name.startsWith(u'['))
        return u"it begins with \"[\""_s;
    return std::nullopt;
}

std::optional<QString> unwritableValue(const QString& value)
{
    return lineBreaking(value);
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
