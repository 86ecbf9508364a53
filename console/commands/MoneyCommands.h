#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;

namespace ov::console {

class StatusListView;

// The money and logon commands of the main window: the Workstation menu's
// logon, payment and credit for the status list's current row, and the
// payments that the pages ask the main window for. Each opens its dialog;
// the dialog's page does the work.
class MoneyCommands : public QObject {
public:
    explicit MoneyCommands(StatusListView& list);

    // The Workstation menu's logon, payment and credit items, found by their
    // names; each runs only when menuCurrent says its menu stands for the rows chosen now.
    void connectMenu(const std::function<QAction*(const QString&)>& menuItem, std::function<bool()> menuCurrent);
    void logonVisitor();
    void logonMember();
    void workstationPayment();
    void allowCredit();
    // The same payment into the account as the customer account dialog takes.
    void customerPayment(const QString& customerId, const QString& customerGroup);
    // The bill's amount is offered; only while a shift is open.
    void billPayment(const QString& customerId, std::int32_t billId, double billAmount);

private:
    StatusListView& list_;
};

} // namespace ov::console
