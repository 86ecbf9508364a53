/*
 * Takes the main window from its load to the end of the process. Load sets up captions, geometry,
 * list and tree from the stored settings; the first Show event places the window again, now that
 * its frame is known, and the first activation restores the bars and opens the start page. Closing
 * goes through Unload, which stores the settings and ends the process. The twips members and bar
 * positions carry the placement between these stages, so their order matters.
 */
#include "console/mainwindow/frmMain.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "common/settings/RegistryModule.h"
#include "console/about/frmSplash.h"
#include "console/app/ConsoleEnd.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/app/MainModule.h"
#include "console/hub/ConnectionClient.h"
#include "console/mainwindow/WindowSettingValues.h"
#include "console/mainwindow/frmMainCaptions.h"
#include "console/statuslist/StatusListView.h"

#include <QCloseEvent>
#include <QMenu>

namespace ov::console {
namespace {

using ChangeLang::GetText;
using RegistryModule::GetRegSetting;
using RegistryModule::SaveRegSetting;

const QString settingsSection = QStringLiteral("Settings");

constexpr int minimumWidthTwips = 3000;
constexpr int minimumHeightTwips = 2000;

QString setting(const QString& name, const QString& fallback)
{
    return GetRegSetting(settingsSection, name, fallback);
}

} // namespace

void frmMain::ChangeLang()
{
    applyCaptions(*this, &GetText);
    ChangeLang::ApplyLanguage(this);
}

// The load's steps, each on its own: a value that does not convert skips its step.
void frmMain::Load()
{
    // The order counts: loadGeometry sets placementStored_ and the twips members, and LoadTreeView
    // comes before fitFirstStart, which measures the tree's labels to find the column's width.
    loaded_ = true;
    ChangeLang();
    loadPanes();
    ValidDragDropBill = false;
    ValidDragDropCard = false;
    // Arms FirstActivate, which returns at once while this is false.
    FirstActivation = true;
    ShowWorkstationMenu = false;
    loadGeometry();
    loadPaneFlags();
    ActiveList = 2;
    loadViewMode();
    sort_ = {QStringLiteral("0"), QStringLiteral("0")};
    MainModule::LoadStatusFieldSettings();
    LoadListView();
    disableWorkstationCommands();
    LoadTreeView();
    if (QTreeWidgetItem* selected = tree_->currentItem())
        selected->setSelected(true);
    // May widen splitterLeft_, which FirstActivate later uses as the fallback for a missing
    // PaneHorizontal.
    if (!placementStored_)
        fitFirstStart();
    ResetWorkstationMenus();
    ConsoleWindows::splash().unload();
}

void frmMain::loadPanes()
{
    ovBrowser_->reset();
    wbOpenBills_->showWaitPage();
    wbNewCard_->showWaitPage();
}

void frmMain::loadGeometry()
{
    const std::array<std::pair<const char*, int*>, 4> values = {{{"MainLeft", &leftTwips_},
                                                                  {"MainTop", &topTwips_},
                                                                  {"MainWidth", &widthTwips_},
                                                                  {"MainHeight", &heightTwips_}}};
    const std::array<const char*, 4> defaults = {"1000", "1000", "6500", "6500"};
    // The defaults are in place before the loop, so a stored text that does not convert leaves its
    // member at the default.
    leftTwips_ = 1000;
    topTwips_ = 1000;
    widthTwips_ = 6500;
    heightTwips_ = 6500;
    placementStored_ = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QString name = QString::fromLatin1(values[i].first);
        // One stored value of the four is enough to count as a placement. With just MainWidth
        // stored as 9000, the window gets 1000, 1000, 9000 and 6500, and Load skips fitFirstStart.
        placementStored_ = placementStored_ || !setting(name, QString()).isEmpty();
        if (const auto twips = storedTwips(setting(name, QString::fromLatin1(defaults[i]))))
            *values[i].second = *twips;
    }
    placeWindow();
}

void frmMain::placeWindow()
{
    setMinimumSize(px(minimumWidthTwips), px(minimumHeightTwips));
    // The twips sizes are outer ones while resize sets the size inside the frame, so the frame is
    // taken off. Before the window shows there may be no frame to measure, which is why the Show
    // event calls this again.
    const QSize frame = frameGeometry().size() - geometry().size();
    // The minimum applies to the outer size, before the frame comes off: a stored width of 2500
    // twips counts as 3000.
    resize(std::max(px(widthTwips_), px(minimumWidthTwips)) - frame.width(),
           std::max(px(heightTwips_), px(minimumHeightTwips)) - frame.height());
    move(px(leftTwips_), px(topTwips_));
    placedAt_ = pos();
    placedSize_ = size();
}

void frmMain::loadPaneFlags()
{
    // Both panes show until a setting says otherwise. The menu marks and the panes are set from
    // the same flags, because the toggle methods later read the marks.
    NewCardVisible = storedFlag(setting(QStringLiteral("NewCardVisible"), QStringLiteral("True")));
    OpenBillsVisible = storedFlag(setting(QStringLiteral("OpenBillsVisible"), QStringLiteral("True")));
    viewNewCard_->setChecked(NewCardVisible);
    viewOpenBills_->setChecked(OpenBillsVisible);
    openBillsPane_->setVisible(OpenBillsVisible);
    newCardPane_->setVisible(NewCardVisible);
}

