#include "console/mainwindow/frmMain.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "common/settings/RegistryModule.h"
#include "console/app/ConsoleGlobals.h"
#include "console/app/MainModule.h"
#include "console/pages/OperatorAuthorization.h"
#include "console/statuslist/StatusListView.h"

#include <QApplication>
#include <QStyle>

#include <pugixml.hpp>

namespace ov::console {
namespace {

using ChangeLang::GetText;

struct TreeNode {
    const char* key;
    std::int16_t number;
    const char* text;
    QStyle::StandardPixmap image;
};

constexpr TreeNode treeNodes[] = {
    {"main", 801, "DaRade", QStyle::SP_DirHomeIcon},
    {"workstationstatus", 804, "Workstations Status", QStyle::SP_ComputerIcon},
    {"recentbills", 805, "Recent Bills", QStyle::SP_FileDialogDetailedView},
    {"shifts", 256, "Shifts", QStyle::SP_FileDialogListView},
    {"customers", 807, "Customer Accounts", QStyle::SP_DirIcon}};

constexpr int keyRole = Qt::UserRole;

// The hourglass for the length of a handler.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void frmMain::LoadTreeView()
{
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
    node->setExpanded(true);
}

void frmMain::NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    WaitCursor hourglass;
    lblMain_->setText(node->text(0));
    // The title sizes itself to its text, as the layout placed it at the last one's size.
    lblMain_->resize(lblMain_->sizeHint());
    pcIcon_->setPixmap(node->icon(0).pixmap(16, 16));
    const QString key = node->data(0, keyRole).toString();
    const auto showPage = [this] {
        list_->hide();
        ovBrowser_->show();
    };
    if (key == QLatin1String("recentbills")) {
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
        ActiveList = 2;
        ovBrowser_->hide();
        list_->show();
        list_->setFocus();
    }
    tree_->setCurrentItem(node);
    node->setSelected(true);
    UpdateWorkstationMenus();
}

QString frmMain::AuthString() const
{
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
    QCoreApplication::processEvents();
    ovBrowser_->open(PageAddress(consolePageSite(), QStringLiteral("/OVM/OVCustomers.asp")), {false, authorizationHeader()});
    QCoreApplication::processEvents();
}

void frmMain::LoadOpenBills()
{
    wbOpenBills_->open(PageAddress(consolePageSite(), QStringLiteral("/OVM/OpenBills.asp")), {false, authorizationHeader()});
}

void frmMain::RefreshBills()
{
    // The pane's own flag: a window not yet shown still keeps its pane current.
    if (!openBillsPane_->isHidden())
        LoadOpenBills();
    if (ActiveList == 1)
        LoadRecentBills();
}

void frmMain::RestoreToolbar()
{
    toolBarTimer_.start();
}

} // namespace ov::console
