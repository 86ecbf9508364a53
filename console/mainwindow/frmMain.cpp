/*
 * Builds the main window's widgets, timers and signal connections, and converts between twips and
 * pixels. The constructor creates the parts first and connects the commands last, because those
 * connections look up menu items that must already exist. Status panels, splitter bars and
 * designed toolbar buttons are numbered from 1 by callers but kept in arrays from 0. Bar signals
 * lead to startDrag, dragTo and endDrag with the bar's number, while tree clicks and key choices
 * both end in NodeClick.
 */
#include "console/mainwindow/frmMain.h"

#include "console/mainwindow/NavigationTree.h"

#include "console/context/ConsoleContext.h"
#include "console/commands/MoneyCommands.h"
#include "console/commands/ShiftCommands.h"
#include "console/commands/WorkstationCommandDispatch.h"
#include "console/mainwindow/MainPaneSwitch.h"
#include "console/mainwindow/SplitterBar.h"
#include "console/statuslist/StatusListView.h"
#include "console/toolbar/ToolbarIcons.h"
#include "console/about/frmAbout.h"

#include <QDateTime>
#include <QFrame>
#include <QLocale>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>

namespace ov::console {
namespace {

constexpr int panelCount = 6;

// The colours come from the pane's palette, so the caption follows the desktop theme; the
// background shows only because auto-fill is on.
QLabel* captionLabel(QWidget* pane)
{
    auto* label = new QLabel(pane);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    label->setFont(font);
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Dark));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::HighlightedText));
    label->setPalette(colours);
    return label;
}

} // namespace

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    // Has to come first: the timer handlers and showClock below use the status panels made here.
    createParts();
    orderTimer_.setInterval(600);
    // Each tick flips panel 3, which makes it blink. isVisibleTo gives the panel's own state even
    // while the window is hidden, where isVisible would stay false. The timer is only set up here,
    // not started.
    connect(&orderTimer_, &QTimer::timeout, this, [this] { statusPanel(3)->setVisible(!statusPanel(3)->isVisibleTo(this)); });
    toolBarTimer_.setInterval(1);
    // Fires once per start, so the saved toolbar is restored from the event loop and not inside
    // the code that starts the timer.
    toolBarTimer_.setSingleShot(true);
    connect(&toolBarTimer_, &QTimer::timeout, this, &frmMain::restoreSavedToolbar);
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, &frmMain::showClock);
    clockTimer_.start();
    // Fills the date and time at once; the first tick comes a second later.
    showClock();
    connectCommands();
}

// Defined here because the unique_ptr members need the complete types that the header only
// forward-declares.
frmMain::~frmMain() = default;

void frmMain::createParts()
{
    // The menus come first, since the lookups below find their items by name.
    createMenus();
    viewNewCard_ = menuItem(QStringLiteral("mnuViewNewCard"));
    viewOpenBills_ = menuItem(QStringLiteral("mnuViewOpenBills"));
    for (std::size_t i = 0; i < viewModes_.size(); ++i)
        viewModes_[i] = menuItem(QStringLiteral("mnuListViewMode%1").arg(i));
    createToolBar();
    createStatusBar();
    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("centre"));
    setCentralWidget(centre);
    createSplitters(centre);
    createLeftColumn(centre);
    createMainPane(centre);
    createLayoutParts(centre);
    // Later siblings stack above earlier ones, so the indicators, created before the panes, must
    // be raised once every pane exists.
    for (QWidget* indicator : indicators_)
        indicator->raise();
    createPaneSwitch();
    createCommandParts();
}

void frmMain::createToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("tbToolBar"));
    toolBar_->setObjectName(QStringLiteral("tbToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolbarButton& button : ToolbarLayout::design()) {
        auto* action = new QAction(QString::fromLatin1(button.caption), toolBar_);
        action->setSeparator(button.separator);
        // The id is what toolButton compares later, so it is set on separators as well.
        action->setData(ToolbarLayout::idOf(button));
        if (*button.key)
            action->setObjectName(QString::fromLatin1(button.key));
        if (!button.separator)
            action->setIcon(ToolbarIcons::icon(QLatin1String(button.image)));
        action->setVisible(button.shownAtStart);
        toolBar_->addAction(action);
        // Positions count from 1: the button at position 16 goes to slot 15, the last one.
        designedButtons_[static_cast<std::size_t>(button.position - 1)] = action;
    }
}

QAction* frmMain::toolButton(const QString& key) const
{
    // Searches the actions now on the toolbar, so a button that has been taken off is not found
    // and gives nullptr.
    for (QAction* action : toolBar_->actions()) {
        if (action->data().toString() == key)
            return action;
    }
    return nullptr;
}

