#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ov::console {

// The fixed-pitch line layout of receipts and tickets: every length is counted
// in characters; justified lines, rules and column lines end at indent + width.
class PrintLineLayout {
public:
    static constexpr int DefaultIndent = 3;
    static constexpr int DefaultWidth = 37;

    // From the texts of the indent and columns settings: the indent rounded half
    // to even (3 when not a number), the width the columns less the indent
    // rounded the same way (37 when not a number).
    static PrintLineLayout fromSettings(const QString& leftIndent, const QString& columns);

    int indent() const { return indent_; }
    int width() const { return width_; }

    QString ruleLine() const;
    QString blankFilledLine() const;
    // Caption, filler, value: ": " unless justified, else dots that end the value
    // at indent + width; a justified line without room is left out.
    std::optional<QString> fieldLine(const QString& caption, const QString& value, bool justify) const;
    // Left text, blanks, right text ending at indent + width; left out without room.
    std::optional<QString> columnLine(const QString& left, const QString& right) const;
    // A header or footer text as it stands, one entry per line of it.
    static QStringList textBlock(const QString& text);

private:
    PrintLineLayout(int indent, int width) : indent_(indent), width_(width) {}
    QString margin() const;

    int indent_;
    int width_;
};

} // namespace ov::console
