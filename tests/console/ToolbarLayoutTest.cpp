/*
 * Checks the toolbar arrangement as plain data: the designed list, and the text form in which a
 * changed one is stored. Expected arrangements are built by changing a copy of the design, so one
 * comparison of whole lists covers order and visibility together. A text is either refused as a
 * whole or laid over the design.
 */
#include "console/toolbar/ToolbarLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ov::console;

namespace {

std::vector<ToolbarItem> designedWith(void (*change)(std::vector<ToolbarItem>&))
{
    std::vector<ToolbarItem> items = ToolbarLayout::designed();
    change(items);
    return items;
}

} // namespace

TEST(ToolbarLayout, TheDesignShowsAllButTheFirstAndLastThreePositions)
{
    const std::vector<ToolbarItem> items = ToolbarLayout::designed();
    ASSERT_EQ(items.size(), 16u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int position = static_cast<int>(i) + 1;
        EXPECT_EQ(items[i].shown, position != 1 && position != 14 && position != 15 && position != 16) << position;
    }
}

TEST(ToolbarLayout, AStoredTextThatDoesNotReadLeavesTheDesign)
{
    // One bad entry refuses the whole text: "Shift:1,Nobody:1" fails although its first half reads
    // well alone.
    for (const char* text : {"", "garbage", "Shift:1,Nobody:1", "Shift:1,Shift:0", "Shift:2", "Shift", ":1", "#17:1",
                             "Shift:1;ShiftClose:1"})
        EXPECT_FALSE(ToolbarLayout::fromText(QLatin1String(text))) << text;
}

TEST(ToolbarLayout, AnArrangementReadsBackAndMissingItemsKeepTheirDesignedPlace)
{
    const auto moved = designedWith([](std::vector<ToolbarItem>& items) {
        // Moves index 10 to the front and shifts indexes 0 to 9 up by one; index 11 onwards stays,
        // so 14 is still the designed position 15, hidden by design.
        std::rotate(items.begin(), items.begin() + 10, items.begin() + 11); // "Shift" first
        items[9].shown = false;                                              // "SendMessage" hidden
        items[14].shown = true;                                              // "CleanUp" shown
    });
    EXPECT_EQ(ToolbarLayout::fromText(ToolbarLayout::toText(moved)), moved);
    const auto onlyShiftHidden = designedWith([](std::vector<ToolbarItem>& items) { items[10].shown = false; });
    EXPECT_EQ(ToolbarLayout::fromText(QStringLiteral("Shift:0")), onlyShiftHidden);
    const auto twoListed = designedWith([](std::vector<ToolbarItem>& items) {
        items[10].shown = false;
        items[15].shown = true;
    });
    // Shift (index 10) already stands before Orders (index 15) in the design, so listing them in
    // that order changes only their flags.
    EXPECT_EQ(ToolbarLayout::fromText(QStringLiteral("Shift:0,Orders:1")), twoListed);
}