QAction* frmMain::toolButtonAt(int position) const
{
    // Reads the designed order, which stays the same however the toolbar is rearranged. A position
    // outside 1 to 16 gives nullptr.
    return position >= 1 && position <= 16 ? designedButtons_[static_cast<std::size_t>(position - 1)] : nullptr;
}

void frmMain::createStatusBar()
{
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        // QLabel has no click signal, so the window watches the panels' events in eventFilter.
        panels_[i]->installEventFilter(this);
        // The shift and the messages on the left, the messages taking the spare width.
        if (i < 2)
            statusBar()->addWidget(panels_[i], i == 1 ? 1 : 0);
        else
            statusBar()->addPermanentWidget(panels_[i]);
    }
    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    statusPanel(3)->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
}

void frmMain::showClock()
{
    // One reading serves both panels, so date and time agree even at midnight.
    const QDateTime now = QDateTime::currentDateTime();
    statusPanel(5)->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    statusPanel(6)->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == statusPanel(3) || watched == statusPanel(4)))
        emit ordersRequested();
    // The release is only observed: it goes on to the base class and is not swallowed.
    return QMainWindow::eventFilter(watched, event);
}

// The menu commands this window handles itself; the others are wired by the
// windows they open.
void frmMain::connectCommands()
{
    connect(menuItem(QStringLiteral("mnuFileClose")), &QAction::triggered, this, &QWidget::close);
    connect(menuItem(QStringLiteral("mnuHelpAbout")), &QAction::triggered, this, [this] {
        frmAbout about(this);
        about.showAbout();
    });
    connect(viewNewCard_, &QAction::triggered, this, &frmMain::toggleNewCard);
    connect(viewOpenBills_, &QAction::triggered, this, &frmMain::toggleOpenBills);
    // Passes on the item's new check state, so the bar follows the tick and the two cannot drift
    // apart through this command.
    connect(menuItem(QStringLiteral("mnuViewToolbar")), &QAction::triggered, this,
            [this](bool checked) { toggleBar(toolBar_, checked); });
    connect(menuItem(QStringLiteral("mnuViewStatusBar")), &QAction::triggered, this,
            [this](bool checked) { toggleBar(statusBar(), checked); });
    connect(menuItem(QStringLiteral("mnuToolbarCustomize")), &QAction::triggered, this, &frmMain::customizeToolbar);
    connectPrintCommands();
    connectListLayoutCommands();
    connectWorkstationCommands();
    connectDialogCommands();
    connectCustomerCommands();
    connectOpenBillsPane();
    connectTicketsPane();
    connectDragDrop();
}

// The bars lie beneath the panes; their indicators above everything.
void frmMain::createSplitters(QWidget* centre)
{
    const std::array<Qt::Orientation, 3> orientations = {Qt::Vertical, Qt::Horizontal, Qt::Horizontal};
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        // The first bar has no number in its name: imgSplitter, imgSplitter2, imgSplitter3, and
        // likewise for picSplitter.
        const QString suffix = i == 0 ? QString() : QString::number(i + 1);
        bars_[i] = new SplitterBar(orientations[i], centre);
        bars_[i]->setObjectName(QStringLiteral("imgSplitter") + suffix);
        indicators_[i] = new QWidget(centre);
        indicators_[i]->setObjectName(QStringLiteral("picSplitter") + suffix);
        indicators_[i]->setAutoFillBackground(true);
        QPalette grey = indicators_[i]->palette();
        grey.setColor(QPalette::Window, QColor(128, 128, 128));
        indicators_[i]->setPalette(grey);
        indicators_[i]->hide();
        // A copy for each pass, captured by value; the handlers run long after the loop variable
        // is gone.
        const int bar = static_cast<int>(i) + 1;
        connect(bars_[i], &SplitterBar::pressed, this, [this, bar] { startDrag(bar); });
        connect(bars_[i], &SplitterBar::moved, this, [this, bar](QPoint pointer) { dragTo(bar, pointer); });
        connect(bars_[i], &SplitterBar::released, this, [this, bar] { endDrag(bar); });
    }
}

QWidget* frmMain::splitterBar(int number) const
{
    // A number outside 1 to 3 makes at() throw, unlike toolButtonAt, which returns nullptr.
    return bars_.at(static_cast<std::size_t>(number - 1));
}

QWidget* frmMain::dragIndicator(int number) const
{
    return indicators_.at(static_cast<std::size_t>(number - 1));
}

