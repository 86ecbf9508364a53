#include "server/hub/Tickets.h"

#include "server/datastore/RowReader.h"
#include "server/datastore/TableColumns.h"
#include "server/datastore/ReaderRows.h"
#include "server/hub/RandomSource.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/CustomerCredentials.h"
#include "server/sessions/ServerContext.h"
#include "server/sync/SynchCounters.h"

#include <cmath>

namespace ov {

using namespace Qt::StringLiterals;

namespace {
const QString Letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;

// A letter code from 'first' to 'first' + 25; the ends come half as often.
QChar letterFrom(char16_t first, double r)
{
    return QChar(static_cast<char16_t>(first + static_cast<int>(std::nearbyint(r * 25)))); // ties to even
}
} // namespace

Tickets::Tickets(ServerContext& context, BillingServices& billing, RandomSource& random)
    : context_(context), billing_(billing), random_(&random)
{
}

QString Tickets::ExpandPattern(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size());
    for (const QChar c : pattern) {
        switch (c.unicode()) {
        case u'#': out += QChar(u'0' + static_cast<int>(random_->next() * 10)); break;
        case u'@': out += letterFrom(u'A', random_->next()); break;
        case u'&': out += letterFrom(u'a', random_->next()); break;
        case u'$': out += Letters.at(static_cast<int>(random_->next() * Letters.size())); break;
        default: out += c; break;
        }
    }
    return out;
}

bool Tickets::customerExists(const QString& id)
{
    return hasRow(billing_.store.gateway()->customer(id)).value_or(false);
}

// The answer is only true or false: the event log tells a page's author why.
bool Tickets::noCard(const QString& GroupID, const QString& why)
{
    billing_.store.gateway()->WriteLog(u"Server"_s, u"No ticket was made for the customer group '%1': %2"_s.arg(GroupID, why));
    return false;
}

// Nothing is stored or reserved: the id is taken only when SaveCard stores it.
bool Tickets::GenerateCard(const QString& GroupID, Variant& CustomerID, Variant& Password)
{
    const RecordsetPtr group = billing_.store.gateway()->CustomerGroup(GroupID);
    if (!hasRow(group).value_or(false))
        return noCard(GroupID, u"there is no such group."_s);
    const RecordsetRow row(group);
    const std::optional<QString> idPattern = row.get<QString>(CustomerGroups::cgIDPattern);
    const std::optional<QString> passwordPattern = row.get<QString>(CustomerGroups::cgPasswordPattern);
    if (!idPattern || !passwordPattern)
        return noCard(GroupID, u"the group has no cgIDPattern or no cgPasswordPattern."_s);
    for (int attempt = 0; attempt < Tries; ++attempt) {
        const QString id = context_.options.gUniqueLocalServerPrefix + ExpandPattern(*idPattern);
        if (id.isEmpty() || customerExists(id))
            continue;
        Password = Variant(ExpandPattern(*passwordPattern));
        CustomerID = Variant(id);
        return true;
    }
    return noCard(GroupID, u"%1 tries of cgIDPattern found no id that is free and not empty."_s.arg(Tries));
}

Expected<void> Tickets::checkNewAccount(const QString& CustomerID, const QString& cPassword) const
{
    return CustomerCredentials::checkNewAccount(CustomerID, cPassword, context_.codePage);
}

Expected<void> Tickets::saveCard(const QString& CustomerID, const QString& cPassword, const QString& CGroup,
                                    bool cEnabled, std::int16_t cChangePassword, double cCredit,
                                    std::int32_t cExpirationDays, bool loyalty)
{
    if (const Expected<void> taken = checkNewAccount(CustomerID, cPassword); !taken)
        return taken;
    OVdb& db = *billing_.store.gateway();
    const RecordsetPtr group = db.CustomerGroup(CGroup);
    if (!hasRow(group).value_or(false))
        return Unexpected(Failure{StoreErrors::NoCurrentRecord, CGroup, u"No customer group of that id."_s});
    const RecordsetRow row(group);
    const Expected<int> added = db.addTicketCustomer({
        .id = CustomerID,
        .password = cPassword,
        .group = CGroup,
        .site = context_.options.gLocalSiteID,
        .enabled = cEnabled,
        .canChangePassword = cChangePassword,
        .credit = cCredit,
        .loyalty = loyalty,
        .type = loyalty ? LoyaltyType : PrepaidType,
        .expirationDays = cExpirationDays,
        .loyaltyMember = row.getOr(CustomerGroups::cgLoyaltyMember, false),
        .pointsExpDays = row.getOr(CustomerGroups::cgPointsExpDays, std::int32_t{0}),
        .startupPoints = row.getOr(CustomerGroups::cgStartupPoints, 0.0),
        .synchId = billing_.counters.gCASID(),
    });
    if (!added)
        return Unexpected(added.error());
    const Expected<std::int32_t> counter = billing_.counters.nextCustomerSynchID();
    if (!counter)
        return Unexpected(counter.error());
    return {};
}

// cPayment is accepted and stored nowhere.
bool Tickets::SaveCard(const QString& CustomerID, const QString& cPassword, const QString& CGroup, bool cEnabled,
                       std::int16_t cChangePassword, double cCredit, double, std::int32_t cExpirationDays,
                       std::int16_t LoyaltyCard)
{
    StoreChange change(billing_.store);
    return change
        .commit(saveCard(CustomerID, cPassword, CGroup, cEnabled, cChangePassword, cCredit, cExpirationDays,
                         LoyaltyCard != 0))
        .has_value();
}

} // namespace ov
