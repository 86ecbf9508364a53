// The fixed-pitch print lines of receipts and tickets.
#include "console/printing/PrintLineLayout.h"

#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

TEST(PrintLineLayout, IndentAndWidthComeFromTheSettingsRoundedHalfToEven)
{
    struct Case {
        const char* indent;
        const char* columns;
        int wantIndent;
        int wantWidth;
    };
    // The width is the columns less the indent, each rounded first: 3.5 becomes 4 and leaves 40 -
    // 4 = 36, while 2.5 becomes 2 and leaves 38. Likewise 20.5 columns become 20, not 21.
    const Case cases[] = {
        {"3", "40", 3, 37},      // the defaults
        {"2.5", "40", 2, 38},    // halves go to the even number
        {"3.5", "40", 4, 36},
        {"abc", "40", 3, 37},    // not a number: 3
        {"3", "", 3, 37},        // not a number: 37
        {"0", "20.5", 0, 20},
        {"3", "99999", 3, 37},   // past a 16-bit number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.indent) + " / " + c.columns);
        const auto layout = PrintLineLayout::fromSettings(QString::fromLatin1(c.indent), QString::fromLatin1(c.columns));
        EXPECT_EQ(layout.indent(), c.wantIndent);
        EXPECT_EQ(layout.width(), c.wantWidth);
    }
}

TEST(PrintLineLayout, FieldLinesTakeDotsToTheRightEdgeOrAColon)
{
    struct Case {
        const char* caption;
        const char* value;
        bool justify;
        std::optional<int> dots;   // nullopt: the line is left out; -1: ": " is the filler
    };
    // With indent 3 and 40 columns, 37 places are left for caption, dots and value. "Customer ID"
    // has 11 characters and "ann12345" has 8, so 37 - 19 = 18 dots. The thirty-character caption
    // fits exactly with a value of 7 and no dots; with a value of 8 it is one too long, and a
    // justified line is left out.
    const Case cases[] = {
        {"Customer ID", "ann12345", true, 18},
        {"Bill No", "7", true, 29},
        {"Bill No", "12345", true, 25},
        {"Account Expiration (Days)", "30", true, 10},
        {"Account Expiration (Days)", "365", true, 9},
        {"Customer ID", "ann12345", false, -1},
        {"A caption of thirty characters", "12345678", false, -1},  // too long: still printed with ": "
        {"A caption of thirty characters", "12345678", true, std::nullopt},
        {"A caption of thirty characters", "1234567", true, 0},
    };
    const auto layout = PrintLineLayout::fromSettings(u"3"_s, u"40"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " / " + c.value);
        const QString caption = QString::fromLatin1(c.caption);
        const QString value = QString::fromLatin1(c.value);
        const std::optional<QString> line = layout.fieldLine(caption, value, c.justify);
        // A line left out has no text to compare, so the case ends here.
        if (!c.dots) {
            EXPECT_FALSE(line) << *line;
            continue;
        }
        ASSERT_TRUE(line);
        const QString filler = *c.dots < 0 ? u": "_s : QString(*c.dots, u'.');
        EXPECT_EQ(*line, u"   "_s + caption + filler + value);
        // Only justified lines are bound to the right edge; the long colon line above runs to 3 +
        // 30 + 2 + 8 = 43 characters.
        if (c.justify)
            EXPECT_EQ(line->size(), 40);
    }
}

TEST(PrintLineLayout, RulesBlanksAndColumnsEndAtTheRightEdge)
{
    // An indent of 2 in 12 columns leaves a width of 10: ten dashes, or "Tea" and "$2" with five
    // spaces between them. "Sandwiches" fills all ten by itself. The blank line covers the full 12
    // columns, indent included.
    const auto layout = PrintLineLayout::fromSettings(u"2"_s, u"12"_s);
    EXPECT_EQ(layout.ruleLine(), u"  ----------"_s);
    EXPECT_EQ(layout.blankFilledLine(), QString(12, u' '));
    EXPECT_EQ(layout.columnLine(u"Tea"_s, u"$2"_s), u"  Tea     $2"_s);
    EXPECT_FALSE(layout.columnLine(u"Sandwiches"_s, u"$2"_s)) << "no room: left out";
}

TEST(PrintLineLayout, ATextBlockKeepsItsOwnLines)
{
    // Both kinds of line break split the text. A break at the start gives an empty first line, and
    // leading spaces are kept.
    EXPECT_EQ(PrintLineLayout::textBlock(u"\r\n***\r\n  Name\r\n***"_s), (QStringList{u""_s, u"***"_s, u"  Name"_s, u"***"_s}));
    EXPECT_EQ(PrintLineLayout::textBlock(u"one\ntwo"_s), (QStringList{u"one"_s, u"two"_s}));
    EXPECT_EQ(PrintLineLayout::textBlock(QString()), QStringList{QString()}) << "an empty text is a line end alone";
}

} // namespace
} // namespace ov::console
