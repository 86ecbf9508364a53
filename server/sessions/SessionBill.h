#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/Currency.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace ov {

// What a workstation reads of its session's customer (the account object of the
// logon check).
class SessionCustomer {
public:
    virtual ~SessionCustomer() = default;
    virtual QString CustomerID() const = 0;
    virtual QString SessionID() const = 0;
    virtual bool CanChangePassword() const = 0;
    virtual QString RateGroup() const = 0;
    virtual Currency RemainingAmount() const = 0;
    virtual Currency TotalAmount() const = 0;
    virtual Currency TotalPayment() const = 0;
    virtual Currency Balance() const = 0;
};

// What a workstation and the status documents read of the session bill, and the
// two things the workstation asks of it: charge a minute, finish at logoff.
class SessionBill {
public:
    virtual ~SessionBill() = default;
    virtual std::int32_t BillId() const = 0;
    virtual AutomationDate LogonTime() const = 0;
    virtual std::int32_t ElapsedTime() const = 0;
    virtual QString PriceList() const = 0;
    virtual Currency BIllingRate() const = 0;
    virtual Currency rTotalAmount() const = 0;
    virtual double Payment() const = 0;
    virtual QString CreditDesc() const = 0;
    virtual std::int32_t RemainingTime() const = 0;
    virtual double TotalPoints() const = 0;
    virtual bool toLogoff() const = 0;
    virtual std::shared_ptr<SessionCustomer> currCustomer() const = 0;

    virtual void MeterMinute() = 0;
    virtual void FinishBill() = 0;
};

} // namespace ov
