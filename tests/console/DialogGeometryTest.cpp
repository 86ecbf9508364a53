/*
 * Checks the conversion from twips to pixels, and the sizes of a dialog's outer window and of the
 * browser inside it, in both directions.
 */
#include "console/dialogs/DialogGeometry.h"

#include <gtest/gtest.h>

using namespace ov::console;

TEST(DialogGeometry, TwipsAtTheLogicalResolution)
{
    EXPECT_EQ(twipsToPixels(4500, 96), 300);
    // With 1440 twips to the inch, 2000 * 96 / 1440 is 133.33, which comes out as 133.
    EXPECT_EQ(twipsToPixels(2000, 96), 133);
    EXPECT_EQ(twipsToPixels(4500, 144), 450);
}

TEST(DialogGeometry, BrowserLeavesTheMarginsAndNeverGoesBelowNothing)
{
    struct Case {
        QSize outer;
        QSize browser;
    };
    // At 96 dots per inch the margins are 380 twips (25 px) and 80 twips (5 px).
    for (const Case& c : {Case{{300, 153}, {295, 128}}, Case{{300, 133}, {295, 108}}, Case{{4, 20}, {0, 0}}})
        EXPECT_EQ(browserSize(c.outer, 96), c.browser) << c.outer.width() << "x" << c.outer.height();
    EXPECT_EQ(clientSizeForOuter(4500, 2000, 96), QSize(295, 108));
    EXPECT_EQ(outerSizeForClient({295, 108}, 96), QSize(300, 133));
}
