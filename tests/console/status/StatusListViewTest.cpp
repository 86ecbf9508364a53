/*
 * Exercises the real status list widget in a shown window: sorting, headers, column widths,
 * selection, pictures and icon places. The fixture adds the columns and then fills the rows from a
 * status document, and the tests change the list through its setters, further documents or mouse
 * events sent to the viewports of its report and icon views. Results are read back from the list,
 * from the models behind those views and from signal spies. Positions of columns count from 1
 * while model columns and sort keys count from 0, so many calls shift by one.
 */
#include "StatusListTestSupport.h"

#include "console/statuslist/StatusIconView.h"
#include "console/statuslist/StatusListView.h"
#include "console/statuslist/StatusPictures.h"
#include "console/statuslist/StatusReportView.h"
#include "tests/support/WebTestSupport.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

// Positions as the list counts them, with the name at 1; the sort key and the model column of the
// same field are one less.
constexpr int CustomerPosition = 4;
constexpr int AmountPosition = 8;

// A shown list with every column and three rows added in the order B, c, A.
class StatusListViewTest : public testing::Test {
protected:
    // The fixture holds a widget as a member, and Qt allows widgets only once the application
    // exists, so this runs before the first fixture is built.
    static void SetUpTestSuite() { useWebApplication(); }

    void SetUp() override
    {
        list.resize(640, 320);
        list.addColumn(1, QStringLiteral("Name"), QStringLiteral("Workstation"), 90, 0);
        for (int position = 2; position <= 14; ++position)
            list.addColumn(position, QStringLiteral("C%1").arg(position), QStringLiteral("C%1").arg(position), 60,
                           position == AmountPosition ? 1 : 0);
        // The customers differ in case on purpose: without regard to case they sort ann, Bob, zed,
        // while by character code Bob would come first.
        list.rows().refreshFromStatusDocument(
            statusDocument({{"B", "0", "zed", "3"}, {"c", "1", "ann", "12"}, {"A", "2", "Bob", "7"}}));
        list.show();
        // A failure here keeps the test body from running, so no test sends mouse events to a
        // window that is not on display.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // Takes a model column counted from 0. The row is looked up at each call because a sort can
    // move it, and the lookup relies on the report view showing rows in list order.
    QRect cellRect(const QString& key, int column) const
    {
        const int row = static_cast<int>(list.keysInListOrder().indexOf(key));
        return list.reportView()->visualRect(list.reportView()->model()->index(row, column));
    }

    // Declared before the list, which is built from it.
    StatusFieldSettings settings = shownStatusFields();
    StatusListView list{settings};
};

TEST_F(StatusListViewTest, TheOrderShownIsTheSortOrTheOrderOfAdding)
{
    const struct {
        bool sorted;
        int key;
        int order;
        QStringList shown;
    } cases[] = {
        {false, 0, 0, {"B", "c", "A"}},
        {true, 0, 0, {"A", "B", "c"}},             // the label, without regard to case
        {true, 0, 1, {"c", "B", "A"}},
        {true, CustomerPosition - 1, 0, {"c", "A", "B"}}, // key k is the column at position k + 1
        {true, AmountPosition - 1, 1, {"A", "B", "c"}},   // as text: "7.00" > "3.00" > "12.00"
        {false, AmountPosition - 1, 1, {"B", "c", "A"}},
    };
    for (const auto& c : cases) {
        // Each case sets key, order and sorted state afresh, since the list carries them over from
        // the case before. The last case shows that the order of adding survives earlier sorts and
        // that key and order have no effect while the list is unsorted.
        list.setSortKey(c.key);
        list.setSortOrder(c.order);
        list.setSorted(c.sorted);
        EXPECT_EQ(list.keysInListOrder(), c.shown) << c.sorted << " key " << c.key << " order " << c.order;
    }
}

TEST_F(StatusListViewTest, ARewrittenCellStaysInPlaceButARebuildSortsAgain)
{
    list.setSortKey(CustomerPosition - 1);
    list.setSorted(true);
    ASSERT_EQ(list.keysInListOrder(), (QStringList{"c", "A", "B"}));
    // The customer of c changes from ann to zz, which would now sort last, yet the row is not
    // moved.
    list.rows().updateFromStatusDocument(statusDocument({{"c", "1", "zz", "12"}}));
    EXPECT_EQ(list.keysInListOrder(), (QStringList{"c", "A", "B"}));
    // The rebuild sorts by the new texts Bob, zed, zz, which gives A, B, c.
    list.rows().refreshFromStatusDocument(
        statusDocument({{"B", "0", "zed", "3"}, {"c", "1", "zz", "12"}, {"A", "2", "Bob", "7"}}));
    EXPECT_EQ(list.keysInListOrder(), (QStringList{"A", "B", "c"}));
}

TEST_F(StatusListViewTest, HeaderImagesAreTheSmallListsAscAndDescPictures)
{
    const QAbstractItemModel* shown = list.reportView()->model();
    // Copies of one pixmap share a cache key, so equal keys mean the same picture and no pixels
    // need comparing. Headers count from 1, model sections from 0.
    const auto pictureKey = [&](int column) {
        return shown->headerData(column - 1, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>().cacheKey();
    };
    EXPECT_TRUE(list.setHeaderImage(3, QStringLiteral("Desc")));
    EXPECT_TRUE(list.setHeaderImage(5, QStringLiteral("Asc")));
    EXPECT_EQ(list.headerImage(3), QStringLiteral("Desc"));
    EXPECT_EQ(pictureKey(3), StatusPictures::wsSmallIcons().picture(10).cacheKey());
    EXPECT_EQ(pictureKey(5), StatusPictures::wsSmallIcons().picture(11).cacheKey());
    EXPECT_TRUE(list.setHeaderImage(3, QString()));
    EXPECT_TRUE(shown->headerData(2, Qt::Horizontal, Qt::DecorationRole).isNull());
    // With 14 columns, 15 and 0 lie just outside the range; both are refused and no header is
    // added.
    EXPECT_FALSE(list.setHeaderImage(15, QStringLiteral("Asc")));
    EXPECT_FALSE(list.setHeaderImage(0, QStringLiteral("Asc")));
    EXPECT_EQ(list.headerCount(), 14);
}

TEST_F(StatusListViewTest, AZeroWidthColumnCanBeWidenedAndKeepsItsWidthThroughARebuild)
{
    list.clearColumns();
    list.addColumn(1, QStringLiteral("Name"), QStringLiteral("Workstation"), 90, 0);
    list.addColumn(2, QStringLiteral("State"), QStringLiteral("State"), 0, 0);
    list.addColumn(3, QStringLiteral("BillID"), QStringLiteral("BillID"), 60, 0);
    QHeaderView* header = list.reportView()->header();
    ASSERT_EQ(header->sectionSize(1), 0);
    // Zero width is not the same as hidden: a hidden section would offer no edge to drag.
    EXPECT_FALSE(header->isSectionHidden(1));
    EXPECT_TRUE(header->isSectionHidden(3)); // no column of the list
    // The operator drags the grip at the right edge of the name column.
    const int grip = header->sectionViewportPosition(2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(grip, header->height() / 2));
    // The move is built by hand so that it reports the left button as still held, which makes it
    // part of the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + 40, header->height() / 2), header->viewport()->mapToGlobal(QPointF(grip + 40, header->height() / 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(grip + 40, header->height() / 2));
    // Of the two columns that share the edge, the zero-width one takes the 40 pixels and the name
    // column keeps its 90.
    EXPECT_EQ(header->sectionSize(1), 40);
    EXPECT_EQ(header->sectionSize(0), 90);
    list.rows().refreshFromStatusDocument(statusDocument({{"B", "0", "zed", "3"}}));
    EXPECT_EQ(header->sectionSize(1), 40);
    // An inch has 1440 twips, so at 96 dots per inch 40 pixels are 600 twips.
    EXPECT_FLOAT_EQ(*list.columnWidthTwips(QStringLiteral("State")), 40 * 1440.0f / list.logicalDpiX());
}

TEST_F(StatusListViewTest, WithoutFullRowSelectionOnlyTheLabelSelectsARow)
{
    QWidget* viewport = list.reportView()->viewport();
    QSignalSpy itemClicks(&list, &StatusListView::rowClicked);
    QSignalSpy releases(&list, &StatusListView::clicked);
    list.setFullRowSelect(false);
    // A click on a cell outside the label still reports the plain click, but it selects nothing
    // and names no row.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellRect("c", 3).center());
    EXPECT_FALSE(list.isSelected(QStringLiteral("c")));
    EXPECT_EQ(itemClicks.count(), 0);
    EXPECT_EQ(releases.count(), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellRect("c", 0).center());
    EXPECT_EQ(list.selectedKeysInListOrder(), QStringList{"c"});
    ASSERT_EQ(itemClicks.count(), 1);
    EXPECT_EQ(itemClicks.first().first().toString(), QStringLiteral("c"));

    list.setFullRowSelect(true);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellRect("A", 3).center());
    EXPECT_EQ(list.selectedKeysInListOrder(), QStringList{"A"});
    EXPECT_EQ(list.currentKey(), QStringLiteral("A"));
}

TEST_F(StatusListViewTest, TheViewsShareTheSelectionAndTheirOwnPictures)
{
    ASSERT_TRUE(list.selectRow(QStringLiteral("A")));
    // Changes the small picture alone, so the large-icon view must go on showing picture 4.
    list.rows().setSmallIcon(QStringLiteral("A"), 9);
    // Asks the icon view's model in each mode, also in mode 3, where the report view is the one
    // shown.
    const auto picture = [&](const QString& key) {
        const int row = static_cast<int>(list.keysInListOrder().indexOf(key));
        return list.iconView()->model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().cacheKey();
    };
    const struct {
        int mode;
        QPixmap expected;
    } cases[] = {{0, StatusPictures::lvLargeIcons().picture(4)}, // A is idle and disabled
                 {1, StatusPictures::wsSmallIcons().picture(9)},
                 {2, StatusPictures::wsSmallIcons().picture(9)},
                 {3, StatusPictures::wsSmallIcons().picture(9)}};
    for (const auto& c : cases) {
        list.setViewMode(c.mode);
        EXPECT_EQ(list.viewMode(), c.mode);
        EXPECT_EQ(picture(QStringLiteral("A")), c.expected.cacheKey()) << c.mode;
        EXPECT_EQ(list.selectedKeysInListOrder(), QStringList{"A"}) << c.mode;
        EXPECT_EQ(list.currentKey(), QStringLiteral("A")) << c.mode;
    }
    EXPECT_EQ(StatusPictures::lvLargeIcons().picture(4).size(), QSize(32, 32));
    EXPECT_EQ(StatusPictures::wsSmallIcons().picture(9).size(), QSize(16, 16));
}

TEST_F(StatusListViewTest, IconsStayWherePlacedUntilTheViewArrangesThem)
{
    list.setViewMode(0);
    // Two inches across and one down, which is 192 by 96 pixels at 96 dots per inch.
    const QPointF placed(2880, 1440);
    list.setIconPositionTwips(QStringLiteral("A"), placed);
    const auto at = [&](const char* key) { return *list.iconPositionTwips(QLatin1String(key)); };
    // One pixel in twips is the tolerance, since a place in twips need not fall on a whole pixel.
    const double pixel = 1440.0 / list.logicalDpiX();
    EXPECT_NEAR(at("A").x(), placed.x(), pixel);
    EXPECT_NEAR(at("A").y(), placed.y(), pixel);
    list.setViewMode(1);
    // The place is set again after the switch, so this checks that small icons can be placed too,
    // not that the place carries over.
    list.setIconPositionTwips(QStringLiteral("A"), placed);
    EXPECT_NEAR(at("A").x(), placed.x(), pixel);

    // Arranged from the top: the icons flow in list order, the first at the top left.
    list.setArrangement(2);
    EXPECT_LT(at("B").y(), placed.y());
    EXPECT_EQ(at("c").y(), at("B").y());
    EXPECT_GT(at("c").x(), at("B").x());
    // While the view arranges the icons, a place set by hand does not hold: B stays in the top
    // row, above the 1440 twips asked for.
    list.setIconPositionTwips(QStringLiteral("B"), placed);
    EXPECT_LT(at("B").y(), placed.y());
    // An unknown key gives an empty result, which is why the helper above, which reads the value
    // unchecked, is used with existing rows only.
    EXPECT_FALSE(list.iconPositionTwips(QStringLiteral("nobody")).has_value());
}

TEST_F(StatusListViewTest, RightPressesAndClicksOfTheIconViewsReachTheList)
{
    list.setViewMode(1);
    QSignalSpy rightPresses(&list, &StatusListView::rightButtonPressed);
    QSignalSpy itemClicks(&list, &StatusListView::rowClicked);
    const int row = static_cast<int>(list.keysInListOrder().indexOf(QStringLiteral("B")));
    const QRect item = list.iconView()->visualRect(list.iconView()->model()->index(row, 0));
    // The single row click counted below comes from the left button, so a right click must not
    // report one as well.
    QTest::mouseClick(list.iconView()->viewport(), Qt::RightButton, {}, item.center());
    QTest::mouseClick(list.iconView()->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(rightPresses.count(), 1);
    ASSERT_EQ(itemClicks.count(), 1);
    EXPECT_EQ(itemClicks.first().first().toString(), QStringLiteral("B"));
    EXPECT_TRUE(list.isSelected(QStringLiteral("B")));
}

} // namespace
