/*
 * Builds the main window's fixed parts, lays out its panes and converts between twips and pixels.
 * The constructor creates menus, toolbar, status bar and panes once, and gives actions the object
 * names and data by which menuItem and toolButton find them later. The panes inside the central
 * widget have no common layout; SizeControls places them from three bar positions and the two pane
 * flags. The geometry getters hand back the stored twips until the window is moved or resized.
 */
#include "console/shell/frmMain.h"

#include "common/settings/ChangeLang.h"
#include "console/dialogs/DialogGeometry.h"
#include "console/shell/ConsoleWindows.h"
#include "console/shell/StatusListView.h"
#include "console/shell/frmAbout.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace ov::console {
namespace {

using ChangeLang::GetText;

// The key becomes both the object name and the data of the action, and the data is what a button
// click is recognised by. A number of 0 means the text is used as it stands, without a GetText
// lookup.
struct ToolButton {
    const char* key;
    std::int16_t number;
    const char* text;
};

// The order here is the order on the toolbar. A key must match its entry in the toolbar command
// table, or the button does nothing; Orders is handled apart from that table.
constexpr ToolButton toolButtons[] = {
    {"Logon User", 225, "Logon Member"},      {"LogonVisitor", 224, "Logon Visitor"},
    {"LogoffAndEnable", 321, "Logoff-Enable"}, {"LogoffAndDisable", 303, "Logoff-Disable"},
    {"Customers", 304, "New Customer"},       {"SendMessage", 231, "Send Message"},
    {"Shift", 306, "New Shift"},              {"ShiftClose", 258, "Close Shift"},
    {"CleanUp", 0, "Clean Up"},               {"Orders", 309, "View Orders"}};

// The name is set as the action's object name, so it must stay unique among the window's actions
// for menuItem to find the right one.
struct MenuItem {
    const char* name;
    std::int16_t number;
    const char* text;
};

constexpr MenuItem workstationItems[] = {
    {"mnuWorkstationLogonVisitor", 224, "Logon Visitor"},
    {"mnuWorkstationLogon", 225, "Logon Member"},
    {"mnuWorkstationLogoff", 228, "Log Off"},
    {"mnuWorkstationEnable", 229, "Enable"},
    {"mnuWorkstationDisable", 230, "Disable"},
    {"mnuWorkstationSendMessage", 231, "Send Message"},
    {"mnuWorkstationEditBill", 5025, "Edit Bill"},
    {"mnuWorkstationService", 5022, "Add Service"},
    {"mnuWorkstationEnableCtrlAltDel", 238, "Enable CtrlAltDel"},
    {"mnuWorkstationDisableCtrlAltDel", 239, "Disable CtrlAltDel"},
    {"mnuWorkstationRestart", 241, "Restart"},
    {"mnuWorkstationShutdown", 242, "Shutdown"}};

// Must equal the size of panels_, because createStatusBar runs over panels_ and indexes the texts
// with the same counter.
constexpr int panelCount = 6;

} // namespace

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    createParts();
    orderTimer_.setInterval(600);
    // Each timeout flips panel 3, so one full blink takes 1.2 seconds while panel 4 stays steady.
    // The timer is only set up here; UpdateOrders starts and stops it.
    connect(&orderTimer_, &QTimer::timeout, this, [this] { statusPanel(3)->setVisible(!statusPanel(3)->isVisible()); });
    toolBarTimer_.setInterval(1);
    // Single shot, so each start gives one timeout; RestoreToolbar does the starting.
    toolBarTimer_.setSingleShot(true);
}

frmMain::~frmMain() = default;

void frmMain::createParts()
{
    createMenus();
    createToolBar();
    createStatusBar();
    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("centre"));
    setCentralWidget(centre);
    // Both columns are built without a parent. Setting one here puts them inside the central
    // widget and hands over their ownership; their geometry comes from SizeControls.
    createLeftColumn()->setParent(centre);
    createMainPane()->setParent(centre);
}

QAction* frmMain::addMenuItem(QMenu* menu, const QString& name, std::int16_t number, const QString& text)
{
    QAction* item = menu->addAction(GetText(number, text));
    item->setObjectName(name);
    return item;
}

