/*
 * Tables of inputs and expected results fix how the About line is put together and how window
 * settings kept as text are read and written. The expectations are non-fatal, so one wrong row
 * does not hide the next.
 */
#include "console/about/AboutVersion.h"
#include "console/mainwindow/WindowSettingValues.h"

#include <gtest/gtest.h>

using namespace ov::console;

TEST(AboutVersionLine, MinorAndRevisionJoinWithoutLeadingZeros)
{
    // Minor and revision stand side by side as plain numbers: 10 and 3 give 103, 0 and 0 give 00.
    const struct {
        int major, minor, revision;
        const char* line;
    } cases[] = {{2004, 1, 5, "Version 2004 (Build 15)"},
                 {2004, 10, 3, "Version 2004 (Build 103)"},
                 {2004, 1, 3, "Version 2004 (Build 13)"},
                 {2004, 0, 0, "Version 2004 (Build 00)"}};
    for (const auto& c : cases)
        EXPECT_EQ(aboutVersionLine(c.major, c.minor, c.revision), QLatin1String(c.line));
}

TEST(WindowSettingValues, StoredTwipsAreNumbersOrLeaveTheWindowAsItIs)
{
    // A fraction is cut, so 1234.9 reads as 1234; 1e12 is a number but exceeds a 32-bit int and
    // counts as no value.
    const struct {
        const char* text;
        std::optional<int> twips;
    } cases[] = {{"1000", 1000}, {" 6500 ", 6500}, {"1234.9", 1234}, {"-15", -15}, {"abc", std::nullopt},
                 {"", std::nullopt}, {"1e12", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(storedTwips(QLatin1String(c.text)), c.twips) << c.text;
    EXPECT_EQ(twipsText(6500.0), "6500");
    EXPECT_EQ(twipsText(2519.7), "2519");
}

TEST(WindowSettingValues, APaneFlagThatIsNoBooleanOrNumberHidesThePane)
{
    const struct {
        const char* text;
        bool shown;
    } cases[] = {{"True", true}, {"true", true}, {"False", false}, {"-1", true}, {"0", false},
                 {"abc", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(storedFlag(QLatin1String(c.text)), c.shown) << c.text;
    EXPECT_EQ(flagText(true), "True");
    EXPECT_EQ(flagText(false), "False");
}
