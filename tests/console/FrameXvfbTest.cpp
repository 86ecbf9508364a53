// The main window's frame under a real X server, driven by the pointer as the
// operator drives it; screenshots kept as artifacts.
#include "MainWindowTestSupport.h"

#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

// Runs the tool and waits for it to end. A tool that can't be started gives a negative code, so it
// counts as failed just like a non-zero exit.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QImage grab(QWidget& window)
{
    // The event loop must run first so that pending paints reach the screen; the grab reads what
    // the screen shows, not what the widget would draw.
    runFor(300);
    return window.screen()->grabWindow(window.winId()).toImage();
}

bool keep(const QImage& shot, const QString& name)
{
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    return !shot.isNull() && shot.save(QStringLiteral(OV_TEST_ARTIFACTS "/") + name);
}

class FrameUnderX : public MainWindowTest {
protected:
    frmMain& readyMain()
    {
        // The waits use EXPECT because ASSERT can't return from a function with a result. A wait
        // that times out is recorded as a failure and the case still goes on.
        frmMain& main = shownMain();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        EXPECT_TRUE(waitFor([&] { return !main.firstActivationPending(); }, 5000));
        return main;
    }
};

TEST_F(FrameUnderX, TheVerticalBarDraggedToTheFarLeftLandsAt1000Twips)
{
    frmMain& main = readyMain();
    // A first start: the tree's column is at least as wide as designed.
    ASSERT_GE(main.splitterLeft(), 2520.0f);
    EXPECT_TRUE(keep(grab(main), QStringLiteral("frame-splitter-before.png")));
    // The bar answers in the gap between the left column and the main pane.
    QWidget* bar = main.splitterBar(1);
    // One pixel inside the bar and halfway down it, in screen coordinates, which is what mousemove
    // takes.
    const QPoint grip = bar->mapToGlobal(QPoint(1, bar->height() / 2));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())}));
    runFor(100);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // The indicator shows that the press has arrived; only then does the pointer move on.
    EXPECT_TRUE(waitFor([&] { return main.dragIndicator(1)->isVisible(); }, 3000));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QString::number(grip.y())}));
    runFor(200);
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return main.splitterLeft() == 1000.0f; }, 3000)) << main.splitterLeft();
    EXPECT_FALSE(main.dragIndicator(1)->isVisible());
    EXPECT_TRUE(keep(grab(main), QStringLiteral("frame-splitter-after.png")));
}

TEST_F(FrameUnderX, AWindowSizedBelow3000By2000TwipsSnapsBack)
{
    frmMain& main = readyMain();
    const double dpi = main.logicalDpiX();
    // A twip is 1/1440 inch: at 96 dpi the limits are 200 and 133 pixels, the second cut down from
    // 133.3.
    const int least[] = {static_cast<int>(3000 * dpi / 1440), static_cast<int>(2000 * dpi / 1440)};
    ASSERT_TRUE(xdotool({QStringLiteral("windowsize"), QString::number(main.winId()), QStringLiteral("40"), QStringLiteral("40")}));
    // Without this pause the wait below could pass at once on the old, larger size, before the
    // resize has arrived.
    runFor(500);
    EXPECT_TRUE(waitFor([&] { return main.frameGeometry().width() >= least[0] && main.frameGeometry().height() >= least[1]; }, 3000))
        << main.frameGeometry().width() << " x " << main.frameGeometry().height();
}

TEST_F(FrameUnderX, ToolbarAndStatusBarShownAndHidden)
{
    frmMain& main = readyMain();
    const QImage shown = grab(main);
    EXPECT_TRUE(keep(shown, QStringLiteral("frame-bars-shown.png")));
    main.menuItem(QStringLiteral("mnuViewToolbar"))->trigger();
    main.menuItem(QStringLiteral("mnuViewStatusBar"))->trigger();
    ASSERT_TRUE(main.tbToolBar()->isHidden() && main.statusBar()->isHidden());
    const QImage hidden = grab(main);
    EXPECT_TRUE(keep(hidden, QStringLiteral("frame-bars-hidden.png")));
    EXPECT_NE(shown, hidden);
    main.menuItem(QStringLiteral("mnuViewToolbar"))->trigger();
    main.menuItem(QStringLiteral("mnuViewStatusBar"))->trigger();
    // Only the sizes are compared: switching both bars off and on must leave the window as large
    // as it was.
    EXPECT_EQ(grab(main).size(), shown.size());
}

} // namespace