void frmMain::createMenus()
{
    QMenu* file = menuBar()->addMenu(GetText(150, QStringLiteral("File")));
    // Exit goes through QWidget::close, so it takes the same path through closeEvent as the
    // window's own close button.
    connect(addMenuItem(file, QStringLiteral("mnuFileClose"), 151, QStringLiteral("Exit")), &QAction::triggered, this,
            &QWidget::close);
    QMenu* view = menuBar()->addMenu(GetText(152, QStringLiteral("View")));
    viewNewCard_ = addMenuItem(view, QStringLiteral("mnuViewNewCard"), 153, QStringLiteral("View Customer Tickets Pane"));
    viewOpenBills_ = addMenuItem(view, QStringLiteral("mnuViewOpenBills"), 154, QStringLiteral("Open Bills Pane"));
    viewNewCard_->setCheckable(true);
    viewOpenBills_->setCheckable(true);
    view->addSeparator();
    // The position in this array is the view mode number: "Details" at index 3 becomes
    // mnuListViewMode3 and matches the list's default mode 3. Reordering the entries would change
    // what a mode number means.
    const std::array<std::pair<std::int16_t, const char*>, 4> modes = {
        {{268, "Large Icons"}, {269, "Small Icons"}, {270, "List"}, {5014, "Details"}}};
    for (std::size_t i = 0; i < modes.size(); ++i) {
        viewModes_[i] = addMenuItem(view, QStringLiteral("mnuListViewMode%1").arg(i), modes[i].first,
                                    QString::fromLatin1(modes[i].second));
        viewModes_[i]->setCheckable(true);
    }
    QMenu* workstation = menuBar()->addMenu(GetText(2041, QStringLiteral("Workstation")));
    workstation->setObjectName(QStringLiteral("mnuWorkstation"));
    for (const MenuItem& item : workstationItems)
        addMenuItem(workstation, QString::fromLatin1(item.name), item.number, QString::fromLatin1(item.text));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    connect(addMenuItem(help, QStringLiteral("mnuHelpAbout"), 410, QStringLiteral("About Orvane")), &QAction::triggered,
            this, [this] { (new frmAbout(this))->showAbout(); });
}

QAction* frmMain::menuItem(const QString& name) const
{
    // Searches all descendants of the window, but only QAction objects. The name mnuWorkstation
    // therefore gives null, since it belongs to a QMenu. An unknown name also gives null.
    return findChild<QAction*>(name);
}

void frmMain::createToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("tbToolBar"));
    toolBar_->setObjectName(QStringLiteral("tbToolBar"));
    for (const ToolButton& button : toolButtons) {
        const QString text = QString::fromLatin1(button.text);
        QAction* action = toolBar_->addAction(button.number ? GetText(button.number, text) : text);
        action->setObjectName(QString::fromLatin1(button.key));
        action->setData(QString::fromLatin1(button.key));
    }
    // Must follow the loop, as toolButton searches the actions just added. The button stays hidden
    // until UpdateOrders reports a positive count.
    toolButton(QStringLiteral("Orders"))->setVisible(false);
}

QAction* frmMain::toolButton(const QString& key) const
{
    // Compares the action's data, not its caption, because captions come from GetText and may
    // differ by language.
    for (QAction* action : toolBar_->actions()) {
        if (action->data().toString() == key)
            return action;
    }
    return nullptr;
}

void frmMain::createStatusBar()
{
    const std::array<QString, panelCount> texts = {
        GetText(216, QStringLiteral("No Active Shift")), QString(), QStringLiteral("View all Order Requests"),
        QStringLiteral("Order Request"), QString(), QString()};
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(texts[i], this);
        panels_[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        // Only the second panel stretches, so it takes the spare width and the others keep to
        // their contents.
        statusBar()->addWidget(panels_[i], i == 1 ? 1 : 0);
    }
    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    statusPanel(3)->setVisible(false);
    statusPanel(4)->setVisible(false);
}

QWidget* frmMain::createLeftColumn()
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("leftColumn"));
    treePane_ = new QWidget(column);
    treePane_->setObjectName(QStringLiteral("pcTreeView"));
    tree_ = new QTreeWidget(treePane_);
    tree_->setObjectName(QStringLiteral("tvTreeView"));
    tree_->setHeaderHidden(true);
    (new QVBoxLayout(treePane_))->addWidget(tree_);
    treePane_->layout()->setContentsMargins(0, 0, 0, 0);
    // The lambda drops the column argument that itemClicked carries and NodeClick does not take.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, &frmMain::Collapse);

    // Builds a pane with a caption above a page view. The label and view parameters are references
    // to pointers, so the call fills in the window's own members.
    const auto pane = [column](const QString& name, QLabel*& label, PageView*& view) {
        auto* holder = new QWidget(column);
        holder->setObjectName(name);
        label = new QLabel(holder);
        view = new PageView({}, holder);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(label);
        layout->addWidget(view, 1);
        return holder;
    };
    openBillsPane_ = pane(QStringLiteral("pcOpenBills"), lblOpenBills_, wbOpenBills_);
    newCardPane_ = pane(QStringLiteral("pcNewCard"), lblNewCard_, wbNewCard_);
    wbOpenBills_->setObjectName(QStringLiteral("wbOpenBills"));
    wbNewCard_->setObjectName(QStringLiteral("wbNewCard"));
    return column;
}

