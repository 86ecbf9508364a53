#pragma once

#include "common/automation/Variant.h"
#include "server/datastore/StoreError.h"

#include <QString>

#include <cstdint>

namespace ov {

class OVWorkstations;
class RandomSource;
template <class T>
class MemberTable;
struct BillingServices;
struct ServerContext;

// Customer accounts made on demand: prepaid tickets and tickets bought with
// loyalty points. Ids and passwords are drawn from the patterns of the
// ticket's customer group; a ticket and the customers counter it takes are
// stored together or not at all.
class Tickets {
public:
    static constexpr int Tries = 20;
    static constexpr std::int16_t PrepaidType = 1;
    static constexpr std::int16_t LoyaltyType = 3;

    Tickets(ServerContext& context, BillingServices& billing, RandomSource& random);

    static void addMembers(MemberTable<OVWorkstations>& table);

    bool GenerateCard(const QString& GroupID, Variant& CustomerID, Variant& Password);
    bool SaveCard(const QString& CustomerID, const QString& cPassword, const QString& CGroup, bool cEnabled,
                  std::int16_t cChangePassword, double cCredit, double cPayment, std::int32_t cExpirationDays,
                  std::int16_t LoyaltyCard = 0);
    // SaveCard as a step of the caller's change; an id or password that a
    // workstation could not carry is refused (CustomerCredentials).
    Expected<void> saveCard(const QString& CustomerID, const QString& cPassword, const QString& CGroup,
                               bool cEnabled, std::int16_t cChangePassword, double cCredit,
                               std::int32_t cExpirationDays, bool loyalty);

    // The id and password of a new ticket as the workstations' code page must carry them (CustomerCredentials).
    Expected<void> checkNewAccount(const QString& CustomerID, const QString& cPassword) const;

    void setRandomSource(RandomSource& random) { random_ = &random; }

private:
    QString ExpandPattern(const QString& pattern);
    bool customerExists(const QString& id);
    bool noCard(const QString& GroupID, const QString& why);

    ServerContext& context_;
    BillingServices& billing_;
    RandomSource* random_;
};

} // namespace ov
