/*
 * Drives the view-mode and arrange-icons menu commands, and the header-click sort, against a fake
 * list, fake menus and a settings store that counts its reads and writes. A choice goes to the
 * fake menu first and then to the command, after which the tests read what the command left in the
 * list, in the check marks and in the store. List and menus are separate objects, so a test that
 * starts in a given view sets both by hand.
 */
#include "console/statuslist/ColumnHeaderSort.h"
#include "console/statuslist/ListViewCommands.h"

#include "tests/console/status/FakeStatusListControl.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace ov;
using namespace ov::console;
using namespace ov::console::test;
using namespace Qt::StringLiterals;

namespace {

class ListViewCommandsTest : public ::testing::Test {
protected:
    // Members are built in this order, so the list, store and settings exist before the layout
    // that takes them, and the layout and both menus before the commands.
    ov::test::TempFolder folder;
    CountingSettingsStore store;
    FakeStatusListControl list;
    StatusFieldSettings fields;
    ListLayout layout{list, store, fields, {}, {}};
    FakeMenuItems viewModes{4};
    // Entries 0 to 2 are the sorts and entry 4 is auto arrange; no test here chooses entry 3.
    FakeMenuItems arrangeIcons{5};
    ListViewCommands commands{list, layout, viewModes, arrangeIcons};

