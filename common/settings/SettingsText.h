#pragma once

#include <QString>

#include <optional>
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

// A Ctrl-Z ends a file, as it did under DOS: what follows it is no setting.
constexpr QChar EndOfFile = QChar(0x1A);

// One line of the file, without its line end, read as cafes' own files are
// written. A line whose first character but blanks (spaces and tabs) is "["
// and that holds a "]" is a header: its section is the text up to the line's
// last "]", whatever follows that (a note) counts for nothing. Any other line
// holding "=" is an entry: its name is the text before the first "=", its
// value the text after it. Blanks around a header's brackets and its name,
// around an entry's name and around its value are dropped: " [ NetConfig ] "
// is the header NetConfig, "Port = 9678" the entry Port. A backslash is a
// character like any other, and one pair of matching quotes (" or ') around
// a value is taken off: Code="ab " is the value "ab ". A line that is neither
// (a blank line, a note) means nothing.
struct Line {
    enum class Kind { Other, Header, Entry };
    Kind kind = Kind::Other;
    QString name; // the header's section or the entry's name
    QString value;
    // Where an entry's value stands in the line's text, its quotes included,
    // so that a new value can take its place and leave the rest of the line
    // as it was.
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};

Line parseLine(const QString& text);

// The lines a write adds, and a value as a write puts it: in quotes when it
// begins or ends with a blank, or when it is itself held in a pair of
// matching quotes, so that it reads back as it is.
QString headerLine(const QString& section);
QString entryLine(const QString& name, const QString& value);
QString writtenValue(const QString& value);

// Why a section, name or value cannot be written so that it reads back as it
// is (a line break, a NUL or a Ctrl-Z in it; for a section or a name also
// blanks at its ends; for a name an "=" or a leading "["); nothing when it can.
std::optional<QString> unwritableSection(const QString& section);
std::optional<QString> unwritableName(const QString& name);
std::optional<QString> unwritableValue(const QString& value);

// The first section of a name, and the unnamed section for the empty name;
// null when there is none.
const Section* findSection(const Sections& sections, const QString& name);
Section* findSection(Sections& sections, const QString& name);

bool sameName(const QString& a, const QString& b);

} // namespace ov::SettingsText
