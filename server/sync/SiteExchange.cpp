#include "server/sync/SiteExchange.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/ServerContext.h"

namespace ov {

namespace {

LocalSite localSiteOf(const OVWorkstations& hub)
{
    const ServerAddress address = hub.ServerSettings();
    return {hub.context().options.gLocalSiteID, address.serverNameOrIp, address.httpPort};
}

} // namespace

SiteExchange::SiteExchange(OVWorkstations& hub, BillingServices& billing)
    : log_([&hub](const QString& text) { hub.context().log(QStringLiteral("Server"), text); }),
      changes_(*billing.store.gateway(), billing.store, log_),
      export_(*billing.store.gateway(), [&hub] { return localSiteOf(hub); }),
      pull_(hub.context().options, network_, billing.counters, changes_),
      notices_(hub.context().options, network_, export_), options_(hub.context().options),
      db_(*billing.store.gateway())
{
}

const OVMultiSitePtr& SiteExchange::multiSite()
{
    if (!multiSite_)
        multiSite_ = std::make_shared<OVMultiSite>(options_, db_, network_, export_, log_);
    return multiSite_;
}

void SiteExchange::billReopened(OVWorkstations& hub, std::int32_t BillId)
{
    if (hub.context().options.gMultiSiteEnabled == 0)
        return;
    if (SiteExchange* exchange = hub.exchange())
        exchange->notices().RequestDeleteBill(BillId);
}

} // namespace ov

namespace ov {

SiteExchange* OVWorkstations::exchange()
{
    if (!exchange_ && context_.billing)
        exchange_ = std::make_shared<SiteExchange>(*this, *context_.billing);
    return exchange_.get();
}

} // namespace ov
