#pragma once

#include <QString>

#include <vector>

namespace ov::SettingsText {

// The settings file's text as sections of named values, in file order; the
// first section is the one without a name (values before every header).
struct Entry {
    QString name;
    QString value;
};

struct Section {
    QString name;
    std::vector<Entry> entries;
};

using Sections = std::vector<Section>;

// One line of the file, without its line end, as the file means it. Blanks
// (spaces and tabs) around a header's brackets and its name, around an
// entry's name and around its value are dropped, since hand-edited files
// carry them: " [ NetConfig ] " is the header NetConfig, "Port = 9678" the
// entry Port. A line that is neither (a blank line, a note) means nothing.
struct Line {
    enum class Kind { Other, Header, Entry };
    Kind kind = Kind::Other;
    QString name; // the header's section or the entry's name
    QString value;
    // Where an entry's value stands in the line's text, so that a new value
    // can take its place and leave the rest of the line as it was.
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};

Line parseLine(const QString& text);

// The lines a write adds. Names and values escape "\" as "\\", line breaks as
// "\n" and "\r", a NUL as "\0", and a blank at either end with a "\" before
// it; names also escape "=" as "\=" and a leading "[" as "\[".
QString headerLine(const QString& section);
QString entryLine(const QString& name, const QString& value);
QString escapeValue(const QString& value);

// The first section of a name, and the unnamed section for the empty name;
// null when there is none.
const Section* findSection(const Sections& sections, const QString& name);
Section* findSection(Sections& sections, const QString& name);

bool sameName(const QString& a, const QString& b);

} // namespace ov::SettingsText
