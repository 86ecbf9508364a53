#pragma once

#include "common/settings/ProgramSettingsStore.h"
#include "console/context/MoneyCommandsInFlight.h"
#include "console/mainwindow/IdleWorkstationMenu.h"
#include "console/mainwindow/MenuActionGroup.h"
#include "common/automation/AutomationDate.h"
#include "console/pages/PageView.h"
#include "console/mainwindow/SizeControls.h"
#include "console/toolbar/ToolbarLayout.h"
#include "console/pagereaders/ovWebBrowser.h"
#include "console/statuslist/ColumnHeaderSort.h"
#include "console/statuslist/ListLayout.h"
#include "console/statuslist/ListViewCommands.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ov {
class Variant;
}

namespace ov::console {

class MainPaneSwitch;
class MoneyCommands;
class ShiftCommands;
class SplitterBar;
class StatusListView;
class WorkstationCommandDispatch;

// The operator's main window: navigation tree, the open-bills and tickets
// panes, the main pane (the workstation list or a server page), toolbar and
// status bar. Created and loaded on first use (ConsoleWindows), shown by
// start-up; its unload stores the window settings and ends the process.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    // The view the right-hand pane shows: 0 start page, 1 recent bills,
    // 2 workstations, 3 shifts, 4 customer accounts.
    std::int32_t activeList() const { return ActiveList; }
    void setActiveList(std::int32_t list) { ActiveList = list; }
    // The report view's sort that the next rebuild of the list applies.
    const ColumnSortChoice& sortChoice() const { return sort_; }
    void setSortChoice(const ColumnSortChoice& choice) { sort_ = choice; }

    bool isLoaded() const { return loaded_; }
    bool firstActivationPending() const { return FirstActivation; }
    void Load();
    // Stores the settings, unloads the other windows and ends the process.
    void Unload();

    // Shell routines.
    void LoadTreeView();
    // The operator's credentials text, name ":" password (ConsoleContext holds them).
    QString AuthString() const;
    // Its "Authorization" header value, built anew for every request that carries it.
    QByteArray authorizationHeader() const;
    // Lays the window out from the three bar positions, which it may change.
    void SizeControls(float x, float y2, float y3);

    // What the callbacks and start-up reach.
    void UpdateShift(bool flag);
    void UpdateShiftName(const QString& name);
    void UpdateTime(const QString& document);
    void UpdateState(const QString& document);
    void UpdateApp(const QString& wsName, const QString& ActiveApp);
    void RefreshListView(const QString& document);
    void UpdateOrders(std::int32_t NoOrders);
    void UpdateWsOrders(const QString& wsName, std::int32_t NoOrders);
    void RefreshBills();
    void LoadListView();
    void RestoreListLayout();
    void SaveListLayout();
    void ResetWorkstationMenus();
    void LoadOpenBills();
    void RestoreToolbar();

    // The workstation status list: in-place row updates and the remembered sort.
    void UpdateWsRow(const QString& document);
    void SortWSListView();

    // Receipts and tickets (frmMainPrinting.cpp).
    void PrintBill(std::int32_t billId, double amount, const QString& customer);
    void PrepaidCardPrint(const QString& customerId, const QString& password, const QString& customerGroup,
                          double credit, double payment, std::int32_t expirationDays);

    // Bill, payment and credit commands (MoneyCommands).
    void wsPayment();
    void CustomerPayment(const QString& customerId, const QString& customerGroup);
    void BillPayment(const QString& customerId, std::int32_t billId, double billAmount, double amountPaid);
    void UpdateBill(std::int32_t billID, const QString& wsName, const QString& Customer, AutomationDate LogonTime,
                    std::int32_t ElapsedTime, double Amount, double payment, double credit, bool bOpen,
                    std::int32_t Shift);
    // The customer accounts list into the right-hand pane, whatever it showed (MainPaneSwitch).
    void showCustomerAccounts();

    // Workstation commands: which apply to the selection, and the machine and shift commands.
    void UpdateWorkstationMenus();
    // The menus and the toolbar stand for the rows chosen now.
    bool menusBuiltForChoice() const;
    std::int16_t SelectedWorkstationCount() const;
    void DisableWorkstationMenus();

