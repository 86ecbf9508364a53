#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace ov::console {

class PageView;
class StatusListView;

// The navigation tree and what it switches the main pane to: the workstation
// list, or one of the server's pages (start page, recent bills, shifts,
// customer accounts), with the pane's title and icon.
class MainPaneSwitch {
public:
    struct Parts {
        QTreeWidget& tree;
        QLabel& title;
        QLabel& icon;
        StatusListView& list;
        PageView& page;
    };
    // activeList is the window's: 0 start page, 1 recent bills, 2 workstations, 3 shifts, 4 customers.
    // authorization gives the operator's header; afterSwitch runs after every switch.
    MainPaneSwitch(Parts parts, std::int32_t& activeList, std::function<QByteArray()> authorization,
                   std::function<void()> afterSwitch);

    void loadTree();
    QTreeWidgetItem* node(const QString& key) const;
    void nodeClick(QTreeWidgetItem* node);

    void showStartUpPage();
    void loadRecentBills();
    void loadShiftsPage();
    void loadCustomersPage();
    // The customer accounts into the pane; its active list, visibility and the tree's selection stay.
    void showCustomerAccounts();

private:
    // The page shown goes blank first, so nothing of it stays while the next one loads.
    void openPage(const QString& path, bool authorized);
    void showPage();

    Parts parts_;
    std::int32_t& activeList_;
    std::function<QByteArray()> authorization_;
    std::function<void()> afterSwitch_;
    quint64 switches_ = 0; // the switches begun, so one begun while another lets events run is seen
};

} // namespace ov::console
