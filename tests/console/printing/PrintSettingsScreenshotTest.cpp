// Both settings windows as the screen shows them: under their own X server.
#include "console/printing/frmReceipt.h"
#include "tests/support/DarkPixels.h"
#include "console/printing/frmReceiptPrepaidCard.h"
#include "tests/console/printing/PrintingFixture.h"

#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

namespace ov::console::test {
namespace {

// Grabs with no more dark pixels than this count as a window whose controls are not drawn yet.
constexpr int MinimumDarkPixels = 500;

using ov::test::darkPixels;

class PrintSettingsScreenshot : public PrintingFixture {};

TEST_F(PrintSettingsScreenshot, BothWindowsShowTheirControls)
{
    // Each entry pairs the call that shows a window with the accessor that returns that same
    // loaded window.
    const struct {
        void (*show)();
        PrintSettingsWindow& (*window)();
        const char* file;
        const char* title;
    } windows[] = {
        {&PrintSettingsWindows::showReceipt, [] () -> PrintSettingsWindow& { return PrintSettingsWindows::receipt(); },
         "/receipt-settings.png", "Receipt Settings"},
        {&PrintSettingsWindows::showPrepaidCard,
         [] () -> PrintSettingsWindow& { return PrintSettingsWindows::prepaidCard(); }, "/ticket-settings.png",
         "Ticket Settings"},
    };
    // QImage::save does not create directories, so the folder has to be there first.
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    for (const auto& w : windows) {
        SCOPED_TRACE(w.title);
        w.show();
        PrintSettingsWindow& window = w.window();
        // Visibility is asked first because a widget may have no window handle before it is shown.
        ASSERT_TRUE(ov::test::waitFor([&] { return window.isVisible() && window.windowHandle()->isExposed(); }, 5000));
        QImage shot;
        // Painting can lag behind the exposure, so the grab is repeated until enough is drawn. The
        // result is not checked here: on a timeout the last picture is still saved, and the pixel
        // count below reports the failure.
        ov::test::waitFor([&] {
            shot = window.screen()->grabWindow(window.winId()).toImage();
            return darkPixels(shot) > MinimumDarkPixels;
        }, 5000);
        EXPECT_TRUE(shot.save(QStringLiteral(OV_TEST_ARTIFACTS) + QString::fromLatin1(w.file)));
        EXPECT_EQ(window.windowTitle(), QString::fromLatin1(w.title));
        EXPECT_GT(darkPixels(shot), MinimumDarkPixels) << "the controls are drawn, not an empty window";
        // Every control lies inside the window.
        for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(window.rect().contains(child->geometry())) << child->objectName();
    }
}

} // namespace
} // namespace ov::console::test
