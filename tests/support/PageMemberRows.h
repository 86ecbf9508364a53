#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ov::test {

// One row of a member table of docs/console-pages.md, read as a page writer
// reads it: the member's names, then its arguments, "none", or "property"
// (read as a value; "read and write" when it may be assigned), then its result,
// "nothing" for none.
struct PageMemberRow {
    struct Argument {
        QString text;
        bool optional = false; // written in brackets
        bool out = false;      // marked "(out)" or "(in and out)": passed with ref()
    };

    QStringList names;
    QString argumentText;
    QString resultText;
    bool property = false;
    bool writable = false;
    std::vector<Argument> arguments;

    int optionalCount() const;
    bool givesValue() const { return !resultText.startsWith(QStringLiteral("nothing")); }
};

// The rows of the tables between the heading (a whole line, "### The hub") and
// the next heading of its level or above. Arguments are split at the commas
// outside parentheses and brackets; a part that begins with "or" is another
// form of the argument before it ("name, or position from 1").
std::vector<PageMemberRow> pageMemberRows(const QString& file, const QString& heading);

} // namespace ov::test