void frmMain::loadViewMode()
{
    const auto mode = toInteger(Variant(GetRegSetting(QStringLiteral("wsView"), QStringLiteral("LastView"), QStringLiteral("3"))));
    // The stored mode is an index into viewModes_, 0 to 3. A text that is no number, or one
    // outside that range, leaves the list and the check marks as they are.
    if (!mode || *mode < 0 || *mode > 3)
        return;
    list_->setViewMode(*mode);
    for (std::size_t i = 0; i < viewModes_.size(); ++i)
        viewModes_[i]->setChecked(static_cast<int>(i) == *mode);
}

void frmMain::disableWorkstationCommands()
{
    // menuItem's result is used without a test, so each name here must match one in the menu
    // table.
    for (const char* name : {"mnuWorkstationLogon", "mnuWorkstationLogonVisitor"})
        menuItem(QString::fromLatin1(name))->setEnabled(false);
    toolButton(QStringLiteral("Logon User"))->setEnabled(false);
    toolButton(QStringLiteral("LogonVisitor"))->setEnabled(false);
    for (const char* name : {"mnuWorkstationLogoff", "mnuWorkstationDisable", "mnuWorkstationEnable",
                             "mnuWorkstationSendMessage", "mnuWorkstationService", "mnuWorkstationEditBill",
                             "mnuWorkstationRestart", "mnuWorkstationShutdown", "mnuWorkstationEnableCtrlAltDel",
                             "mnuWorkstationDisableCtrlAltDel"})
        menuItem(QString::fromLatin1(name))->setEnabled(false);
}

bool frmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate)
        FirstActivate();
    // The frame is known once the window shows: the stored size is the outer one.
    if (event->type() == QEvent::Show && !placedWithFrame_) {
        // Set before placing, so a later hide and show keeps the window where the operator moved
        // it.
        placedWithFrame_ = true;
        placeWindow();
    }
    return handled;
}

// Runs once per process: the side panes' pages, the orders count and the start page.
void frmMain::FirstActivate()
{
    if (!FirstActivation)
        return;
    RestoreListLayout();
    // The present position is the fallback, and a value that does not convert changes nothing. All
    // three bars are read before the single SizeControls call, which overwrites the members with
    // the computed positions.
    if (const auto x = storedTwips(setting(QStringLiteral("PaneHorizontal"), QString::number(splitterLeft_))))
        splitterLeft_ = *x;
    if (const auto y2 = storedTwips(setting(QStringLiteral("PaneVertical2"), QString::number(splitter2Top_))))
        splitter2Top_ = *y2;
    if (const auto y3 = storedTwips(setting(QStringLiteral("PaneVertical3"), QString::number(splitter3Top_))))
        splitter3Top_ = *y3;
    SizeControls(splitterLeft_, splitter2Top_, splitter3Top_);
    wbOpenBills_->setAcceptDrops(false);
    if (const std::int32_t count = ConnectionClient(consoleContext().serverConnection).OrdersNumber(); count != 0)
        UpdateOrders(count);
    FirstActivation = false;
    LoadOpenBills();
    showNewTicket();
    if (QTreeWidgetItem* main = treeNode(QStringLiteral("main"))) {
        tree_->setCurrentItem(main);
        // Called directly after making the node current, so that the start page opens as it would
        // on a click.
        NodeClick(main);
    }
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    resizeHandling();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Qt must not close the window by itself; Unload ends the process once the settings are
    // stored.
    event->ignore();
    Unload();
}

void frmMain::Unload()
{
    // A minimized window stores no placement, bars or pane flags, so the earlier values stay. The
    // pane flags are not lost, since the toggles store them at each change; the list's layout is
    // saved in either case.
    if (!isMinimized())
        storeSettings();
    SaveListLayout();
    ConsoleWindows::unloadOthers();
    ConsoleEnd::endProcess(0);
}

void frmMain::storeSettings()
{
    // Once these are stored, the next start finds a placement and no longer fits the window to its
    // content.
    SaveRegSetting(settingsSection, QStringLiteral("MainLeft"), twipsText(leftTwips()));
    SaveRegSetting(settingsSection, QStringLiteral("MainTop"), twipsText(topTwips()));
    SaveRegSetting(settingsSection, QStringLiteral("MainWidth"), twipsText(widthTwips()));
    SaveRegSetting(settingsSection, QStringLiteral("MainHeight"), twipsText(heightTwips()));
    SaveRegSetting(settingsSection, QStringLiteral("PaneHorizontal"), twipsText(splitterLeft_));
    SaveRegSetting(settingsSection, QStringLiteral("PaneVertical2"), twipsText(splitter2Top_));
    SaveRegSetting(settingsSection, QStringLiteral("PaneVertical3"), twipsText(splitter3Top_));
    SaveRegSetting(settingsSection, QStringLiteral("NewCardVisible"), flagText(NewCardVisible));
    SaveRegSetting(settingsSection, QStringLiteral("OpenBillsVisible"), flagText(OpenBillsVisible));
}

} // namespace ov::console
