#include "common/settings/SettingsDocument.h"

#include <QHash>

namespace ov {

namespace {

using SettingsText::sameName;
using Kind = SettingsText::Line::Kind;

// The length of the line end at `at`, 0 when none starts there.
qsizetype lineEndAt(const QString& text, qsizetype at)
{
    if (text[at] == u'\n')
        return 1;
    if (text[at] != u'\r')
        return 0;
    return at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
}

} // namespace

SettingsDocument::SettingsDocument(const QString& whole)
{
    const qsizetype endOfFile = whole.indexOf(SettingsText::EndOfFile);
    const QString text = endOfFile < 0 ? whole : whole.left(endOfFile);
    afterEnd_ = endOfFile < 0 ? QString() : whole.mid(endOfFile);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype endLength = lineEndAt(text, i);
        if (endLength == 0)
            continue;
        const QString line = text.mid(start, i - start);
        lines_.push_back(Line{line, text.mid(i, endLength), SettingsText::parseLine(line)});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < text.size()) {
        const QString line = text.mid(start);
        lines_.push_back(Line{line, QString(), SettingsText::parseLine(line)});
    }
    lineEnd_ = lines_.empty() || lines_.front().end.isEmpty() ? QStringLiteral("\n") : lines_.front().end;
}

SettingsText::Sections SettingsDocument::sections() const
{
    SettingsText::Sections sections{SettingsText::Section{}};
    for (const Line& line : lines_) {
        if (line.meaning.kind == Kind::Header)
            sections.push_back(SettingsText::Section{line.meaning.name, {}});
        else if (line.meaning.kind == Kind::Entry)
            sections.back().entries.push_back(SettingsText::Entry{line.meaning.name, line.meaning.value});
    }
    return sections;
}

void SettingsDocument::setValues(const QString& section, const SettingsSection& values)
{
    std::optional<Span> found = findSection(section);
    const Span span = found ? *found : appendSection(section);
    QHash<QString, std::size_t> lineByName;
    std::size_t insertAt = span.begin;
    for (std::size_t i = span.begin; i < span.end; ++i) {
        if (lines_[i].meaning.kind != Kind::Entry)
            continue;
        // The first entry of a name is the one a read gives.
        const QString folded = lines_[i].meaning.name.toCaseFolded();
        if (!lineByName.contains(folded))
            lineByName.insert(folded, i);
        insertAt = i + 1;
    }
    std::vector<Line> added;
    for (const auto& [name, value] : values.entries()) {
        const auto line = lineByName.constFind(name.toCaseFolded());
        if (line != lineByName.cend())
            setValue(lines_[*line], value);
        else
            added.push_back(newLine(SettingsText::entryLine(name, value)));
    }
    insert(insertAt, std::move(added));
}

QString SettingsDocument::text() const
{
    QString text;
    for (const Line& line : lines_)
        text += line.text + line.end;
    return text + afterEnd_;
}

std::optional<SettingsDocument::Span> SettingsDocument::findSection(const QString& section) const
{
    std::optional<std::size_t> header;
    if (!section.isEmpty()) {
        for (std::size_t i = 0; i < lines_.size() && !header; ++i)
            if (lines_[i].meaning.kind == Kind::Header && sameName(lines_[i].meaning.name, section))
                header = i;
        if (!header)
            return std::nullopt;
    }
    const std::size_t begin = header ? *header + 1 : 0;
    std::size_t end = begin;
    while (end < lines_.size() && lines_[end].meaning.kind != Kind::Header)
        ++end;
    return Span{begin, end};
}

SettingsDocument::Span SettingsDocument::appendSection(const QString& section)
{
    insert(lines_.size(), {newLine(SettingsText::headerLine(section))});
    return Span{lines_.size(), lines_.size()};
}

// An unchanged value leaves its line as it was, blanks and quotes included.
void SettingsDocument::setValue(Line& line, const QString& value)
{
    if (line.meaning.value == value)
        return;
    line.text = line.text.left(line.meaning.valueBegin) + SettingsText::writtenValue(value)
                + line.text.mid(line.meaning.valueEnd);
    line.meaning = SettingsText::parseLine(line.text);
}

void SettingsDocument::insert(std::size_t at, std::vector<Line> lines)
{
    if (lines.empty())
        return;
    // A last line without its end gets one before anything follows it.
    if (at > 0 && lines_[at - 1].end.isEmpty())
        lines_[at - 1].end = lineEnd_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
}

SettingsDocument::Line SettingsDocument::newLine(const QString& text) const
{
    return Line{text, lineEnd_, SettingsText::parseLine(text)};
}

} // namespace ov
