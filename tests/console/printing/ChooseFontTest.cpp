// The font choice: what the dialog opens at and what comes back, over one run.
#include "console/printing/ChooseFont.h"

#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <deque>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

// Answers each run with the next scripted choice and keeps what it was opened at.
class ScriptedDialog : public FontDialog {
public:
    std::deque<std::optional<FontDialogChoice>> answers;
    std::vector<FontDialogStart> starts;

    // An empty answer stands for a cancelled dialog. Each run uses up one answer, and front() on
    // an empty deque is undefined, so a test must queue at least as many answers as it makes runs.
    std::optional<FontDialogChoice> run(QWidget*, const FontDialogStart& start) override
    {
        starts.push_back(start);
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

ReceiptFont font(const char* name, bool bold, int size, std::int32_t color = 0)
{
    ReceiptFont f;
    f.Name = QString::fromLatin1(name);
    f.Bold = bold;
    f.Size = static_cast<std::int16_t>(size);
    // Set even when it is 0, which makes it a colour of its own: such a record opens in black,
    // while a record made with {} has no colour and opens at the last one of the run.
    f.Color = color;
    return f;
}

FontDialogChoice choice(const char* face, int weight, int tenths, std::uint32_t color)
{
    FontDialogChoice c;
    c.faceName = QString::fromLatin1(face);
    c.weight = weight;
    // In tenths of a point, so 105 is 10.5 points.
    c.pointSizeTenths = tenths;
    c.color = color;
    return c;
}

// One call after another on the same run: the record handed to PickFont, the
// dialog's answer, where the dialog opened, and what came back.
struct Step {
    const char* name;
    ReceiptFont given;
    std::optional<FontDialogChoice> answer;
    // The open fields are what the dialog must be started with, and want is the record PickFont
    // must return for the answer.
    const char* openFace;
    int openSize;
    int openWeight;
    std::uint32_t openColor;
    ReceiptFont want;
};

TEST(ChooseFont, FontTextsOverOneRun)
{
    const std::uint32_t blue = 0xFF0000;
    ReceiptFont cancelled;
    cancelled.Cancelled = true;
    // The order matters, because the chooser carries its last colour from step to step: the blue
    // chosen after the cancelled record is what the next step, without a colour, opens at. A
    // weight above 400 comes back as bold, so 400 does not and 401 does. Half points go to the
    // even number: 105 tenths give 10 and 115 give 12, where rounding up would give 11 and 12.
    const Step steps[] = {
        {"no font: Courier New 8, not bold, black", {}, choice("Courier New", 400, 80, 0),
         "Courier New", 8, 200, 0, font("Courier New", false, 8)},
        {"bold opens at 700", font("Arial", true, 12), choice("Arial", 700, 120, 0),
         "Arial", 12, 700, 0, font("Arial", true, 12)},
        {"not bold opens at 200; 401 comes back bold", font("Arial", false, 12), choice("Arial", 401, 120, 0),
         "Arial", 12, 200, 0, font("Arial", true, 12)},
        {"10.5 points come back as 10", font("Arial", false, 10), choice("Arial", 400, 105, 0),
         "Arial", 10, 200, 0, font("Arial", false, 10)},
        {"11.5 points come back as 12", font("Arial", false, 11), choice("Arial", 400, 115, 0),
         "Arial", 11, 200, 0, font("Arial", false, 12)},
        {"cancel gives the empty font", font("Arial", false, 11), std::nullopt,
         "Arial", 11, 200, 0, cancelled},
        {"the cancelled record opens at the default font", cancelled, choice("Courier New", 400, 90, blue),
         "Courier New", 8, 200, 0, font("Courier New", false, 9, blue)},
        {"no colour field: the last colour of the run", {}, choice("Courier New", 400, 80, blue),
         "Courier New", 8, 200, blue, font("Courier New", false, 8, blue)},
        {"the record's colour is offered again", font("Arial", false, 9, 0x00FF00), std::nullopt,
         "Arial", 9, 200, 0x00FF00, cancelled},
        {"a record of colour 0 opens in black", font("Arial", false, 9, 0), choice("Arial", 400, 90, 0),
         "Arial", 9, 200, 0, font("Arial", false, 9)},
    };
    ScriptedDialog dialog;
    // All answers are queued ahead, one for each step and in the same order, since each PickFont
    // call runs the dialog once.
    for (const Step& step : steps)
        dialog.answers.push_back(step.answer);
    // One chooser serves all the steps; a new one for each would lose the remembered colour.
    ChooseFont chooser(dialog);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const ReceiptFont got = chooser.PickFont(nullptr, step.given);
        // The newest entry belongs to this step, as PickFont has just run the dialog.
        const FontDialogStart& opened = dialog.starts.back();
        EXPECT_EQ(opened.faceName, QString::fromLatin1(step.openFace));
        EXPECT_EQ(opened.pointSize, step.openSize);
        EXPECT_EQ(opened.weight, step.openWeight);
        EXPECT_EQ(opened.color, step.openColor);
        EXPECT_EQ(got, step.want) << got.Name << " " << got.Size << " " << got.Bold << " " << got.Color;
    }
}

TEST(ChooseFont, EachFieldOfTheTextsIsTakenOnItsOwn)
{
    struct Case {
        const char* fontText;
        const char* styleText;
        const char* face;
        int charSet, size, weight, italic, underline, strikeOut;
    };
    // The style text holds bold, italic, underline and strikeout in that order. A bold field of -1
    // opens at 700 while 2 stays at 200, and for the others -1 and 1 both count as set. In the
    // font text the size is the fourth field, or the third when there are only three, as in the
    // last case. That case also shows the face name cut to 31 characters.
    const Case cases[] = {
        {"Arial,2,255,14", "-1,-1,0,1", "Arial", 2, 14, 700, 1, 0, 1},
        {"Arial,x,255,big", "2,0,1,0", "Arial", 0, 0, 200, 0, 1, 0},   // unreadable fields stay 0
        {"Arial", "", "Arial", 0, 0, 200, 0, 0, 0},                      // missing fields stay 0
        {"A face name longer than thirty-one characters,0,8", "0,0,0,0", "A face name longer than thirty-", 0, 8, 200, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontText);
        ScriptedDialog dialog;
        // Cancelled at once, since only the values the dialog opens with are checked here.
        dialog.answers.push_back(std::nullopt);
        ChooseFont(dialog).ShowFontDialog(nullptr, QString::fromLatin1(c.fontText), QString::fromLatin1(c.styleText));
        const FontDialogStart& s = dialog.starts.front();
        EXPECT_EQ(s.faceName, QString::fromLatin1(c.face));
        EXPECT_EQ(s.charSet, c.charSet);
        EXPECT_EQ(s.pointSize, c.size);
        EXPECT_EQ(s.weight, c.weight);
        EXPECT_EQ(s.italic, c.italic);
        EXPECT_EQ(s.underline, c.underline);
        EXPECT_EQ(s.strikeOut, c.strikeOut);
    }
}

} // namespace
} // namespace ov::console
