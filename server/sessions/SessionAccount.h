#pragma once

#include "server/sessions/OVCustomer.h"
#include "server/sessions/SessionBill.h"

#include <memory>

namespace ov {

// The session's customer as the workstation and the status documents read it.
class SessionAccount : public SessionCustomer {
public:
    explicit SessionAccount(std::shared_ptr<OVCustomer> customer) : customer_(std::move(customer)) {}

    QString CustomerID() const override { return customer_->CustomerID; }
    QString SessionID() const override { return customer_->SessionID; }
    bool CanChangePassword() const override { return customer_->CanChangePassword; }
    QString RateGroup() const override { return customer_->RateGroup; }
    Currency RemainingAmount() const override { return customer_->RemainingAmount(); }
    Currency TotalAmount() const override { return customer_->TotalAmount(); }
    Currency TotalPayment() const override { return customer_->TotalPayment(); }
    Currency Balance() const override { return customer_->balance(); }

    const std::shared_ptr<OVCustomer>& account() const { return customer_; }

private:
    std::shared_ptr<OVCustomer> customer_;
};

} // namespace ov
