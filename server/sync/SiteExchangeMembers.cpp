// The hub's members for the exchange with the central server and for the
// synchronisation counters.
#include "server/sync/SiteExchange.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillingServices.h"
#include "server/sync/SynchCounters.h"

#include <pugixml.hpp>

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using H = OVWorkstations;

// Late-bound callers hand the pull request over as text: it is read as the
// web host reads a request body, so text that is not XML asks from the start.
template <QString (SiteDataExport::*Process)(const pugi::xml_document&)>
QString processText(SiteDataExport& exchange, const QString& xmlData)
{
    const QByteArray bytes = xmlData.toUtf8();
    pugi::xml_document document;
    document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default,
                         pugi::encoding_utf8);
    return (exchange.*Process)(document);
}

void addCounters(MemberTable<H>& table)
{
    table.part<SynchCounters>([](H& hub) { return hub.billing() ? &hub.billing()->counters : nullptr; })
        .method(u"getSynchID"_s, &SynchCounters::getSynchID)
        .method(u"SetSynchID"_s, &SynchCounters::SetSynchID)
        .method(u"LoadLocalSynchID"_s, &SynchCounters::LoadLocalSynchID)
        .method(u"SetLocalSynchID"_s, &SynchCounters::SetLocalSynchID)
        .method(u"SetBillingDetailsSynchID"_s, &SynchCounters::SetBillingDetailsSynchID);
}

void addExport(MemberTable<H>& table)
{
    table.part<SiteDataExport>([](H& hub) { return hub.exchange() ? &hub.exchange()->dataExport() : nullptr; })
        .method(u"GetLocalBillingData"_s, &SiteDataExport::GetLocalBillingData)
        .method(u"GenerateBillXML"_s, &SiteDataExport::GenerateBillXML)
        .method(u"GetLocalCABalanceChanges"_s, &SiteDataExport::GetLocalCABalanceChanges)
        .method(u"GetLocalCustomerAccounts"_s, &SiteDataExport::GetLocalCustomerAccounts)
        .method(u"ProcessBillingRequest"_s, processText<&SiteDataExport::ProcessBillingRequest>)
        .method(u"ProcessCustomersAccountsRequest"_s, processText<&SiteDataExport::ProcessCustomersAccountsRequest>)
        .method(u"ProcessCustomerBalanceChanges"_s, processText<&SiteDataExport::ProcessCustomerBalanceChanges>);
}

void addRequests(MemberTable<H>& table)
{
    table.part<CustomerPull>([](H& hub) { return hub.exchange() ? &hub.exchange()->pull() : nullptr; })
        .method(u"SaveCustomerChanges"_s, &CustomerPull::SaveCustomerChanges)
        .method(u"CustomerAccountsLink"_s, &CustomerPull::CustomerAccountsLink)
        .method(u"RequestCustomerAccounts"_s, &CustomerPull::RequestCustomerAccounts);
    table.part<CentralNotices>([](H& hub) { return hub.exchange() ? &hub.exchange()->notices() : nullptr; })
        .method(u"SendMessageA"_s, &CentralNotices::SendMessageA)
        .method(u"DeleteBillLink"_s, &CentralNotices::DeleteBillLink)
        .method(u"RequestDeleteBill"_s, &CentralNotices::RequestDeleteBill);
}

} // namespace

void SiteExchange::addMembers(MemberTable<OVWorkstations>& table)
{
    addCounters(table);
    addExport(table);
    addRequests(table);
}

} // namespace ov
