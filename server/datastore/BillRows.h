#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/Currency.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov {

// What a running bill writes into its Billing row.
struct RunningBillRow {
    QString customer;
    QString customerGroup;
    QString wsName;
    QString site;
    QString employee;
    AutomationDate time;
    Currency amount, unroundedAmount;
    double payment = 0;
    double credit = 0;
    bool loyalty = false;
    std::int32_t shift = 0;
    std::int32_t timeLeft = 0;
    double points = 0;
};

// What a running bill writes into its computer-use line.
struct ComputerUseRow {
    std::int32_t bill = 0;
    AutomationDate start;
    std::int32_t minutes = 0;
    QString priceList;
    QString wsName;
    QString site;
    QString description;
    QString unit;
    Currency amount, unroundedAmount;
    bool loyalty = false;
    double points = 0;
};

// A payment into an account: a closed stored bill row without an amount billed.
struct PaymentRow {
    // The row's id when the server handed it out itself; 0: the file hands one out.
    std::int32_t id = 0;
    QString customer;
    double amount = 0;
    std::int32_t shift = 0;
    AutomationDate time;
    QString customerGroup;
    std::int32_t synchId = 0;
    QString site;
    QString employee;
};

// One account movement.
struct AccountMovement {
    QString customer;
    std::int32_t synchId = 0;
    double billed = 0;
    double paid = 0;
    double pointsPaid = 0;
    double pointsAwarded = 0;
    QString site;
};

// One suite billing record of a bill's service line.
struct SuiteRecord {
    std::int32_t bill = 0;
    double amount = 0;
    QString customer;
    AutomationDate time;
    QString wsName;
    std::int32_t shift = 0;
    std::optional<QString> customerGroup;
    std::optional<QString> suite;
    QString serviceId;
    std::optional<QString> description;
    double quantity = 0;
    std::optional<QString> unit;
    Currency rate;
    std::int32_t dayId = 0;
};

// A payment in loyalty points: a closed bill paid in points. A ticket bought
// with points bills no amount, so neither its bill nor its line names one.
struct LoyaltyPaymentRow {
    QString customer;
    QString customerGroup;
    QString site;
    AutomationDate time;
    double money = 0;
    double points = 0;
    std::int32_t shift = 0;
    std::int32_t synchId = 0;
    bool billsAmount = true;
};

// The one line of a loyalty payment's bill.
struct LoyaltyPaymentLineRow {
    std::int32_t bill = 0;
    std::int16_t serviceType = 0;
    QString serviceId;
    QString description;
    QString unit;
    QString site;
    AutomationDate time;
    double tax = 0;
    double quantity = 0;
    double money = 0;
    double points = 0;
    bool billsAmount = true;
};

// A ticket's customer account; a ticket bought with points keeps its credit
// in the loyalty credit.
struct TicketCustomerRow {
    QString id;
    QString password;
    QString group;
    QString site;
    bool enabled = false;
    std::int16_t canChangePassword = 0;
    double credit = 0;
    bool loyalty = false;
    std::int16_t type = 0;
    std::int32_t expirationDays = 0;
    bool loyaltyMember = false;
    std::int32_t pointsExpDays = 0;
    double startupPoints = 0;
    std::int32_t synchId = 0;
};

} // namespace ov
