// The desk dialogs and the message box belong to the main window: they stay
// above it and centre on it rather than on the screen.
#include "MainWindowTestSupport.h"

#include "console/dialogs/frmEditBill.h"
#include "console/dialogs/frmMessageBox.h"
#include "console/dialogs/frmOpenApps.h"
#include "console/dialogs/frmOrderedServices.h"
#include "console/dialogs/frmSendHtmlMessage.h"
#include "console/dialogs/frmServices.h"
#include "console/dialogs/frmWsStatusOptions.h"

#include <QTimer>

namespace ov::test {
namespace {

using namespace console;
using namespace Qt::StringLiterals;

TEST_F(MainWindowTest, DeskDialogsAreOwnedByTheMainWindow)
{
    frmMain& main = shownMain();
    const std::pair<const char*, PageDialog*> dialogs[] = {
        {"frmServices", &ConsoleWindows::services()},
        {"frmSendHtmlMessage", &ConsoleWindows::sendHtmlMessage()},
        {"frmEditBill", &ConsoleWindows::editBill()},
        {"frmOrderedServices", &ConsoleWindows::orderedServices()},
        {"frmWsStatusOptions", &ConsoleWindows::wsStatusOptions()},
        {"frmOpenApps", &ConsoleWindows::openApps()},
    };
    for (const auto& [name, dialog] : dialogs) {
        EXPECT_EQ(dialog->window()->parentWidget(), &main) << name;
        // Owned, yet a window of its own.
        EXPECT_TRUE(dialog->window()->isWindow()) << name;
    }
}

// Made with the start-up dialog, before the main window, the message box is
// owned by the main window once that shows, and centres on it.
TEST_F(MainWindowTest, TheMessageBoxTakesTheMainWindowAsOwnerOnceItShows)
{
    frmMessageBox& box = ConsoleWindows::messageBox();
    EXPECT_EQ(box.window()->parentWidget(), nullptr);
    frmMain& main = shownMain();
    // Far from the screen's centre, so that centring on the screen would show.
    main.setGeometry(0, 0, 420, 320);
    std::optional<QPoint> offset;
    QWidget* ownerWhileShown = nullptr;
    QTimer::singleShot(500, [&] {
        ownerWhileShown = box.window()->parentWidget();
        offset = box.window()->frameGeometry().center() - main.frameGeometry().center();
        box.window()->close();
    });
    box.ShowForm(u"ShowMessage"_s, u"Are you sure?"_s, u"1025"_s, QString(), 2);
    EXPECT_EQ(ownerWhileShown, &main);
    ASSERT_TRUE(offset.has_value());
    // Within the rounding of the two frames' centres.
    EXPECT_LE(offset->manhattanLength(), 4) << offset->x() << ',' << offset->y();
    EXPECT_FALSE(box.OVActionApproved);
}

} // namespace
} // namespace ov::test
