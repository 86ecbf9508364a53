// The four views of the workstation status list on a real display, kept as
// pictures under the test artifacts.
#include "StatusListTestSupport.h"

#include "console/statuslist/StatusListView.h"
#include "tests/support/WebTestSupport.h"

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

// The screen of a computer in the pictures.
const QColor screenBlue(40, 110, 190);

// Counts exact matches only, so a pixel blended with its neighbour at an edge is left out. The
// colour compared with must be opaque, as the pixels of an RGB32 image are.
int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

TEST(StatusListScreens, TheFourViewsShowTheirOwnPictures)
{
    useWebApplication();
    const StatusFieldSettings settings = shownStatusFields();
    StatusListView list(settings);
    list.setWindowTitle(QStringLiteral("lvWsStatus"));
    list.resize(720, 300);
    list.addColumn(1, QStringLiteral("Name"), QStringLiteral("Workstation"), 100, 0);
    for (int position = 2; position <= 14; ++position)
        list.addColumn(position, QStringLiteral("C%1").arg(position), QStringLiteral("C%1").arg(position), 70,
                       position == 8 ? 1 : 0);
    list.rows().refreshFromStatusDocument(statusDocument({{"PC1", "1", "ann", "3.5"},
                                                          {"PC2", "0", "", ""},
                                                          {"PC3", "2", "", ""},
                                                          {"PC4", "-1", "", ""},
                                                          {"PC5", "15", "bob", "12"}}));
    list.setHeaderImage(1, QStringLiteral("Asc"));
    list.show();
    // The pictures are grabbed from the screen, so the window must really be on display first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    const QString folder = QStringLiteral(OV_TEST_ARTIFACTS);
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<QImage> shots;
    for (int mode = 0; mode <= 3; ++mode) {
        list.setViewMode(mode);
        // Gives the new view time to be painted; grabbing at once could catch the view before it.
        QTest::qWait(150);
        // One pixel format without alpha for each shot, so that comparing images and colours
        // compares what was shown.
        const QImage shot = list.screen()->grabWindow(list.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull()) << mode;
        const QString file = folder + QStringLiteral("/status-list-view-%1.png").arg(mode);
        EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
        shots.push_back(shot);
    }
    // Takes each pair once: four shots make six comparisons.
    for (std::size_t a = 0; a < shots.size(); ++a)
        for (std::size_t b = a + 1; b < shots.size(); ++b)
            EXPECT_NE(shots[a], shots[b]) << a << " and " << b;
    // The large pictures show four times the screen of the small ones.
    const int large = pixelsOf(shots[0], screenBlue);
    const int small = pixelsOf(shots[1], screenBlue);
    // Without this check a small view with no blue at all would let the next comparison pass with
    // any blue in the large one.
    EXPECT_GT(small, 0);
    // Asks for more than twice instead of the full four times, which leaves room for edge pixels
    // that do not match exactly.
    EXPECT_GT(large, 2 * small);
}

} // namespace
