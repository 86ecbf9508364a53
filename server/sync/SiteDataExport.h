#pragma once

#include "server/sync/SynchronizationPulls.h"
#include "server/sync/LocalSite.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace ov {

class OVdb;
class Recordset;
class XmlWriter;

// The site's answers to the central server's pulls: the next batch of closed
// bills with their lines, of customer account updates or of customers after
// the counter value the central server names. Every answer is read from the
// store as it is now; the site keeps no record of what was pulled.
class SiteDataExport : public SynchronizationPulls {
public:
    SiteDataExport(OVdb& db, std::function<LocalSite()> localSite);

    QString GetLocalBillingData(std::int32_t SynchID);
    QString GetLocalCABalanceChanges(std::int32_t SynchID);
    QString GetLocalCustomerAccounts(std::int32_t SynchID);
    // The Bill element of one bill; empty when the store has no such bill.
    QString GenerateBillXML(std::int32_t bID);
    // The site header alone, as the site's own requests carry it.
    QString LocalServerXML() const;

    // A pull request names the value in its first SynchID element, wherever
    // it stands; anything else (no such element, not a number, not a document) asks from the start.
    QString ProcessBillingRequest(const pugi::xml_document& xmlData) override;
    QString ProcessCustomersAccountsRequest(const pugi::xml_document& xmlData) override;
    QString ProcessCustomerBalanceChanges(const pugi::xml_document& xmlData) override;
    static std::int32_t requestedSynchID(const pugi::xml_document& xmlData);

private:
    // The root with SynchID, the site header and RecordsNumber; open for the records.
    void startReply(XmlWriter& out, const char* root, std::int32_t SynchID, int records) const;
    void writeLinesOf(XmlWriter& out, std::int32_t billId);

    OVdb& db_;
    std::function<LocalSite()> localSite_;
};

} // namespace ov
