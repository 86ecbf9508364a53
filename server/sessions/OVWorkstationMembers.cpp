// The late-bound members of OVWorkstation, in their public order.
#include "server/sessions/OVWorkstation.h"

#include "common/automation/PropertyBinding.h"
#include "common/hub/HubMembers.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/SessionBill.h"

namespace ov {

namespace {
using W = OVWorkstation;
namespace Member = HubMembers::Workstation;
using namespace Qt::StringLiterals;

// A value of the session's customer; without one the call fails, as reading
// through a missing object does.
template <class V>
DispatchResult customerValue(const std::optional<V>& value)
{
    if (!value)
        return DispatchResult::failure(DispatchErrors::ObjectRequired, u"Object required"_s);
    return DispatchResult(VariantConversion<V>::to(*value));
}

void addVariables(MemberTable<W>& t)
{
    t.get(u"Reentrant"_s, &W::Reentrant);
    t.let(u"Reentrant"_s, &W::setReentrant);
    publicVariable(t, Member::wsName, &W::wsName);
    publicVariable(t, u"wsIndex"_s, &W::wsIndex);
    publicVariable(t, u"Password"_s, &W::Password);
    publicVariable(t, u"RemainingTime"_s, &W::RemainingTime);
    publicVariable(t, u"ComputerName"_s, &W::ComputerName);
    publicVariable(t, u"ComputerIP"_s, &W::ComputerIP);
    publicVariable(t, u"winVersion"_s, &W::winVersion);
    publicVariable(t, Member::wsVirtual, &W::wsVirtual);
    publicVariable(t, u"idleTime"_s, &W::idleTime);
    publicVariable(t, u"AllocatedTime"_s, &W::AllocatedTime);
    publicVariable(t, u"AllocatedAmount"_s, &W::AllocatedAmount);
    publicVariable(t, u"InternetActive"_s, &W::InternetActive);
    publicVariable(t, Member::ActiveApp, &W::ActiveApp);
    publicVariable(t, u"ActiveAppHwnd"_s, &W::ActiveAppHwnd);
    publicVariable(t, u"BillId"_s, &W::BillId);
    objectVariable(t, u"Parent"_s, &W::Parent);
    publicVariable(t, u"ConnectTimer"_s, &W::ConnectTimer);
    publicVariable(t, u"wsLangID"_s, &W::wsLangID);
    publicVariable(t, u"wsLangVersion"_s, &W::wsLangVersion);
    publicVariable(t, u"WorkstationGroup"_s, &W::WorkstationGroup);
    publicVariable(t, u"AdvertisementProfile"_s, &W::AdvertisementProfile);
    publicVariable(t, u"SecureWorkstation"_s, &W::SecureWorkstation);
    publicVariable(t, u"SecurityPassword"_s, &W::SecurityPassword);
    publicVariable(t, u"DefaultLanguage"_s, &W::DefaultLanguage);
    publicVariable(t, u"EnableMultiLanguage"_s, &W::EnableMultiLanguage);
    publicVariable(t, u"SendCleanupOptions"_s, &W::SendCleanupOptions);
    objectVariable(t, u"currCustomer"_s, &W::currCustomer);
    publicVariable(t, u"ActiveProfile"_s, &W::ActiveProfile);
    publicVariable(t, u"ActiveWindowsUser"_s, &W::ActiveWindowsUser);
    objectVariable(t, Member::currBill, &W::currBill);
    objectVariable(t, u"req"_s, &W::req);
    objectVariable(t, u"rsp"_s, &W::rsp);
    objectVariable(t, u"openApplications"_s, &W::openApplications);
    publicVariable(t, u"Suite"_s, &W::Suite);
    publicVariable(t, u"QLTCustomerID"_s, &W::QLTCustomerID);
}

void addSessionMembers(MemberTable<W>& t)
{
    t.get(Member::CurrentUser, &W::CurrentUser);
    t.get(u"CanChangePassword"_s, [](W& w) { return customerValue(w.CanChangePassword()); });
    t.get(u"RateGroup"_s, [](W& w) { return customerValue(w.RateGroup()); });
    t.method(u"Disconnect"_s, &W::Disconnect);
    t.method(Member::Disable, &W::Disable);
    t.method(u"NoActiveShift"_s, &W::NoActiveShift);
    t.method(Member::Enable, &W::Enable);
    t.get(Member::wsState, &W::wsState);
    t.method(Member::logoffUser, &W::logoffUser);
    t.method(u"TimeTick"_s, &W::TimeTick);
    // A caller's text comes back trimmed, as the split leaves it.
    t.method(u"Process"_s, [](W& ws, QString& s) {
        const WireMessage message(s);
        s = message.text;
        ws.Process(message);
    });
}

// Both logons: the user and password come back to the caller, then the error
// code and text; the bill id, credit, payment and clean-up flag are optional.
void addLogonMembers(MemberTable<W>& t)
{
    t.method(u"LogonCustomer"_s, &W::LogonCustomer,
             defaults(Variant(), Variant(), std::int32_t(-1), -2.0, 0.0, std::int16_t(-2)));
    t.method(u"QLTLogonCustomer"_s, &W::QLTLogonCustomer,
             defaults(std::int16_t(0), QString(), std::int32_t(-1), -2.0, 0.0, nullptr));
}

void addClientCommands(MemberTable<W>& t)
{
    t.method(u"TransverAttributes"_s, &W::TransverAttributes);
    t.method(Member::ShutDown, &W::ShutDown);
    t.method(Member::EnableCtrlAltDel, &W::EnableCtrlAltDel);
    t.method(Member::CleanUp, &W::CleanUp);
    t.method(Member::GetOpenApplications, &W::GetOpenApplications);
    t.method(Member::CloseActiveApp, &W::CloseActiveApp);
    t.method(u"CloseApplication"_s, &W::CloseApplication);
    t.method(Member::CloseClient, &W::CloseClient);
    t.method(u"SendClientMessage"_s, &W::SendClientMessage);
    t.method(u"SendTimeoutMessage"_s, &W::SendTimeoutMessage);
    t.method(u"PlayTimeoutSound"_s, &W::PlayTimeoutSound);
    t.method(Member::Restart, &W::Restart);
    t.method(Member::DeleteMyDocs, &W::DeleteMyDocs);
    t.method(Member::DeleteIECache, &W::DeleteIECache);
    t.method(Member::DeleteIEHistory, &W::DeleteIEHistory);
}

void addSettingsMembers(MemberTable<W>& t)
{
    t.method(u"SendSecurityProfile"_s, &W::SendSecurityProfile);
    t.method(u"SendAdvertisementProfile"_s, &W::SendAdvertisementProfile);
    t.method(u"SendDisallowedUrls"_s, &W::SendDisallowedUrls);
    t.method(u"SendSettings"_s, &W::SendSettings);
    t.method(u"LoadWorkstationSettings"_s, &W::LoadWorkstationSettings);
    t.method(u"RetrieveSecurityProfile"_s, &W::RetrieveSecurityProfile);
    t.method(u"RetrieveAllSecurityRestrictions"_s, &W::RetrieveAllSecurityRestrictions);
    t.method(u"RetrieveDisallowedUrls"_s, &W::RetrieveDisallowedUrls);
    t.method(u"RetrieveDisallowedApplications"_s, &W::RetrieveDisallowedApplications);
    t.method(u"RetrieveWindowsSettings"_s, &W::RetrieveWindowsSettings);
    t.method(u"RetrieveCleanupSettings"_s, &W::RetrieveCleanupSettings);
    t.method(u"ProcessOpenApplications"_s, &W::ProcessOpenApplications);
    t.method(u"DisplayOpenApp"_s, &W::DisplayOpenApp);
}

MemberTable<W> buildTable()
{
    MemberTable<W> table(u"OVWorkstation"_s);
    addVariables(table);
    addSessionMembers(table);
    addLogonMembers(table);
    addClientCommands(table);
    addSettingsMembers(table);
    return table;
}
} // namespace

const MemberTable<OVWorkstation>& OVWorkstation::members()
{
    static const MemberTable<OVWorkstation> table = buildTable();
    return table;
}

} // namespace ov