QWidget* frmMain::createMainPane()
{
    mainPane_ = new QWidget;
    mainPane_->setObjectName(QStringLiteral("pcCustom"));
    auto* band = new QWidget(mainPane_);
    pcIcon_ = new QLabel(band);
    pcIcon_->setObjectName(QStringLiteral("pcIcon"));
    lblMain_ = new QLabel(band);
    lblMain_->setObjectName(QStringLiteral("lblMain"));
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(4, 2, 4, 2);
    bandLayout->addWidget(pcIcon_);
    bandLayout->addWidget(lblMain_, 1);
    list_ = new StatusListView(mainPane_);
    ovBrowser_ = new PageView({}, mainPane_);
    ovBrowser_->setObjectName(QStringLiteral("ovBrowser"));
    auto* layout = new QVBoxLayout(mainPane_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    // The list and the page view have equal stretch, but a hidden widget takes no room in the
    // layout, so whichever one is shown fills the pane.
    layout->addWidget(list_, 1);
    layout->addWidget(ovBrowser_, 1);
    // Whatever page completes in the main pane, the workstation list gives way to it.
    connect(ovBrowser_, &PageView::loaded, list_, &QWidget::hide);
    return mainPane_;
}

// The panes from the three bar positions (twips in the client area).
void frmMain::SizeControls(int x, int y2, int y3)
{
    QWidget* centre = centralWidget();
    const int width = centre->width();
    const int height = centre->height();
    // The gap left for a bar is 60 twips, or 4 pixels at 96 dpi.
    const int bar = px(60);
    const int left = std::clamp(px(x), 0, width);
    int split2 = std::clamp(px(y2), 0, height);
    // The lower limit is split2, so the third bar cannot rise above the second: 300 and 200 pixels
    // in a 400 pixel window become 300 and 300.
    int split3 = std::clamp(px(y3), split2, height);
    // The tree reaches down to the first visible pane below it, or to the bottom when neither is
    // visible.
    const int treeBottom = OpenBillsVisible ? split2 : (NewCardVisible ? split3 : height);
    treePane_->parentWidget()->setGeometry(0, 0, left, height);
    treePane_->setGeometry(0, 0, left, treeBottom);
    // With both panes visible, height 600 and splits at 192 and 328, this pane covers 196 to 328
    // and the next one 332 to 600. The lower bound of 0 keeps a small window from giving a
    // negative height.
    openBillsPane_->setGeometry(0, split2 + bar, left, std::max(0, (NewCardVisible ? split3 : height) - split2 - bar));
    newCardPane_->setGeometry(0, split3 + bar, left, std::max(0, height - split3 - bar));
    mainPane_->setGeometry(left + bar, 0, std::max(0, width - left - bar), height);
}

qreal frmMain::dpi() const
{
    return logicalDpiX();
}

int frmMain::px(int twips) const
{
    return twipsToPixels(twips, dpi());
}

int frmMain::twipsFromPixels(int pixels) const
{
    // The cast drops the fraction, so converting to pixels and back can lose a few twips. This is
    // why the getters below prefer the stored values.
    return static_cast<int>(pixels * 1440.0 / dpi());
}

// The stored values stay exact while the window stands where they put it;
// once moved or sized, the window's own frame gives them.
int frmMain::leftTwips() const
{
    return pos() == placedAt_ ? leftTwips_ : twipsFromPixels(frameGeometry().x());
}

int frmMain::topTwips() const
{
    return pos() == placedAt_ ? topTwips_ : twipsFromPixels(frameGeometry().y());
}

int frmMain::widthTwips() const
{
    // size() leaves out the window frame while frameGeometry() includes it. The first only detects
    // a resize; the second supplies the new value.
    return size() == placedSize_ ? widthTwips_ : twipsFromPixels(frameGeometry().width());
}

int frmMain::heightTwips() const
{
    return size() == placedSize_ ? heightTwips_ : twipsFromPixels(frameGeometry().height());
}

} // namespace ov::console
