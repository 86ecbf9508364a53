#pragma once

#include "common/automation/Variant.h"
#include "server/datastore/StoreError.h"
#include "server/hub/LineRefusal.h"

#include <QString>

#include <cstdint>

namespace ov {

class OVWorkstations;
class Tickets;
template <class T>
class MemberTable;
struct BillingServices;
struct ServerContext;

// Loyalty points spent on a service or on a ticket, their validity period
// and the program's membership. A payment is one change of the store: the
// ticket, the bill and its line, the counters, the activation and the
// account, all kept or none.
class LoyaltyPoints {
public:
    static constexpr std::int16_t NoShift = 1010;
    static constexpr std::int16_t NotEnoughPoints = 9036;
    static constexpr std::int16_t NotMember = 9037;
    static constexpr std::int16_t TicketType = 4;
    static constexpr std::int16_t Expired = -1;
    static constexpr std::int16_t NotExpired = 0;

    // The hub for its logged-on customers' sessions; a ticket bought with points goes to the tickets.
    LoyaltyPoints(OVWorkstations& hub, BillingServices& billing, Tickets& tickets);

    static void addMembers(MemberTable<OVWorkstations>& table);

    struct Payment {
        QString customer, serviceId;
        std::int16_t type = 0;
        QString description, unit;
        double tax = 0, quantity = 0, priceInPoints = 0, priceInUnits = 0;
        QString ticketId, ticketPassword;
        std::int16_t canChangePassword = 0;
        std::int32_t expirationDays = 0;
    };
    // Nothing when paid, else why not.
    LineOutcome pay(const Payment& payment);

    Variant CustomerLoyaltyPayment(const Payment& payment, Variant* ErrorCode, Variant* ErrorStatus);
    std::int16_t CustomerPointsExpired(const QString& CustomerID);
    void CustomerActivateLoytaltyProgram(const QString& cID);
    Variant CustomerLoyaltyMember(const QString& cID, Variant* ErrorCode, Variant* ErrorStatus);

private:
    Expected<void> paySteps(const Payment& payment, const QString& group, double points, double money);
    Expected<std::int32_t> addBill(const Payment& payment, const QString& group, double points, double money);
    Expected<void> addLine(const Payment& payment, std::int32_t billId, double points, double money);
    Expected<void> activate(const QString& customer);
    void tellSessions(const QString& customer, double points, double money);

    OVWorkstations& hub_;
    ServerContext& context_;
    BillingServices& billing_;
    Tickets& tickets_;
};

} // namespace ov
