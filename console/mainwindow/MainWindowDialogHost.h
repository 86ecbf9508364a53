#pragma once

#include "console/dialogs/DialogHost.h"

#include <functional>

namespace ov::console {

class frmMain;

// The dialogs' side of the main window. Whatever the main window is not
// there for (not made yet, or gone) is skipped; its workstation list then has no rows.
class MainWindowDialogHost : public DialogHost {
public:
    explicit MainWindowDialogHost(std::function<frmMain*()> main) : main_(std::move(main)) {}

    void PrintBill(std::int32_t billId, double amount, const QString& customer) override;
    void PrepaidCardPrint(const QString& customerId, const QString& password, const QString& customerGroup,
                          double credit, double payment, std::int32_t expirationDays) override;
    void RefreshBills() override;
    bool mainPaneVisible() const override;
    void reloadMainPane() override;
    std::int32_t activeList() const override;
    void showCustomerAccounts() override;
    const WorkstationList& workstationList() const override;
    QByteArray operatorAuthorization() const override;
    void showNotice(const QString& text) override;

    // The list the dialogs read instead of the main window's (null: the main window's own).
    void setWorkstationList(const WorkstationList* list) { list_ = list; }

private:
    std::function<frmMain*()> main_;
    const WorkstationList* list_ = nullptr;
};

} // namespace ov::console
