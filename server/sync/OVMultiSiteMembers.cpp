// The catalogue download's members by name.
#include "server/sync/OVMultiSite.h"

#include <utility>

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using M = OVMultiSite;
using enum CatalogueKind;

struct TopicNames {
    const char* link;
    const char* request;
    const char* process;
    const char* status;
};

constexpr TopicNames Names[CatalogueKinds] = {
    {"PriceListsLink", "RequestPriceLists", "ProcessPriceLists", "PriceListsDownloadStatus"},
    {"SecurityProfilesLink", "RequestSecurityProfiles", "ProcessSecurityProfiles", "SecurityProfilesDownloadStatus"},
    {"CustomerGroupsLink", "RequestCustomerGroups", "ProcessCustomerGroups", "CustomerGroupsDownloadStatus"},
    {"AdProfilesLink", "RequestAdProfiles", "ProcessADProfiles", "ADProfilesDownloadStatus"},
    {"LanguagesLink", "RequestLanguages", "ProcessLanguages", "LngDownloadStatus"},
    {"WorkstationGroupsLink", "RequestWorkstationGroups", "ProcessWorkstationGroups", "WsGroupDownloadStatus"},
    {"ServicesLink", "RequestServices", "ProcessServices", "ItemsServicesDownloadStatus"},
};

template <CatalogueKind Kind>
QString link(M& site)
{
    return site.link(Kind);
}

template <CatalogueKind Kind>
void request(M& site)
{
    site.request(Kind);
}

// The reply text is passed by reference and left as it is.
template <CatalogueKind Kind>
void process(M& site, QString& reply)
{
    site.process(Kind, reply);
}

template <CatalogueKind Kind>
std::int32_t status(M& site)
{
    return site.status(Kind);
}

template <CatalogueKind Kind>
void addTopic(MemberTable<M>& t)
{
    const TopicNames& names = Names[static_cast<int>(Kind)];
    t.method(QString::fromLatin1(names.link), link<Kind>);
    t.method(QString::fromLatin1(names.request), request<Kind>);
    t.method(QString::fromLatin1(names.process), process<Kind>);
}

template <CatalogueKind Kind>
void addStatus(MemberTable<M>& t)
{
    t.method(QString::fromLatin1(Names[static_cast<int>(Kind)].status), status<Kind>);
}

template <int... I>
void addAll(MemberTable<M>& t, std::integer_sequence<int, I...>)
{
    (addTopic<static_cast<CatalogueKind>(I)>(t), ...);
    t.method(u"ResetDownloadStatus"_s, &M::ResetDownloadStatus);
    (addStatus<static_cast<CatalogueKind>(I)>(t), ...);
    t.method(u"ProcessResponse"_s, &M::ProcessResponse);
}

} // namespace

const MemberTable<OVMultiSite>& OVMultiSite::members()
{
    static const MemberTable<M> table = [] {
        MemberTable<M> t(u"OVMultiSite"_s);
        addAll(t, std::make_integer_sequence<int, CatalogueKinds>());
        return t;
    }();
    return table;
}

} // namespace ov
