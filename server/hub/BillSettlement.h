#pragma once

#include "common/automation/Currency.h"
#include "common/automation/Expected.h"
#include "server/datastore/BillRows.h"
#include "server/datastore/StoreError.h"
#include "server/hub/PaymentsDuringCopy.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace ov {

class OVBill;
class OVWorkstation;
class OVWorkstations;
class SiteExchange;
template <class T>
class MemberTable;
struct BillingServices;
struct ServerContext;

// Money taken at the desk: payments and credit for bills, closing and
// reopening them, and payments into an account without a bill. Each change of
// a bill row and the customer's totals is kept whole or not at all.
class BillSettlement {
public:
    // Results of CustomerPayment besides 0 (done).
    static constexpr std::int32_t NotStored = 3251;

    // The hub for its workstations and logged-on customers; the exchange hears of reopened bills.
    BillSettlement(OVWorkstations& hub, BillingServices& billing, SiteExchange& exchange);

    // Registers these members on the hub's table; the hub exposes this object.
    static void addMembers(MemberTable<OVWorkstations>& table);

    // Each of these refuses with NotStored and why (also written to the event
    // log) when it changes nothing: a missing bill, one in the wrong state, a
    // store that refused. Without an open shift those that need one return at
    // once, refusing nothing. Money or points below zero are a refund or a
    // correction at the desk.
    Expected<void> makePaid(std::int32_t ID);
    Expected<void> BillPayment(std::int32_t ID, double Amount, std::int16_t pCloseBill);
    Expected<void> CloseBill(std::int32_t ID, const QString& pCustomerId, double pBilled, double pPayment,
                             double AwardedPoints = 0, double AmountPaidPoints = 0);
    Expected<void> ReOPenBill(std::int32_t ID, const QString& pCustomerId, double pBilled, double pPayment,
                              double AwardedPoints, double PointsPayment);
    Expected<void> BillCredit(std::int32_t ID, double Amount);
    std::int32_t CustomerPayment(const QString& CustomerID, double Amount, QString& ErrorMsg,
                                 std::int32_t* cpBillID = nullptr, const QString& CustomerGroup = {});

    // A compaction's copy begins (before the connection closes) and ends (the
    // new file open, before the kept writes go into it): meanwhile a payment
    // into an account is kept in the journal and answered once it is on disk.
    void copyBegins();
    void copyEnds() { duringCopy_.close(); }

private:
    struct Amounts {
        double billed, paid, points, pointsPaid;
    };
    Expected<void> closeRow(std::int32_t ID, const QString& customer, double billed, double paid, double points,
                            double pointsPaid);
    Unexpected<Failure> refused(const QString& why);
    Expected<void> closeSteps(std::int32_t ID, const QString& customer, bool customerMissing, const Amounts& a);
    Expected<std::int32_t> addPayment(const QString& customer, double amount, const QString& group);
    PaymentRow paymentRow(const QString& customer, double amount, const QString& group) const;
    Expected<void> keepBillPayment(std::int32_t ID, double Amount, std::int16_t pCloseBill);
    std::int32_t keepPayment(const QString& customer, double amount, QString& ErrorMsg, std::int32_t* cpBillID,
                             const QString& group);
    void tookPayment(const QString& customer, double amount, std::int32_t id, std::int32_t* cpBillID);
    void forSessionsOf(std::int32_t ID, const std::function<void(OVWorkstation&, OVBill&)>& change);
    void refreshSession(OVWorkstation& ws, OVBill& bill);
    static Currency balanceWithCredit(const OVBill& bill, Currency granted);

    OVWorkstations& hub_;
    ServerContext& context_;
    BillingServices& billing_;
    SiteExchange& exchange_;
    PaymentsDuringCopy duringCopy_;
};

} // namespace ov
