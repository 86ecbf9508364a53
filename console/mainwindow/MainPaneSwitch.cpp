/*
 * Fills the navigation tree and, when a node is chosen, changes the main pane to the workstation
 * list or to a server page. nodeClick sets the title, icon and active list, looks the node's key
 * up in a table and runs the loader found there, or shows the list when there is none. Loading a
 * page can let events run, so a second switch may begin inside the first. The counter switches_
 * lets the earlier one notice this and stop. loadTree must run before node can find anything.
 */
#include "console/mainwindow/MainPaneSwitch.h"

#include "common/settings/ChangeLang.h"
#include "console/context/ConsoleContext.h"
#include "console/pages/PageView.h"
#include "console/statuslist/StatusListView.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;
using ChangeLang::GetText;

struct TreeNode {
    const char* key;
    std::int16_t number;
    const char* text;
    QStyle::StandardPixmap image;
};

// The first row becomes the root and the others its children, in this order. The keys tie a row to
// its entry in pageNodes.
constexpr TreeNode treeNodes[] = {
    {"main", 801, "DaRade", QStyle::SP_DirHomeIcon},
    {"workstationstatus", 804, "Workstations Status", QStyle::SP_ComputerIcon},
    {"recentbills", 805, "Recent Bills", QStyle::SP_FileDialogDetailedView},
    {"shifts", 256, "Shifts", QStyle::SP_FileDialogListView},
    {"customers", 807, "Customer Accounts", QStyle::SP_DirIcon}};

constexpr int keyRole = Qt::UserRole;

// The nodes that show a server page in the main pane; every other node shows the workstation list.
struct PageNode {
    const char* key;
    std::int32_t activeList;
    void (MainPaneSwitch::*open)();
};

// Value 2 has no row, as it belongs to the workstation list and is set in nodeClick. The loaders
// must stay public to be named here, outside the class.
constexpr PageNode pageNodes[] = {{"recentbills", 1, &MainPaneSwitch::loadRecentBills},
                                  {"shifts", 3, &MainPaneSwitch::loadShiftsPage},
                                  {"customers", 4, &MainPaneSwitch::loadCustomersPage},
                                  {"main", 0, &MainPaneSwitch::showStartUpPage}};

// The hourglass for the length of a handler.
class WaitCursor {
public:
    // Qt stacks override cursors, so each nested switch takes back only its own, also on an early
    // return.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The widgets and activeList are held by reference and must outlive this object. The collapse
// handler captures nothing of it.
MainPaneSwitch::MainPaneSwitch(Parts parts, std::int32_t& activeList, std::function<QByteArray()> authorization,
                               std::function<void()> afterSwitch)
    : parts_(parts), activeList_(activeList), authorization_(std::move(authorization)),
      afterSwitch_(std::move(afterSwitch))
{
    // The tree always stays open.
    QObject::connect(&parts_.tree, &QTreeWidget::itemCollapsed, &parts_.tree,
                     [](QTreeWidgetItem* node) { node->setExpanded(true); });
}

void MainPaneSwitch::loadTree()
{
    QTreeWidget& tree = parts_.tree;
    // This deletes the old nodes, so pointers that node gave out before are no longer valid.
    tree.clear();
    auto* root = new QTreeWidgetItem(&tree);
    const auto describe = [&tree](QTreeWidgetItem* node, const TreeNode& spec) {
        node->setText(0, GetText(spec.number, QString::fromLatin1(spec.text)));
        node->setData(0, keyRole, QString::fromLatin1(spec.key));
        node->setIcon(0, tree.style()->standardIcon(spec.image));
    };
    describe(root, treeNodes[0]);
    for (std::size_t i = 1; i < std::size(treeNodes); ++i)
        describe(new QTreeWidgetItem(root), treeNodes[i]);
    root->setExpanded(true);
}

// Gives the first node with exactly this key, searching from the root down, or null.
QTreeWidgetItem* MainPaneSwitch::node(const QString& key) const
{
    QTreeWidgetItemIterator it(&parts_.tree);
    for (; *it; ++it) {
        if ((*it)->data(0, keyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

void MainPaneSwitch::nodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    WaitCursor hourglass;
    parts_.title.setText(node->text(0));
    // The title sizes itself to its text, as the layout placed it at the last one's size.
    parts_.title.resize(parts_.title.sizeHint());
    parts_.icon.setPixmap(node->icon(0).pixmap(16, 16));
    const QString key = node->data(0, keyRole).toString();
    const auto* page = std::find_if(std::begin(pageNodes), std::end(pageNodes),
                                    [&key](const PageNode& candidate) { return key == QLatin1String(candidate.key); });
    // If this switch is number 5 and a click during its loading begins number 6, the counter reads
    // 6 when the loader returns. This switch then leaves at once, so that it does not put its own
    // node's selection over that of number 6.
    const quint64 switching = ++switches_;
    if (page != std::end(pageNodes)) {
        // Set before the page opens, so a switch begun during loading writes its value later and
        // keeps it.
        activeList_ = page->activeList;
        (this->*page->open)();
        // A switch made while this one let events run is the later one: it stands.
        if (switches_ != switching)
            return;
        showPage();
    } else {
        activeList_ = 2;
        parts_.page.hide();
        parts_.list.show();
        parts_.list.setFocus();
    }
    // The node may come from a call with node's result rather than from a click, so the selection
    // is set here.
    parts_.tree.setCurrentItem(node);
    node->setSelected(true);
    // Called without a check, so the constructor must be given a function that is not empty.
    afterSwitch_();
}

void MainPaneSwitch::showPage()
{
    parts_.list.hide();
    parts_.page.show();
}

void MainPaneSwitch::openPage(const QString& path, bool authorized)
{
    parts_.page.clearBody();
    // The header is asked for at each opening, so it is the operator's of that moment; a page
    // opened without authorization gets an empty one.
    parts_.page.open(PageAddress(consoleContext().pageSite(), path), {false, authorized ? authorization_() : QByteArray()});
}

void MainPaneSwitch::showStartUpPage()
{
    openPage(u"/OVM/startpage.asp"_s, false);
}

void MainPaneSwitch::loadRecentBills()
{
    openPage(u"/OVM/OvRecentBills.asp"_s, true);
}

void MainPaneSwitch::loadShiftsPage()
{
    openPage(u"/OVM/OVShifts.asp"_s, true);
}

void MainPaneSwitch::loadCustomersPage()
{
    parts_.page.clearBody();
    const quint64 switching = switches_;
    // Handles pending events, such as painting the blanked pane, before the next page is asked
    // for. A click handled here may begin another switch, whose page must not be replaced by this
    // one.
    QCoreApplication::processEvents();
    if (switches_ != switching)
        return;
    parts_.page.open(PageAddress(consoleContext().pageSite(), u"/OVM/OVCustomers.asp"_s), {false, authorization_()});
    // A switch begun here is caught by the check in nodeClick after this returns.
    QCoreApplication::processEvents();
}

// Does not blank the pane or run events as loadCustomersPage does, and leaves switches_ alone, so
// a switch under way does not take it for a later one.
void MainPaneSwitch::showCustomerAccounts()
{
    parts_.page.open(PageAddress(consoleContext().pageSite(), u"/OVM/OVCustomers.asp"_s), {false, authorization_()});
}

} // namespace ov::console
