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
    : options_(hub.context().options),
      log_([&hub](const QString& text) { hub.context().log(QStringLiteral("Server"), text); }),
      changes_(*billing.store.gateway(), billing.store, hub.context().codePage, log_),
      export_(*billing.store.gateway(), [&hub] { return localSiteOf(hub); }),
      pull_(hub.context().options, network_, billing.counters, changes_),
      notices_(hub.context().options, network_, export_),
      multiSite_(std::make_shared<OVMultiSite>(hub.context().options, *billing.store.gateway(), network_, export_, log_))
{
}

void SiteExchange::billReopened(std::int32_t BillId)
{
    if (options_.gMultiSiteEnabled == 0)
        return;
    notices_.RequestDeleteBill(BillId);
}

} // namespace ov
