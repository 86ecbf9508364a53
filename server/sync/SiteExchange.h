#pragma once

#include "server/sync/CentralNotices.h"
#include "server/sync/CustomerChanges.h"
#include "server/sync/CustomerPull.h"
#include "server/sync/OVMultiSite.h"
#include "server/sync/SiteDataExport.h"

#include <QNetworkAccessManager>

#include <cstdint>
#include <functional>

namespace ov {

class OVWorkstations;
struct OptionValues;
struct BillingServices;
template <class T>
class MemberTable;

// The hub's exchange with the central server of multi-site mode: the answers
// to its pulls, the customer pull, the reopened-bill notice and the generic
// send, sharing one network access on the server's thread.
class SiteExchange {
public:
    SiteExchange(OVWorkstations& hub, BillingServices& billing);

    SiteDataExport& dataExport() { return export_; }
    CustomerPull& pull() { return pull_; }
    CentralNotices& notices() { return notices_; }
    // The catalogue downloads, one object for the life of the exchange.
    const OVMultiSitePtr& multiSite() const { return multiSite_; }

    // Registers the exchange's members and the counters' on the hub's table.
    static void addMembers(MemberTable<OVWorkstations>& table);

    // After a bill was reopened: the central server hears of it while
    // multi-site mode is on.
    void billReopened(std::int32_t BillId);

private:
    const OptionValues& options_;
    // Where the exchange tells the operator of a reply it did not take.
    std::function<void(const QString&)> log_;
    QNetworkAccessManager network_;
    CustomerChanges changes_;
    SiteDataExport export_;
    CustomerPull pull_;
    CentralNotices notices_;
    OVMultiSitePtr multiSite_;
};

} // namespace ov
