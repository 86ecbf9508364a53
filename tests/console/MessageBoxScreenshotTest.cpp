#include "DialogTestSupport.h"
#include "tests/support/DarkPixels.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

using namespace ov::console;
using namespace ov::test;

namespace {

constexpr int minimumDarkPixels = 50;

using ov::test::darkPixels;

// Needs a real window: runs under its own X server.
TEST(MessageBoxScreenshot, ConfirmationShowsItsPageInTheBox)
{
    useWebApplication();
    FixturePageServer server;
    frmMessageBox box;
    box.setSite({server.host(), server.port()});
    QImage shot;
    const auto reaction = onEveryPage(box.browser(), [&](const QString&) {
        // The page is drawn a few frames after its load.
        waitFor([&] {
            shot = box.window()->screen()->grabWindow(box.window()->winId()).toImage();
            return darkPixels(shot) > minimumDarkPixels;
        }, 8000);
        clickIn(box.browser(), "cmdOK");
    });
    Watchdog watchdog(&box);
    box.ShowForm("ShowMessage", "Are you sure?", "1025", "", 2);
    QObject::disconnect(reaction);

    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    EXPECT_TRUE(shot.save(QStringLiteral(OV_TEST_ARTIFACTS "/message-box.png")));
    EXPECT_EQ(shot.size(), box.window()->size() * box.window()->devicePixelRatio());
    EXPECT_EQ(box.window()->windowTitle(), "DE Vidovur");
    // The page's text and buttons are drawn, not an empty window.
    EXPECT_GT(darkPixels(shot), minimumDarkPixels);
    EXPECT_TRUE(box.OVActionApproved);
}

} // namespace
