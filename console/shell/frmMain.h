/*
 * Declares the main window with its state, its child widgets and the operations that callbacks,
 * dialogs and start-up call on it. Public fields such as ActiveList and the two pane flags are
 * read by the layout and refresh methods, and setting one does not by itself redraw anything. The
 * widget pointers are filled while the window is constructed and belong to their Qt parents.
 * Geometry is held in twips and turned into pixels when it is applied.
 */
#pragma once

#include "console/shell/PageView.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <array>
#include <cstdint>

namespace ov::console {

class StatusListView;

// The operator's main window: navigation tree, the open-bills and tickets
// panes, the main pane (the workstation list or a server page), toolbar and
// status bar. Created and loaded on first use (ConsoleWindows), shown by
// start-up; its unload stores the window settings and ends the process.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    // Public state fields.
    QString LoginEmployee;
    // Read again for each page that needs authorization, so a changed login takes effect with the
    // next page opened, not the one on display.
    QString LoginPassword;
    // What the main pane holds: 0 start page, 1 recent bills, 2 workstation list, 3 shifts, 4
    // customers. NodeClick sets it, and RefreshBills reloads the main pane only for 1.
    std::int32_t ActiveList = 2;
    bool ValidDragDropCard = false;
    bool NewCardVisible = false;
    // This flag and NewCardVisible decide how SizeControls divides the left column, so call that
    // after changing either.
    bool OpenBillsVisible = false;
    QString SortColumn = QStringLiteral("0");
    QString SortDirection = QStringLiteral("0");

    bool isLoaded() const { return loaded_; }
    bool firstActivationPending() const { return FirstActivation; }
    void Load();
    // Stores the settings, unloads the other windows and ends the process.
    void Unload();

    // Shell routines.
    void LoadTreeView();
    QString AuthString() const;
    // All three are twips: x is the width of the left column, y2 the top of the bar above open
    // bills, and y3 the top of the bar above the tickets pane.
    void SizeControls(int x, int y2, int y3);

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

    // Receipts and tickets (console/printing).
    void PrintBill(std::int32_t billId, double amount, const QString& customer);
    void PrepaidCardPrint(const QString& customerId, const QString& password, const QString& customerGroup,
                          double credit, double payment, std::int16_t expirationDays);

    // The main pane.
    void NodeClick(QTreeWidgetItem* node);
    void ShowStartUpPage();
    void LoadRecentBills();

    // Parts of the window.
    QToolBar* tbToolBar() const { return toolBar_; }
    QAction* toolButton(const QString& key) const;
    // Numbers run from 1 to 6. Anything else, 0 included, makes at() throw std::out_of_range.
    QLabel* statusPanel(int number) const { return panels_.at(static_cast<std::size_t>(number - 1)); }
    QTreeWidget* tvTreeView() const { return tree_; }
    // Null when no node carries the key. LoadTreeView deletes the nodes, so a pointer must not be
    // kept across it.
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
    // The index is the view mode, 0 to 3; other values throw.
    QAction* mnuListViewMode(int index) const { return viewModes_.at(static_cast<std::size_t>(index)); }
    QAction* menuItem(const QString& name) const;
    QTimer& tmrOrder() { return orderTimer_; }

    // The stored geometry values in twips, as the window holds them now.
    int leftTwips() const;
    int topTwips() const;
    int widthTwips() const;
    int heightTwips() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createParts();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    // Returns a widget without a parent, which the caller must adopt; the same holds for
    // createMainPane.
    QWidget* createLeftColumn();
    QWidget* createMainPane();
    QAction* addMenuItem(QMenu* menu, const QString& name, std::int16_t number, const QString& text);

    void ChangeLang();
    void loadPanes();
    void loadGeometry();
    void loadPaneFlags();
    void loadViewMode();
    void disableWorkstationCommands();
    void FirstActivate();
    void storeSettings();
    void placeWindow();

    void LoadShiftsPage();
    void LoadCustomersPage();
    // Without authorized, the page is requested with an empty authorization header value.
    void openMainPage(const QString& path, bool authorized);
    QByteArray authorizationHeader() const;
    void Collapse(QTreeWidgetItem* node);

    qreal dpi() const;
    int px(int twips) const;
    int twipsFromPixels(int pixels) const;

    bool loaded_ = false;
    bool FirstActivation = true;
    bool ValidDragDropBill = false;
    bool ShowWorkstationMenu = false;
    bool SplitterMoving = false;
    // These belong with placedAt_ and placedSize_. The getters return them while position or size
    // still equals the placed one, so values and placement must be updated together.
    int leftTwips_ = 0, topTwips_ = 0, widthTwips_ = 0, heightTwips_ = 0;
    QPoint placedAt_;   // where the stored values put the window, in pixels
    // Compared with size(), so it holds the size without the window frame.
    QSize placedSize_;
    bool placedWithFrame_ = false;
    // Twips: at 96 dpi the defaults are 168, 192 and 328 pixels.
    int splitterLeft_ = 2520, splitter2Top_ = 2880, splitter3Top_ = 4920;

    QToolBar* toolBar_ = nullptr;
    // Indexed from 0, while statusPanel counts from 1.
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
    // Shares the main pane with ovBrowser_; NodeClick shows one and hides the other.
    StatusListView* list_ = nullptr;
    PageView* ovBrowser_ = nullptr;
    QAction* viewNewCard_ = nullptr;
    QAction* viewOpenBills_ = nullptr;
    std::array<QAction*, 4> viewModes_{};
    // Blinks status panel 3 while order requests are waiting.
    QTimer orderTimer_;
    QTimer toolBarTimer_;
};

} // namespace ov::console
