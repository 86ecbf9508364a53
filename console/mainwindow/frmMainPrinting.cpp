// The main window's print members: receipts of bills and customers' tickets.
#include "console/mainwindow/frmMain.h"

#include "console/printing/PrintSettingsWindows.h"
#include "console/printing/ReceiptPrinting.h"

#include <QAction>

namespace ov::console {

void frmMain::PrintBill(std::int32_t billId, double amount, const QString& customer)
{
    ReceiptPrinting::PrintReceipt(billId, amount, customer);
}

void frmMain::PrepaidCardPrint(const QString& customerId, const QString& password, const QString& customerGroup,
                               double credit, double payment, std::int32_t expirationDays)
{
    ReceiptPrinting::PrepaidCardPrint(customerId, password, customerGroup, credit, payment, expirationDays);
}

// View > Receipt Settings and Tickets Settings show their windows modeless, without owner.
void frmMain::connectPrintCommands()
{
    connect(menuItem(QStringLiteral("mnuViewReceipt")), &QAction::triggered, this, &PrintSettingsWindows::showReceipt);
    connect(menuItem(QStringLiteral("mnuViewPrepaidCardSettings")), &QAction::triggered, this,
            &PrintSettingsWindows::showPrepaidCard);
}

} // namespace ov::console
