/*
 * Fills the navigation tree, switches the main pane between server pages and the workstation list,
 * and applies shift, order and list updates to the window. A click on a node reaches NodeClick,
 * which records the choice in ActiveList, starts the page if there is one and shows the right
 * widget. RefreshBills later uses ActiveList to decide whether the main pane needs reloading. List
 * columns are rebuilt from the status field settings, and rows from an XML document.
 */
#include "console/shell/frmMain.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "common/settings/RegistryModule.h"
#include "console/shell/ConsoleGlobals.h"
#include "console/shell/MainModule.h"
#include "console/shell/OperatorAuthorization.h"
#include "console/shell/StatusListView.h"

#include <QApplication>
#include <QStyle>

#include <pugixml.hpp>

namespace ov::console {
namespace {

using ChangeLang::GetText;

// The key identifies the node in code, while number and text only produce its caption.
struct TreeNode {
    const char* key;
    std::int16_t number;
    const char* text;
    QStyle::StandardPixmap image;
};

// The first entry becomes the root and the rest its children, in this order. NodeClick compares
// these keys, so a renamed or added page key needs a matching branch there; otherwise the click
// shows the workstation list.
constexpr TreeNode treeNodes[] = {
    {"main", 801, "DaRade", QStyle::SP_DirHomeIcon},
    {"workstationstatus", 804, "Workstations Status", QStyle::SP_ComputerIcon},
    {"recentbills", 805, "Recent Bills", QStyle::SP_FileDialogDetailedView},
    {"shifts", 256, "Shifts", QStyle::SP_FileDialogListView},
    {"customers", 807, "Customer Accounts", QStyle::SP_DirIcon}};

// Captions pass through GetText, so nodes are recognised by the key under this role instead.
constexpr int keyRole = Qt::UserRole;

// The hourglass for the length of a handler.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt keeps override cursors on a stack, so each set needs one restore. Doing it in the
    // destructor covers every way out of the handler.
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The id names the field setting that gives position and width, and the key names the column in
// the list. Alignment 0 is left and 1 is right, as alignmentOf in the list view reads them.
struct StatusColumn {
    const char* id;
    const char* key;
    std::int16_t number;
    int alignment;
};

// The list's columns after the name, each placed at its field's Position; the
// caption's default text is the key.
constexpr StatusColumn statusColumns[] = {
    {"displaystatefield", "State", 4417, 0},
    {"displaybillidfield", "BillID", 2515, 0},
    {"displaycustomerfield", "Customer", 2091, 0},
    {"displaylogontimefield", "LogonTime", 208, 0},
    {"displayelapsedtimefield", "ElapsedTime", 810, 0},
    {"displaypricelistfield", "PriceList", 2301, 0},
    {"displayamountfield", "Amount", 211, 1},
    {"displaypaymentfield", "Payment", 2518, 1},
    {"displaycreditfield", "Credit", 2080, 1},
    {"displayactiveappfield", "ActiveApp", 4416, 0},
    {"displayremainingtimefield", "RemainingTime", 406, 1},
    {"displayremainingamountfield", "RemainingAmount", 405, 1},
    {"displayawardedpointsfield", "AwardedPoints", 2127, 1}};

} // namespace

void frmMain::LoadTreeView()
{
    // Deletes the old nodes, so pointers from treeNode are no longer valid after this.
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_);
    const auto describe = [this](QTreeWidgetItem* node, const TreeNode& spec) {
        node->setText(0, GetText(spec.number, QString::fromLatin1(spec.text)));
        node->setData(0, keyRole, QString::fromLatin1(spec.key));
        node->setIcon(0, style()->standardIcon(spec.image));
    };
    describe(root, treeNodes[0]);
    for (std::size_t i = 1; i < std::size(treeNodes); ++i)
        describe(new QTreeWidgetItem(root), treeNodes[i]);
    root->setExpanded(true);
}

