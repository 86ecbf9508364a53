#pragma once

#include "server/sessions/SessionBill.h"

namespace ov::test {

struct FakeCustomer : SessionCustomer {
    QString id;
    bool canChange = false;
    QString group;
    Currency remaining, total, payment, balance;

    QString CustomerID() const override { return id; }
    QString SessionID() const override { return id; }
    bool CanChangePassword() const override { return canChange; }
    QString RateGroup() const override { return group; }
    Currency RemainingAmount() const override { return remaining; }
    Currency TotalAmount() const override { return total; }
    Currency TotalPayment() const override { return payment; }
    Currency Balance() const override { return balance; }
};

struct FakeBill : SessionBill {
    std::int32_t id = 0;
    AutomationDate logon;
    std::int32_t elapsed = 0;
    QString priceList;
    Currency rate, total;
    double paid = 0;
    QString credit;
    std::int32_t remaining = 0;
    double points = 0;
    bool logoff = false;
    std::shared_ptr<SessionCustomer> customer;
    int minutesMetered = 0;
    int finished = 0;

    std::int32_t BillId() const override { return id; }
    AutomationDate LogonTime() const override { return logon; }
    std::int32_t ElapsedTime() const override { return elapsed; }
    QString PriceList() const override { return priceList; }
    Currency BIllingRate() const override { return rate; }
    Currency rTotalAmount() const override { return total; }
    double Payment() const override { return paid; }
    QString CreditDesc() const override { return credit; }
    std::int32_t RemainingTime() const override { return remaining; }
    double TotalPoints() const override { return points; }
    bool toLogoff() const override { return logoff; }
    std::shared_ptr<SessionCustomer> currCustomer() const override { return customer; }
    void MeterMinute() override
    {
        ++minutesMetered;
        ++elapsed;
    }
    void FinishBill() override { ++finished; }
};

} // namespace ov::test
