#pragma once

#include "FakeWorkstationList.h"

#include "console/dialogs/DialogHost.h"
#include "console/context/ConsoleContext.h"

#include <tuple>
#include <vector>

namespace ov::test {

// The main window as the page dialogs see it: it keeps what they print and
// counts what they ask of its panes; the workstation list is a small fake.
struct CountingHost : console::DialogHost {
    using Receipt = std::tuple<std::int32_t, double, QString>;
    using Ticket = std::tuple<QString, QString, QString, double, double, std::int32_t>;

    std::vector<Receipt> receipts;
    std::vector<Ticket> tickets;
    int billRefreshes = 0;
    int mainReloads = 0;
    int accountLists = 0;
    std::vector<QString> notices;
    bool paneVisible = true;
    std::int32_t shownList = 2;
    FakeWorkstationList list;

    void PrintBill(std::int32_t billId, double amount, const QString& customer) override
    {
        receipts.emplace_back(billId, amount, customer);
    }
    void PrepaidCardPrint(const QString& customerId, const QString& password, const QString& customerGroup,
                          double credit, double payment, std::int32_t expirationDays) override
    {
        // A ticket prints only while a shift is open.
        if (console::consoleContext().shiftActive)
            tickets.emplace_back(customerId, password, customerGroup, credit, payment, expirationDays);
    }
    void RefreshBills() override { ++billRefreshes; }
    bool mainPaneVisible() const override { return paneVisible; }
    void reloadMainPane() override { ++mainReloads; }
    std::int32_t activeList() const override { return shownList; }
    void showCustomerAccounts() override { ++accountLists; }
    const console::WorkstationList& workstationList() const override { return list; }
    QByteArray operatorAuthorization() const override { return QByteArrayLiteral("Basic b3A6cHc="); }
    void showNotice(const QString& text) override { notices.push_back(text); }
};

} // namespace ov::test
