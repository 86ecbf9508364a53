#pragma once

#include <QString>

#include <cstdint>

namespace ov::console {

// Receipts of bills and customers' tickets, laid out by the settings windows
// as they stand (loaded unshown when not loaded) and printed on the printer
// they name, or the current one. Nothing is reported: a step that fails is skipped.
namespace ReceiptPrinting {

// The receipt of a bill: its lines from the hub, the amount as the total.
void PrintReceipt(std::int32_t billId, double amount, const QString& customer);
// A ticket, only while a shift is open.
void PrepaidCardPrint(const QString& customerId, const QString& password, const QString& customerGroup, double credit,
                      double payment, std::int32_t expirationDays);
// The ticket of a customer account; the password is printed as the customer needs it.
void PrintPrepaidCard(const QString& customerId, const QString& password, const QString& customerGroup, double credit,
                      double payment, std::int32_t expirationDays);

} // namespace ReceiptPrinting
} // namespace ov::console
