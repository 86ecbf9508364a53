#pragma once

#include "common/automation/Currency.h"
#include "console/printing/PrintDocument.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ov::console {

// One caption line of a receipt or ticket: its caption box and its two switches.
struct FieldLineSetting {
    QString caption;
    bool include = false;
    bool justify = false;
};

// What a receipt takes from the receipt settings window.
struct ReceiptLayout {
    QString leftIndent, columns;
    bool includeHeader = false;
    QString header;
    FieldLineSetting customer, billNo;
    bool includeServices = false;
    QString serviceCaption, amountCaption;
    FieldLineSetting totalAmount, tax;
    QString taxPercent;   // of computer-use lines
    FieldLineSetting date;
    bool includeFooter = false;
    QString footer;
};

// What a ticket takes from the ticket settings window.
struct TicketLayout {
    QString leftIndent, columns;
    bool includeHeader = false;
    QString header;
    FieldLineSetting customer, password, customerGroup, accountExpiration, credit, payment, tax;
    QString taxPercent;   // contained in the payment
    FieldLineSetting date;
    bool includeFooter = false;
    QString footer;
};

// One line of a bill as the hub hands it out: texts of its description, tax
// percent, amount and service type.
struct BillDetailLine {
    QString description, taxPercent, amount, serviceType;
};

struct ReceiptContent {
    std::int32_t billId = 0;
    Currency amount;
    QString customer;
    QString dateTime;   // the moment of printing, as text
};

struct TicketContent {
    QString customer, password, customerGroup;
    Currency credit, payment;
    std::int32_t expirationDays = 0;
    QString dateTime;
};

// The service type of computer use, whose lines are taxed at the receipt's own percent.
inline constexpr int ComputerUseService = 1;

// The tax contained in a tax-inclusive amount at percent / 100; nothing when
// the percent is not a number or not above 0.
Currency containedTax(Currency amount, const QString& percent);
// The tax contained in every line of a bill.
Currency billTax(const std::vector<BillDetailLine>& lines, const QString& computerUsePercent);

PrintDocument composeReceipt(const ReceiptLayout& layout, const std::vector<BillDetailLine>& lines,
                             const ReceiptContent& content);
PrintDocument composeTicket(const TicketLayout& layout, const TicketContent& content);

} // namespace ov::console
