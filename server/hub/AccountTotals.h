#pragma once

#include "common/automation/Variant.h"
#include "server/datastore/StoreError.h"

#include <QString>

#include <cstdint>

namespace ov {

class OVWorkstations;
template <class T>
class MemberTable;
struct BillingServices;
struct LeftBillState;
struct ServerContext;

// The customers' running totals and their account movements, and the start-up
// step that stores the bills of sessions a previous run left running.
class AccountTotals {
public:
    static constexpr std::int32_t Done = 0;
    static constexpr std::int32_t NoSuchCustomer = 3021;

    AccountTotals(ServerContext& context, BillingServices& billing) : context_(context), billing_(billing) {}

    // Registers these members on the hub's table; the hub exposes this object.
    static void addMembers(MemberTable<OVWorkstations>& table);

    std::int32_t UpdateCustomerAccountBalance(const QString& cID, double pAmount, double pPayment, double Points = 0,
                                              double PointsPayment = 0);
    bool InsertCustomerAccountUpdate(const QString& cID, double AmountBilled, double AmountPaid,
                                     double AmountPaidPoints, double Points = 0);
    // Both of the above, in the caller's change.
    Expected<void> moveAccount(const QString& cID, double billed, double paid, double pointsAwarded,
                                  double pointsPaid);
    // The same for a site given (a write kept from an earlier run, before the options are read).
    static Expected<void> moveAccountAt(BillingServices& billing, const QString& site, const QString& cID,
                                        double billed, double paid, double pointsAwarded, double pointsPaid);
    // The movement alone, in the caller's change: for a customer whose row is gone.
    Expected<void> insertMovement(const QString& cID, double billed, double paid, double pointsPaid,
                                     double pointsAwarded);

    void MakeBillsAndAccountsTotals();
    void ResetBillingHistory(const QString& CustomerID);
    static double CustomerAmount(const OVWorkstations& hub, const QString& CustomerID);
    bool UserProperties(const Variant& ID, Variant& Password, Variant& credit, Variant& MemberCredit);

    // The same for a site given.
    static Expected<void> insertMovementAt(BillingServices& billing, const QString& site, const QString& cID,
                                           double billed, double paid, double pointsPaid, double pointsAwarded);

private:
    LeftBillState leftBill(std::int32_t id) const;

    ServerContext& context_;
    BillingServices& billing_;
};

} // namespace ov