void frmMain::createLeftColumn(QWidget* centre)
{
    treePane_ = new QWidget(centre);
    treePane_->setObjectName(QStringLiteral("pcTreeView"));
    // Kept under its own type as well, because tree_ is a plain QTreeWidget pointer and has no
    // nodeChosenByKey to connect.
    auto* tree = new NavigationTree(treePane_);
    tree_ = tree;
    tree_->setObjectName(QStringLiteral("tvTreeView"));
    tree_->setHeaderHidden(true);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });
    // Chosen with the keys, the pane switches and the keys stay in the tree.
    connect(tree, &NavigationTree::nodeChosenByKey, this, [this](QTreeWidgetItem* node) {
        NodeClick(node);
        tree_->setFocus();
    });

    // Builds one framed side pane and hands its caption and page view back through the reference
    // parameters. Both are children of the frame, so they are positioned in its coordinates and
    // deleted with it.
    const auto pane = [centre](const QString& name, QLabel*& label, PageView*& view) {
        auto* holder = new QFrame(centre);
        holder->setObjectName(name);
        holder->setFrameShape(QFrame::Box);
        label = captionLabel(holder);
        view = new PageView({}, holder);
        return holder;
    };
    openBillsPane_ = pane(QStringLiteral("pcOpenBills"), lblOpenBills_, wbOpenBills_);
    newCardPane_ = pane(QStringLiteral("pcNewCard"), lblNewCard_, wbNewCard_);
    lblOpenBills_->setObjectName(QStringLiteral("lblOpenBills"));
    lblNewCard_->setObjectName(QStringLiteral("lblNewCard"));
    wbOpenBills_->setObjectName(QStringLiteral("wbOpenBills"));
    wbNewCard_->setObjectName(QStringLiteral("wbNewCard"));
}

void frmMain::createMainPane(QWidget* centre)
{
    mainPane_ = new QWidget(centre);
    mainPane_->setObjectName(QStringLiteral("pcCustom"));
    // Created before the page view, since the connection below needs the list as its receiver.
    list_ = new StatusListView(consoleContext().statusFieldSettings, mainPane_);
    ovBrowser_ = new PageView({}, mainPane_);
    ovBrowser_->setObjectName(QStringLiteral("ovBrowser"));
    // Whatever page completes in the main pane, the workstation list gives way to it.
    connect(ovBrowser_, &PageView::loaded, list_, &QWidget::hide);
}

// The dividing line under the toolbar and the header strip with its picture and title.
void frmMain::createLayoutParts(QWidget* centre)
{
    auto* line = new QFrame(centre);
    line->setObjectName(QStringLiteral("frmToolbar"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    frmToolbar_ = line;
    lblBack_ = new QLabel(centre);
    lblBack_->setObjectName(QStringLiteral("lblBack"));
    // Without auto-fill the label would not paint the dark Window colour set below.
    lblBack_->setAutoFillBackground(true);
    QPalette shadow = lblBack_->palette();
    shadow.setColor(QPalette::Window, shadow.color(QPalette::Dark));
    lblBack_->setPalette(shadow);
    pcIcon_ = new QLabel(centre);
    pcIcon_->setObjectName(QStringLiteral("pcIcon"));
    lblMain_ = new QLabel(centre);
    lblMain_->setObjectName(QStringLiteral("lblMain"));
    QFont title(QStringLiteral("Arial"));
    title.setPointSizeF(11.25);
    title.setBold(true);
    lblMain_->setFont(title);
}

qreal frmMain::dpi() const
{
    return logicalDpiX();
}

// The one conversion between the layout's twips and the screen's pixels.
int frmMain::px(float twips) const
{
    // At 96 dpi a pixel is 15 twips, so 1500 twips give 100 pixels. Rounding to the nearest pixel
    // means that converting back can differ slightly from the start value.
    return qRound(twips * dpi() / 1440.0);
}

// Keeps the fraction, for layout arithmetic: 100 pixels at 168 dpi are about 857.14 twips.
float frmMain::twipsOf(int pixels) const
{
    return static_cast<float>(pixels * 1440.0 / dpi());
}

int frmMain::twipsFromPixels(int pixels) const
{
    // Cuts the fraction off for whole-number settings: the same 100 pixels give 857.
    return static_cast<int>(pixels * 1440.0 / dpi());
}

// The stored values stay exact while the window stands where they put it;
// once moved or sized, the window's own frame gives them.
int frmMain::leftTwips() const
{
    // At 96 dpi a stored 1007 lands on pixel 67, which would read back as 1005; returning the
    // stored value avoids that drift. The whole position is compared, so a purely vertical move
    // also makes the left value come from the frame.
    return pos() == placedAt_ ? leftTwips_ : twipsFromPixels(frameGeometry().x());
}

int frmMain::topTwips() const
{
    return pos() == placedAt_ ? topTwips_ : twipsFromPixels(frameGeometry().y());
}

int frmMain::widthTwips() const
{
    // size() leaves out the window frame and serves only to detect a change; the measured width
    // includes the frame. A change of height alone also switches the width to the measured value.
    return size() == placedSize_ ? widthTwips_ : twipsFromPixels(frameGeometry().width());
}

int frmMain::heightTwips() const
{
    return size() == placedSize_ ? heightTwips_ : twipsFromPixels(frameGeometry().height());
}

} // namespace ov::console
