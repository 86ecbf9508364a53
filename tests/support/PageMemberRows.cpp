#include "tests/support/PageMemberRows.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace ov::test {

namespace {

using namespace Qt::StringLiterals;

QStringList cells(const QString& line)
{
    QStringList parts = line.split(u'|');
    // "| a | b |" splits into an empty first and last part.
    if (parts.size() < 2)
        return {};
    parts.removeFirst();
    parts.removeLast();
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

QStringList topLevelParts(const QString& text)
{
    QStringList parts;
    QString current;
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'(' || c == u'[')
            ++depth;
        else if (c == u')' || c == u']')
            --depth;
        if (c == u',' && depth == 0) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current.trimmed();
    return parts;
}

std::vector<PageMemberRow::Argument> argumentsOf(const QString& text)
{
    std::vector<PageMemberRow::Argument> arguments;
    if (text == u"none"_s)
        return arguments;
    for (const QString& part : topLevelParts(text)) {
        if (part.startsWith(u"or "_s) && !arguments.empty()) {
            arguments.back().text += u", "_s + part;
            continue;
        }
        PageMemberRow::Argument argument;
        argument.text = part;
        argument.optional = part.startsWith(u'[') && part.endsWith(u']');
        argument.out = part.contains(u"(out)"_s) || part.contains(u"(in and out)"_s);
        arguments.push_back(argument);
    }
    return arguments;
}

PageMemberRow rowOf(const QStringList& parts)
{
    static const QRegularExpression name(u"`([A-Za-z_]\\w*)`"_s);
    PageMemberRow row;
    for (const QRegularExpressionMatch& m : name.globalMatch(parts[0]))
        row.names << m.captured(1);
    row.argumentText = parts[1];
    row.resultText = parts[2];
    row.property = row.argumentText.startsWith(u"property"_s);
    row.writable = row.property && row.argumentText.contains(u"read and write"_s);
    if (!row.property)
        row.arguments = argumentsOf(row.argumentText);
    return row;
}

int headingLevel(const QString& line)
{
    int level = 0;
    while (level < line.size() && line[level] == u'#')
        ++level;
    return level > 0 && level < line.size() && line[level] == u' ' ? level : 0;
}

} // namespace

int PageMemberRow::optionalCount() const
{
    int count = 0;
    for (const Argument& argument : arguments)
        count += argument.optional ? 1 : 0;
    return count;
}

std::vector<PageMemberRow> pageMemberRows(const QString& file, const QString& heading)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream text(&in);
    text.setEncoding(QStringConverter::Utf8);
    const int level = headingLevel(heading);
    std::vector<PageMemberRow> rows;
    bool inside = false;
    while (!text.atEnd()) {
        const QString line = text.readLine();
        if (const int lineLevel = headingLevel(line)) {
            if (line == heading)
                inside = true;
            else if (lineLevel <= level)
                inside = false;
            continue;
        }
        const QStringList parts = cells(line);
        // A table's heading row and the line under it name no member in backticks.
        if (!inside || parts.size() != 3 || !parts[0].startsWith(u'`'))
            continue;
        rows.push_back(rowOf(parts));
    }
    return rows;
}

} // namespace ov::test