    // The menu takes the choice before the command runs, so the command finds the check marks as
    // the choice left them.
    void chooseArrange(int entry)
    {
        arrangeIcons.choose(entry);
        commands.chooseArrangeIcons(entry);
    }
    void chooseView(int entry)
    {
        viewModes.choose(entry);
        commands.chooseViewMode(entry);
    }
};

TEST_F(ListViewCommandsTest, CheckMenuItemChecksOneItemUpToTheLastIndexAndLeavesTheRest)
{
    struct Case {
        int index, lastIndex;
        std::vector<bool> expected;
    };
    // With index 2 and last index 3, items 0 to 3 are cleared except item 2, and item 4 keeps its
    // mark. With index 4 beyond last index 2, items 0 to 2 are cleared and nothing in that range
    // is checked.
    const Case cases[] = {
        {2, 3, {false, false, true, false, true}},
        {0, 2, {true, false, false, true, true}},
        {4, 2, {false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        FakeMenuItems items(5);
        // Starting with each item checked makes both effects visible: a cleared item turns false,
        // an item past the last index stays true.
        items.checked = {true, true, true, true, true};
        ListViewCommands::CheckMenuItem(items, static_cast<std::int16_t>(c.index), static_cast<std::int16_t>(c.lastIndex));
        EXPECT_EQ(items.checked, c.expected);
    }
}

TEST_F(ListViewCommandsTest, SwitchingToSmallIconsTurnsAutoArrangeOffAndChecksTheNewMode)
{
    list.addRow(u"PC1"_s, {100, 200});
    list.mode = 0;
    viewModes.checked[0] = true;
    chooseArrange(ListViewCommands::AutoArrange);
    // Auto arrange has to be on here, or the checks below would pass without the switch having
    // done anything.
    ASSERT_EQ(list.arrangementValue, ListViewCommands::ArrangementAutoFromTop);

    chooseView(1);
    EXPECT_EQ(list.arrangementValue, ListViewCommands::ArrangementNone);
    EXPECT_FALSE(arrangeIcons.checked[ListViewCommands::AutoArrange]);
    EXPECT_EQ(list.mode, 1);
    EXPECT_EQ(viewModes.checked, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(store.sectionWrites.value(u"wsViewPositionTop0"_s), 1);   // the view left, saved first
    EXPECT_EQ(store.sectionReads.value(u"wsViewPositionTop1"_s), 1);    // the new view, restored
}

// Choosing the view already shown still switches the arrangement off and keeps its check mark.
TEST_F(ListViewCommandsTest, ChoosingTheViewAlreadyShownRunsTheSameSteps)
{
    list.addRow(u"PC1"_s, {100, 200});
    list.mode = 0;
    viewModes.checked[0] = true;
    chooseArrange(ListViewCommands::AutoArrange);
    // The place differs from the one the row was added with, so finding it again at the end shows
    // that the current place was saved, not the first one.
    list.row(u"PC1"_s)->place = {1440, 2880};

    chooseView(0);
    EXPECT_EQ(list.arrangementValue, ListViewCommands::ArrangementNone);
    EXPECT_EQ(viewModes.checked, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(list.row(u"PC1"_s)->place, QPointF(1440, 2880)); // saved, re-placed by the view, restored
    EXPECT_EQ(list.row(u"PC1"_s)->text, u"PC1: ET=;  AM.= "_s);
}

TEST_F(ListViewCommandsTest, SortEntriesSortAscendingByLabelStateOrLogonTime)
{
    // A sort key is one less than the column's position, so entry 2 with key 4 sorts by column 5,
    // the logon time.
    const std::pair<int, int> entryToKey[] = {{0, 0}, {1, 1}, {2, 4}};
    for (const auto& [entry, key] : entryToKey) {
        SCOPED_TRACE(entry);
        // Key 7, descending and unsorted match none of the expected results, so a value left
        // unwritten by the command fails the test. The marks are cleared because the turn before
        // left one.
        arrangeIcons.checked.assign(5, false);
        list.key = 7;
        list.order = 1;
        list.sorted = false;
        chooseArrange(entry);
        EXPECT_EQ(list.key, key);
        EXPECT_EQ(list.order, 0);
        EXPECT_TRUE(list.sorted);
        std::vector<bool> expected(5, false);
        expected[static_cast<std::size_t>(entry)] = true;
        EXPECT_EQ(arrangeIcons.checked, expected);
    }
}

TEST_F(ListViewCommandsTest, AutoArrangeUnchecksTheSortEntriesAndByNameLeavesAutoArrange)
{
    chooseArrange(ListViewCommands::ArrangeByState);
    // Auto arrange takes the mark off the sort entry, but the reverse does not hold: a sort chosen
    // later is checked beside auto arrange.
    chooseArrange(ListViewCommands::AutoArrange);
    EXPECT_EQ(arrangeIcons.checked, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(list.arrangementValue, ListViewCommands::ArrangementAutoFromTop);
    EXPECT_EQ(list.key, 1); // the sort stays as it was

    chooseArrange(ListViewCommands::ArrangeByName);
    EXPECT_EQ(arrangeIcons.checked, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(list.arrangementValue, ListViewCommands::ArrangementAutoFromTop);
    EXPECT_EQ(list.key, 0);
}

TEST_F(ListViewCommandsTest, UncheckingAnEntryEndsAutoArrangeButKeepsTheSort)
{
    chooseArrange(ListViewCommands::ArrangeByLogonTime);
    chooseArrange(ListViewCommands::AutoArrange);
    // The second choice of the same entry unchecks it, which ends the arrangement.
    chooseArrange(ListViewCommands::AutoArrange);
    EXPECT_EQ(list.arrangementValue, ListViewCommands::ArrangementNone);
    EXPECT_FALSE(arrangeIcons.checked[ListViewCommands::AutoArrange]);

    chooseArrange(ListViewCommands::ArrangeByState);
    // Unchecking a sort entry changes the menu alone; key 1 and the sorted state remain.
    chooseArrange(ListViewCommands::ArrangeByState);
    EXPECT_FALSE(arrangeIcons.checked[ListViewCommands::ArrangeByState]);
    EXPECT_EQ(list.key, 1);
    EXPECT_TRUE(list.sorted);
}

TEST_F(ListViewCommandsTest, AutoArrangeIsEnabledOnlyUnderLargeOrSmallIcons)
{
    const bool expected[] = {true, true, false, false};
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        // The test never sets the list's own mode, so the differing results must come from the
        // check mark in the view menu.
        ListViewCommands::CheckMenuItem(viewModes, static_cast<std::int16_t>(mode), 3);
        commands.arrangeIconsOpening();
        EXPECT_EQ(arrangeIcons.enabled[ListViewCommands::AutoArrange], expected[mode]);
    }
}

// Three clicks on header 3 after a sort by the label, then "by State".
TEST_F(ListViewCommandsTest, HeaderClicksToggleTheSortAndByStateLeavesTheImages)
{
    // Header 1 carries the image of the earlier sort by label, which the first click on header 3
    // has to clear.
    list.headerImages = {u"Asc"_s, QString(), QString(), QString()};
    struct Step {
        QString image, direction;
    };
    const Step steps[] = {{u"Asc"_s, u"0"_s}, {u"Desc"_s, u"1"_s}, {u"Asc"_s, u"0"_s}};
    for (const Step& step : steps) {
        // Header 3 gives key 2, returned as the text "2". A newly sorted column starts ascending,
        // and each further click turns the direction round.
        const ColumnSortChoice choice = ColumnClick(list, 3);
        EXPECT_EQ(list.headerImages, (std::vector<QString>{QString(), QString(), step.image, QString()}));
        EXPECT_EQ(choice.SortColumn, u"2"_s);
        EXPECT_EQ(choice.SortDirection, step.direction);
        EXPECT_EQ(list.key, 2);
        EXPECT_EQ(list.order, step.direction.toInt());
        EXPECT_TRUE(list.sorted);
    }

    // The image left by the third click stays on header 3 although the list is now sorted by key
    // 1.
    chooseArrange(ListViewCommands::ArrangeByState);
    EXPECT_EQ(list.key, 1);
    EXPECT_EQ(list.order, 0);
    EXPECT_EQ(list.headerImages, (std::vector<QString>{QString(), QString(), u"Asc"_s, QString()}));
}

// "by Logon Time" sorts by a column a short list lacks; a header click then clears nothing.
TEST_F(ListViewCommandsTest, AHeaderThatDoesNotExistChangesNothing)
{
    // Key 4 would mean header 5, and there are three. Header 2 keeps its "Desc", so a click clears
    // the image of the current sort column and does not sweep the others.
    list.headerImages = {QString(), u"Desc"_s, QString()};
    chooseArrange(ListViewCommands::ArrangeByLogonTime);
    const ColumnSortChoice choice = ColumnClick(list, 1);
    EXPECT_EQ(list.headerImages, (std::vector<QString>{u"Asc"_s, u"Desc"_s, QString()}));
    EXPECT_EQ(choice.SortColumn, u"0"_s);
    EXPECT_EQ(list.key, 0);
}

} // namespace