QTreeWidgetItem* frmMain::treeNode(const QString& key) const
{
    // The iterator visits the root as well as its children, so "main" is found too.
    QTreeWidgetItemIterator it(tree_);
    for (; *it; ++it) {
        if ((*it)->data(0, keyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

// The tree always stays open.
void frmMain::Collapse(QTreeWidgetItem* node)
{
    // Expanding again does not raise itemCollapsed, so this cannot loop.
    node->setExpanded(true);
}

void frmMain::NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    WaitCursor hourglass;
    lblMain_->setText(node->text(0));
    pcIcon_->setPixmap(node->icon(0).pixmap(16, 16));
    const QString key = node->data(0, keyRole).toString();
    const auto showPage = [this] {
        list_->hide();
        ovBrowser_->show();
    };
    if (key == QLatin1String("recentbills")) {
        // ActiveList is set before the page is loaded in each branch. LoadCustomersPage handles
        // pending events partway, and code run from those must already see the new value.
        ActiveList = 1;
        LoadRecentBills();
        showPage();
    } else if (key == QLatin1String("shifts")) {
        ActiveList = 3;
        LoadShiftsPage();
        showPage();
    } else if (key == QLatin1String("customers")) {
        ActiveList = 4;
        LoadCustomersPage();
        showPage();
    } else if (key == QLatin1String("main")) {
        ActiveList = 0;
        ShowStartUpPage();
        showPage();
    } else {
        // Reached for workstationstatus and also for a key that has no branch of its own.
        ActiveList = 2;
        ovBrowser_->hide();
        list_->show();
        // The list must be visible before it can take the focus, and gaining it raises
        // focusGained.
        list_->setFocus();
    }
    // Marks the node when the call came from code and not from a click. It does not raise
    // itemClicked, so NodeClick is not entered again.
    tree_->setCurrentItem(node);
    node->setSelected(true);
    UpdateWorkstationMenus();
}

QString frmMain::AuthString() const
{
    // Plain joined text: "desk" and "pw" give "desk:pw", and with nobody logged in the result is
    // ":".
    return LoginEmployee + QLatin1Char(':') + LoginPassword;
}

// The operator's header, built anew for every request that carries it.
QByteArray frmMain::authorizationHeader() const
{
    return operatorAuthorization(LoginEmployee, LoginPassword);
}

// The page shown goes blank first, so nothing of it stays while the next one loads.
void frmMain::openMainPage(const QString& path, bool authorized)
{
    ovBrowser_->clearBody();
    ovBrowser_->open(PageAddress(consolePageSite(), path), {false, authorized ? authorizationHeader() : QByteArray()});
}

void frmMain::ShowStartUpPage()
{
    openMainPage(QStringLiteral("/OVM/startpage.asp"), false);
}

void frmMain::LoadRecentBills()
{
    openMainPage(QStringLiteral("/OVM/OvRecentBills.asp"), true);
}

void frmMain::LoadShiftsPage()
{
    openMainPage(QStringLiteral("/OVM/OVShifts.asp"), true);
}

void frmMain::LoadCustomersPage()
{
    ovBrowser_->clearBody();
    // Lets the blank page be painted before the next one is opened. Other waiting events, such as
    // clicks and timers, are handled here too, so window state may have changed when this returns.
    QCoreApplication::processEvents();
    ovBrowser_->open(PageAddress(consolePageSite(), QStringLiteral("/OVM/OVCustomers.asp")), {false, authorizationHeader()});
    QCoreApplication::processEvents();
}

void frmMain::LoadOpenBills()
{
    // Unlike the main pane, this one is not blanked first.
    wbOpenBills_->open(PageAddress(consolePageSite(), QStringLiteral("/OVM/OpenBills.asp")), {false, authorizationHeader()});
}

void frmMain::RefreshBills()
{
    // isVisible() is also false while the window itself is hidden, so no bills are fetched for a
    // pane nobody can see. The two checks are independent, and both pages may be reloaded.
    if (openBillsPane_->isVisible())
        LoadOpenBills();
    if (ActiveList == 1)
        LoadRecentBills();
}

// Reads the shift from the hub, whatever the flag says.
void frmMain::UpdateShift(bool)
{
    if (!gServerWorkstations)
        return;
    // The condition tests whether the answer converts to a boolean, not whether it is true. A
    // readable false is stored, while an unreadable answer leaves the previous state.
    if (const auto active = toBoolean(gServerWorkstations->get(QStringLiteral("isActiveShift")).value()))
        gShiftActive = *active;
    gServerWorkstations->get(QStringLiteral("ActiveShift"));
    const DispatchResult name = gServerWorkstations->get(QStringLiteral("shiftName"));
    // Comes after gShiftActive is set, because UpdateShiftName chooses its text by it. If the name
    // cannot be read, the panel keeps its old text.
    if (name.ok())
        UpdateShiftName(textOf(name.value()));
}

void frmMain::UpdateShiftName(const QString& name)
{
    // An active shift named "morning" shows as "Active Shift: MORNING" with the default texts.
    // Without an active shift the name is ignored.
    statusPanel(1)->setText(gShiftActive ? GetText(4373, QStringLiteral("Active Shift")) + QStringLiteral(": ") + name.toUpper()
                                         : GetText(216, QStringLiteral("No Active Shift")));
}

void frmMain::UpdateOrders(std::int32_t NoOrders)
{
    QAction* orders = toolButton(QStringLiteral("Orders"));
    if (NoOrders <= 0) {
        statusPanel(3)->hide();
        statusPanel(4)->hide();
        orders->setVisible(false);
        // Left running, the timer would make panel 3 appear again at its next timeout.
        orderTimer_.stop();
        return;
    }
    // Sounds on each call with a positive count, even if the count has not changed. The number
    // itself is not displayed.
    QApplication::beep();
    statusPanel(3)->show();
    statusPanel(4)->show();
    orders->setVisible(true);
    orderTimer_.start();
}

// The name column, then for each index 2 to 14 the columns whose Position it is.
void frmMain::LoadListView()
{
    // Rows go before columns, since their cells would not follow the new column order.
    list_->clear();
    list_->clearColumns();
    const StatusFieldSetting& name = *gStatusFieldSettings.find(QStringLiteral("displayworkstationfield"));
    // A name column that is switched off gets width 0 but stays in place, because column 0 carries
    // the row keys and the other positions count from it.
    list_->addColumn(1, QStringLiteral("Name"), GetText(2041, QStringLiteral("Workstation")),
                     name.Display ? px(static_cast<int>(name.Width)) : 0, 0);
    // Positions decide the order: with BillID at 2 and State at 3, the list reads Name, BillID,
    // State. Fields sharing a position are taken in table order, and one outside 2 to 14 is left
    // out. Going upwards suits addColumn, which refuses an index that would leave a gap.
    for (int index = 2; index <= 14; ++index) {
        for (const StatusColumn& column : statusColumns) {
            StatusFieldSetting& setting = *gStatusFieldSettings.find(QString::fromLatin1(column.id));
            if (setting.Position != index)
                continue;
            QString key = QString::fromLatin1(column.key);
            MainModule::AddStatusColumn(setting, key, column.number, setting.Width, column.alignment);
        }
    }
}

void frmMain::RefreshListView(const QString& document)
{
    // Clearing comes before parsing, so a document that cannot be parsed leaves the list empty.
    list_->clear();
    pugi::xml_document xml;
    const QByteArray utf8 = document.toUtf8();
    if (!xml.load_buffer(utf8.constData(), static_cast<std::size_t>(utf8.size())))
        return;
    // Matches Workstation elements at any depth. rowFor reuses an existing row, so a repeated name
    // gives one row, and elements without a Name share a single row with an empty key.
    for (const pugi::xpath_node& station : xml.select_nodes("//Workstation"))
        list_->rowFor(QString::fromUtf8(station.node().child("Name").text().get()));
}

// The row updates, the list layout and the command states follow with the status view.
void frmMain::UpdateTime(const QString&) {}
void frmMain::UpdateState(const QString&)
{
    // The document is not read; only the command states are evaluated again.
    UpdateWorkstationMenus();
}
void frmMain::UpdateApp(const QString&, const QString&) {}
void frmMain::UpdateWsOrders(const QString&, std::int32_t) {}
void frmMain::RestoreListLayout() {}
void frmMain::RestoreToolbar()
{
    // Starting a timer that is already running restarts it, so calls in quick succession lead to
    // one timeout.
    toolBarTimer_.start();
}

void frmMain::SaveListLayout()
{
    // The mode is stored as its decimal text, such as "3" for the report view.
    RegistryModule::SaveRegSetting(QStringLiteral("wsView"), QStringLiteral("LastView"), QString::number(list_->viewMode()));
}

} // namespace ov::console
