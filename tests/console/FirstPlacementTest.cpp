// Where the main window opens with no placement stored.
#include "console/mainwindow/FirstPlacement.h"

#include <gtest/gtest.h>

namespace ov::console {
namespace {

struct PlacementCase {
    const char* name;
    QSize need;
    QRect screen;
    QRect expected;
};

const QPoint corner(67, 67);
const QSize designed(433, 433);

class FirstPlacementTable : public testing::TestWithParam<PlacementCase> {};

TEST_P(FirstPlacementTable, GrowsToItsContentsWithinTheScreen)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(FirstPlacement(corner, designed, c.need, c.screen), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstPlacementTable,
    testing::Values(
        // Contents that fit the designed size keep it.
        PlacementCase{"SmallContents", {300, 200}, {0, 0, 1600, 1000}, {67, 67, 433, 433}},
        // A toolbar wider than the designed window widens it; the corner stays.
        PlacementCase{"WideToolbar", {900, 0}, {0, 0, 1600, 1000}, {67, 67, 900, 433}},
        // Too wide for the corner: moved left so the right edge stays on the screen.
        PlacementCase{"MovedIn", {1580, 0}, {0, 0, 1600, 1000}, {20, 67, 1580, 433}},
        // Wider than the screen: as wide as the screen's free area, at its left.
        PlacementCase{"BoundedByTheScreen", {2000, 500}, {0, 0, 800, 600}, {0, 67, 800, 500}},
        // A screen that does not start at 0 (a panel on the left, a second screen).
        PlacementCase{"OffsetScreen", {900, 0}, {1600, 30, 1280, 994}, {1600, 67, 900, 433}},
        // A screen lower than the designed size.
        PlacementCase{"LowScreen", {900, 0}, {0, 0, 1024, 400}, {67, 0, 900, 400}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ov::console