    // The main pane (MainPaneSwitch).
    void NodeClick(QTreeWidgetItem* node);
    void ShowStartUpPage();
    void LoadRecentBills();

    // The tickets pane: the command on the ticket its reader keeps (frmMainTickets.cpp).
    void DoCardCommand();
    void FillWorkstationList();
    // Sends the reader's ticket to the ticket page's logon for that workstation.
    void LogonCard(const QString& wsName);

    // A drag over the workstation list and its drop (frmMainDragDrop.cpp). The
    // data is the drag's plain text, the nonce its pane's drag start gave it;
    // the point is in the list's coordinates. Nothing: the drag is none of the
    // panes'; else the effect, 0 none or 1 copy.
    std::optional<int> lvWsStatus_OLEDragOver(const QString& data, QPoint point);
    // True when a pane's drag was dropped (its command then runs from the event loop).
    bool lvWsStatus_OLEDragDrop(const QString& data, QPoint point);

    // Parts of the window.
    QToolBar* tbToolBar() const { return toolBar_; }
    QAction* toolButton(const QString& key) const;
    // The button or separator at its designed position (1 to 16).
    QAction* toolButtonAt(int position) const;
    std::vector<ToolbarItem> toolbarArrangement() const;
    void arrangeToolbar(const std::vector<ToolbarItem>& items);
    QLabel* statusPanel(int number) const { return panels_.at(static_cast<std::size_t>(number - 1)); }
    QTreeWidget* tvTreeView() const { return tree_; }
    QTreeWidgetItem* treeNode(const QString& key) const;
    PageView* ovBrowser() const { return ovBrowser_; }
    PageView* wbOpenBills() const { return wbOpenBills_; }
    PageView* wbNewCard() const { return wbNewCard_; }
    StatusListView* lvWsStatus() const { return list_; }
    QWidget* pcOpenBills() const { return openBillsPane_; }
    QWidget* pcNewCard() const { return newCardPane_; }
    QLabel* lblMain() const { return lblMain_; }
    QAction* mnuViewNewCard() const { return viewNewCard_; }
    QAction* mnuViewOpenBills() const { return viewOpenBills_; }
    QAction* mnuListViewMode(int index) const { return viewModes_.at(static_cast<std::size_t>(index)); }
    QAction* menuItem(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QWidget* splitterBar(int number) const;
    QWidget* dragIndicator(int number) const;
    // The three bar positions in twips.
    float splitterLeft() const { return splitterLeft_; }
    float splitter2Top() const { return splitter2Top_; }
    float splitter3Top() const { return splitter3Top_; }
    QTimer& tmrOrder() { return orderTimer_; }

    // Dialog commands of the Workstation menu, the toolbar's buttons, the order
    // indicator and the status columns item (frmMainDialogCommands.cpp).
    // Runs the command of a toolbar button by its key; any other key does nothing.
    void tbToolBar_ButtonClick(const QString& key);

    // The stored geometry values in twips, as the window holds them now.
    int leftTwips() const;
    int topTwips() const;
    int widthTwips() const;
    int heightTwips() const;

    // The workstation list's layout, view mode, arrangement and header sort (frmMainListLayout.cpp).
    QAction* mnuViewArrangeIcons(int index) const;
    // Checks item `index` of the group and clears the others up to lastIndex.
    void CheckMenuItem(MenuItemGroup& group, std::int16_t index, std::int16_t lastIndex);
    // A click on the report view's column header `column` (1-based).
    void ColumnClick(int column);

signals:
    // A click on the order indicator or on "Order Request": the list of all pending orders.
    void ordersRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The bars have no menu of their own: a right click on the toolbar, or the
    // Menu key, shows nothing rather than the toolbar's internal name.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    std::int32_t ActiveList = 2;
    ColumnSortChoice sort_{QStringLiteral("0"), QStringLiteral("0")};
    bool ValidDragDropCard = false;
    bool NewCardVisible = false;
    bool OpenBillsVisible = false;

    void createParts();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createLeftColumn(QWidget* centre);
    void createMainPane(QWidget* centre);
    void createLayoutParts(QWidget* centre);
    void createSplitters(QWidget* centre);
    void connectCommands();
    void connectPrintCommands();   // frmMainPrinting.cpp
    // The pane switching of the navigation tree (frmMainPanes.cpp).
    void createPaneSwitch();
    // Workstation commands: the list's events, and the parts that run the
    // machine, shift, money and logon commands (frmMainCommandParts.cpp).
    void createCommandParts();
    // A Workstation menu command runs only for the rows its menu was built
    // for; otherwise the menus are built for the rows chosen now, and it runs
    // for none.
    bool menusStandForChoice();
    void connectWorkstationCommands();
    void lvWsStatusMouseDownRight();
    void lvWsStatusClick();
    void lvWsStatusItemClick();
    void lvWsStatusGotFocus();
    void saveToolbar();
    void restoreSavedToolbar();
    void customizeToolbar();
    void toggleNewCard();
    void toggleOpenBills();
    void toggleBar(QWidget* bar, bool shown);
    void resizeHandling();
    void showClock();
    LayoutFrame layoutFrame() const;
    void applyLayout(const MainLayout& layout);
    void place(QWidget* element, const TwipsRect& rect, QPoint offset = {});
    TwipsRect indicatorRect(int bar) const;
    void startDrag(int bar);
    void dragTo(int bar, QPoint pointer);
    void endDrag(int bar);

    // The workstation status list.
    Variant BlankIfNegative(const Variant& value) const;
    void addListColumns();
    void addObjectRows();
    void finishListRebuild();
    bool reportView() const;
    void hideOrderedServices();

    // The open-bills pane (frmMainOpenBills.cpp).
    void connectOpenBillsPane();
    void wbOpenBillsClick(const PageSnapshot& snapshot);
    void wbOpenBillsContextMenu(const PageSnapshot& snapshot);
    void wbOpenBillsDragStart(const PageSnapshot& snapshot, const QString& nonce);
    void wbOpenBillsDragEnd(const QString& nonce);
    void mnuOpenBillsCommand(const QString& command);
    void DoOpenBillCommand();
    void FillContinueBillList();
    void ContinueBillOnWorkstation(const QString& wsName);
    void showNoIdleWorkstation();
    // The open-bills pane's reader keeps the bill last clicked, right-clicked or dragged.
    ovWebBrowser SelectedOpenBill;
    std::unique_ptr<IdleWorkstationMenu> continueBillList_;
    // The tickets pane (frmMainTickets.cpp).
    void connectTicketsPane();
    void wbNewCardRead(const PageSnapshot& snapshot);
    void wbNewCardDragStart(const PageSnapshot& snapshot, const QString& nonce);
    void wbNewCardDragEnd(const QString& nonce);
    void rereadTicketInputs(const PageSnapshot& snapshot);
    void showNewTicket();
    std::optional<MoneyCommand> ticketLogonOnItsWay() const;
    // The ticket last sent to a workstation; forgotten at the pane's next opening.
    MoneyCommand ticketLogon_;
    // The tickets pane's reader keeps the ticket of the last click, load or drag.
    ovWebBrowser SelectedCard;
    std::unique_ptr<IdleWorkstationMenu> cardWorkstationList_;
    // The drop on the workstation list (frmMainDragDrop.cpp).
    void connectDragDrop();
    bool billDragOver(const QString& data) const;
    bool cardDragOver(const QString& data) const;
    bool dropAllowedOn(const QString& key) const;
    void clearDragMarks();
    QString billDragNonce_;
    QString cardDragNonce_;

    void ChangeLang();
    void loadPanes();
    void loadGeometry();
    // With no placement stored: a size that shows the toolbar and the tree whole.
    void fitFirstStart();
    int toolbarNeed() const;
    int treeNeed() const;
    void loadPaneFlags();
    void loadViewMode();
    void disableWorkstationCommands();
    void FirstActivate();
    void storeSettings();
    void placeWindow();

    qreal dpi() const;
    int px(float twips) const;
    float twipsOf(int pixels) const;
    QPoint clientOffset() const;
    int twipsFromPixels(int pixels) const;

    bool loaded_ = false;
    bool FirstActivation = true;
    bool ValidDragDropBill = false;
    bool ShowWorkstationMenu = false;
    // The list's choice the Workstation menu and the toolbar were last built for.
    QStringList menusChoice_;
    bool SplitterMoving = false;
    int leftTwips_ = 0, topTwips_ = 0, widthTwips_ = 0, heightTwips_ = 0;
    QPoint placedAt_;   // where the stored values put the window, in pixels
    QSize placedSize_;
    bool placedWithFrame_ = false;
    bool placementStored_ = false;
    float splitterLeft_ = 2520, splitter2Top_ = 2880, splitter3Top_ = 4920;
    MainLayout layout_;
    float splitterHeight_ = 4785;
    float indicatorTwips_ = 0;
    std::array<SplitterBar*, 3> bars_{};
    std::array<QWidget*, 3> indicators_{};
    QWidget* frmToolbar_ = nullptr;
    QLabel* lblBack_ = nullptr;
    std::array<QAction*, 16> designedButtons_{};

    QToolBar* toolBar_ = nullptr;
    std::array<QLabel*, 6> panels_{};
    QTreeWidget* tree_ = nullptr;
    QWidget* treePane_ = nullptr;
    QWidget* openBillsPane_ = nullptr;
    QLabel* lblOpenBills_ = nullptr;
    PageView* wbOpenBills_ = nullptr;
    QWidget* newCardPane_ = nullptr;
    QLabel* lblNewCard_ = nullptr;
    PageView* wbNewCard_ = nullptr;
    QWidget* mainPane_ = nullptr;
    QLabel* lblMain_ = nullptr;
    QLabel* pcIcon_ = nullptr;
    StatusListView* list_ = nullptr;
    PageView* ovBrowser_ = nullptr;
    QAction* viewNewCard_ = nullptr;
    QAction* viewOpenBills_ = nullptr;
    std::array<QAction*, 4> viewModes_{};
    QTimer orderTimer_;
    QTimer toolBarTimer_;
    QTimer clockTimer_;

    std::unique_ptr<MainPaneSwitch> paneSwitch_;
    std::unique_ptr<WorkstationCommandDispatch> workstationCommands_;
    std::unique_ptr<ShiftCommands> shiftCommands_;
    std::unique_ptr<MoneyCommands> moneyCommands_;

    // The workstation list's layout and view commands (frmMainListLayout.cpp).
    void createListLayout();
    void connectListLayoutCommands();
    ProgramSettingsStore listSettings_;
    std::unique_ptr<MenuActionGroup> viewModeItems_;
    std::unique_ptr<MenuActionGroup> arrangeIconsItems_;
    std::unique_ptr<ListLayout> listLayout_;
    std::unique_ptr<ListViewCommands> listViewCommands_;
    // Dialog commands (frmMainDialogCommands.cpp).
    void connectDialogCommands();
    void mnuWorkstationSendMessage_Click();
    void mnuWorkstationEditBill_Click();
    void mnuWorkstationService_Click();
    void mnuWorkstationOpenApps_Click();

    // Customer commands of the main pane and the Customers menu (frmMainCustomerCommands.cpp).
public:
    void CustomerAddNew();
    void EditCustomer(const QString& customerId);
    // The customer's billing history in the customer account dialog's window.
    void BillingHistory(const QString& customerId);

private:
    // The last reading of the customer accounts view; the customer menu acts on it.
    ovWebBrowser SelectedCustomer;
    void connectCustomerCommands();
    void mainPaneClick(const PageSnapshot& page);
    void mainPaneContextMenu(const PageSnapshot& page);
    void ShowCustomerMenu();
    void runCustomerMenuEntry(const QString& command);
    void DoCustomerCommand();
};

} // namespace ov::console
