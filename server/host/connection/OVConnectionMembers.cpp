/*
 * Builds the table that binds member names, as callers write them, to OVConnection's methods. The
 * add functions each chain one group of entries onto the table they are handed, and members() runs
 * them in turn and keeps the result. Entries bind a method pointer directly, except where an
 * argument has to be converted first or there is no work to do.
 */
#include "server/host/connection/OVConnection.h"

#include "common/automation/Conversions.h"
#include "common/hub/HubMembers.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using C = OVConnection;
namespace Member = HubMembers::Connection;

// An optional 32-bit bill id: not given, or not a number, is 0 (every bill).
std::int32_t billArgument(const Variant& value)
{
    if (value.isMissing() || value.isEmpty())
        return 0;
    // Text that does not convert gives the same 0 as a missing id, so a mistyped BillId widens the
    // request instead of failing it.
    return toLong(value).value_or(0);
}

// A member whose subsystem is not part of this server yet: it does nothing and
// returns an empty value, as a member whose work did nothing.
void notDone(C&) {}

void addObjectMembers(MemberTable<C>& t)
{
    t.method(u"GetConnection"_s, &C::GetConnection)
        .method(Member::Workstations, &C::Workstations)
        .method(u"CentralServer"_s, &C::CentralServer)
        .method(u"OVDatabase"_s, &C::OVDatabase)
        .method(u"WebEncodings"_s, &C::WebEncodings)
        .method(u"WebEncoding"_s, &C::WebEncoding);
}

void addReloadMembers(MemberTable<C>& t)
{
    t.method(u"ReloadPriceLists"_s, &C::ReloadPriceLists)
        .method(u"ReloadApplications"_s, &C::ReloadApplications)
        .method(u"ReloadRates"_s, &C::ReloadRates)
        .method(u"ReloadSecurityProfile"_s, &C::ReloadSecurityProfile)
        .method(u"ReloadAdvertisementProfiles"_s, &C::ReloadAdvertisementProfiles)
        .method(u"ReloadWorkstationGroups"_s, &C::ReloadWorkstationGroups)
        .method(u"ShowForm"_s, &C::ShowForm);
}

void addTextMembers(MemberTable<C>& t)
{
    t.method(u"GetMessage"_s, &C::GetMessage)
        .method(u"GetActiveCharset"_s, &C::GetActiveCharset)
        .method(u"GetOVMessage"_s, &C::GetOVMessage);
}

void addPageAndMaintenanceMembers(MemberTable<C>& t)
{
    // RestorePages does nothing: single pages are restored by RestorePage.
    t.method(u"ImportPages"_s, &C::ImportPages)
        .method(u"RestorePages"_s, notDone)
        .method(u"CheckFile"_s, &C::CheckFile)
        .method(u"RestorePage"_s, &C::RestorePage)
        .method(u"CompactRepairDatabase"_s, &C::CompactRepairDatabase)
        .method(u"BackupDatabase"_s, &C::BackupDatabase)
        .method(u"RestoreDatabase"_s, &C::RestoreDatabase);
}

void addOrderAndWindowMembers(MemberTable<C>& t)
{
    // A call without BillId gets the default Variant(), which billArgument turns into 0. The
    // lambda is needed because OrdersNumber itself takes a plain 32-bit number, not a Variant.
    t.method(Member::OrdersNumber, [](C& c, const Variant& BillId) { return c.OrdersNumber(billArgument(BillId)); },
             defaults(Variant()))
        .method(u"RetrieveOrderedServices"_s,
                [](C& c, Variant& rArray, const Variant& BillId) {
                    // rArray is passed on by reference, so what RetrieveOrderedServices writes
                    // reaches the Variant the table handed in.
                    return c.RetrieveOrderedServices(rArray, billArgument(BillId));
                },
                defaults(Variant()))
        .method(u"RetrieveOpenApps"_s, &C::RetrieveOpenApps)
        .method(u"OpenAppsNumber"_s, &C::OpenAppsNumber);
}

void addCounterMembers(MemberTable<C>& t)
{
    t.method(u"GetCASID"_s, &C::GetCASID).method(u"CustomerUpdate"_s, &C::CustomerUpdate);
}

} // namespace

const MemberTable<OVConnection>& OVConnection::members()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid and later calls add nothing twice.
    static const MemberTable<OVConnection> table = [] {
        MemberTable<OVConnection> t(u"OVConnection"_s);
        addObjectMembers(t);
        addReloadMembers(t);
        addTextMembers(t);
        addPageAndMaintenanceMembers(t);
        addOrderAndWindowMembers(t);
        addCounterMembers(t);
        return t;
    }();
    return table;
}

} // namespace ov
