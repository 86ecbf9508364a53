#include "MainWindowTestSupport.h"

#include "console/statuslist/StatusListView.h"
#include "console/statuslist/StatusReportView.h"

#include <QHeaderView>

using namespace ov;
using namespace ov::console;
using namespace ov::test;
using namespace Qt::StringLiterals;

namespace {

const QString twoStations = u"<WorkstationsStatus><Workstation><Name>PC1</Name></Workstation>"
                            "<Workstation><Name>PC2</Name></Workstation></WorkstationsStatus>"_s;

// The View menu's entries and the list's header reach the list's routines.
TEST_F(MainWindowTest, TheViewMenuSwitchesTheListAndKeepsEachIconViewsPlaces)
{
    frmMain& main = ConsoleWindows::main();
    StatusListView* list = main.lvWsStatus();
    main.RefreshListView(twoStations);

    main.mnuListViewMode(0)->trigger();
    EXPECT_EQ(list->viewMode(), 0);
    EXPECT_EQ(stored(u"wsView"_s, u"LastView"_s), u"3"_s); // the view left
    EXPECT_TRUE(main.mnuListViewMode(0)->isChecked());
    EXPECT_FALSE(main.mnuListViewMode(3)->isChecked());
    EXPECT_EQ(list->rows().data(list->rows().index(0, 0), Qt::DisplayRole).toString(), u"PC1: ET=;  AM.= "_s);

    list->setIconPositionTwips(u"PC1"_s, {2880, 1440});
    const QPointF placed = *list->iconPositionTwips(u"PC1"_s);
    main.mnuListViewMode(1)->trigger();
    EXPECT_EQ(stored(u"wsViewPositionLeft0"_s, u"PC1"_s), QString::number(placed.x()));
    main.mnuListViewMode(0)->trigger();
    EXPECT_EQ(*list->iconPositionTwips(u"PC1"_s), placed);

    main.menu(u"mnuViewArrangeIconsGr"_s)->aboutToShow();
    EXPECT_TRUE(main.mnuViewArrangeIcons(4)->isEnabled());
    main.mnuViewArrangeIcons(4)->trigger();
    EXPECT_EQ(list->arrangement(), 2);
    main.mnuListViewMode(3)->trigger();
    EXPECT_EQ(list->arrangement(), 0);
    EXPECT_FALSE(main.mnuViewArrangeIcons(4)->isChecked());
    main.menu(u"mnuViewArrangeIconsGr"_s)->aboutToShow();
    EXPECT_FALSE(main.mnuViewArrangeIcons(4)->isEnabled());
    EXPECT_EQ(list->rows().data(list->rows().index(0, 0), Qt::DisplayRole).toString(), u"PC1"_s);

    main.mnuViewArrangeIcons(1)->trigger();
    EXPECT_EQ(list->sortKey(), 1);
    EXPECT_TRUE(main.mnuViewArrangeIcons(1)->isChecked());
}

TEST_F(MainWindowTest, AHeaderClickSortsTheReportViewAndIsRemembered)
{
    frmMain& main = ConsoleWindows::main();
    StatusListView* list = main.lvWsStatus();
    list->clearColumns();
    for (int column = 1; column <= 3; ++column)
        list->addColumn(column, u"C%1"_s.arg(column), u"C%1"_s.arg(column), 80, 0);
    main.mnuListViewMode(3)->trigger();

    emit list->reportView()->header()->sectionClicked(2);
    EXPECT_EQ(main.sortChoice().SortColumn, u"2"_s);
    EXPECT_EQ(main.sortChoice().SortDirection, u"0"_s);
    EXPECT_EQ(list->headerImage(3), u"Asc"_s);
    emit list->reportView()->header()->sectionClicked(2);
    EXPECT_EQ(main.sortChoice().SortDirection, u"1"_s);
    EXPECT_EQ(list->headerImage(3), u"Desc"_s);
}

} // namespace
