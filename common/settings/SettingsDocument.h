#pragma once

#include "common/settings/SettingsSection.h"
#include "common/settings/SettingsText.h"

#include <QString>

#include <vector>

namespace ov {

// The settings file's text line by line, as a write changes it: every line
// keeps its own text and line end ("\r\n", "\n" or a lone "\r", mixed as the
// file mixes them) unless the write changes its value. A changed value takes
// the place of the old one in its line; a new entry goes after the last entry
// of its section, a new section at the end, each with the file's first line end.
// A Ctrl-Z ends the text a read sees; it and whatever follows it stay at the
// end of the file as they were, after every line a write adds.
class SettingsDocument {
public:
    explicit SettingsDocument(const QString& text);

    // The sections as a read sees them.
    SettingsText::Sections sections() const;
    // Sets every value of the batch in the first section of the name (made
    // when missing), each on the first entry of its name (added when missing).
    // The names and values are ones a line can hold (SettingsText::unwritableName).
    void setValues(const QString& section, const SettingsSection& values);
    QString text() const;

private:
    struct Line {
        QString text;
        QString end; // empty only on a last line without one
        SettingsText::Line meaning;
    };

    // The lines of a section: its header (none for the unnamed section) and
    // the lines up to the next header.
    struct Span {
        std::size_t begin = 0; // the first line after the header
        std::size_t end = 0;
    };

    std::optional<Span> findSection(const QString& section) const;
    Span appendSection(const QString& section);
    void setValue(Line& line, const QString& value);
    void insert(std::size_t at, std::vector<Line> lines);
    Line newLine(const QString& text) const;

    std::vector<Line> lines_;
    QString lineEnd_; // the file's first, or "\n"
    QString afterEnd_; // from the Ctrl-Z that ends the file on, kept as it is
};

} // namespace ov
