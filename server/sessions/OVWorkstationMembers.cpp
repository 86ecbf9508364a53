// The late-bound members of OVWorkstation, in their public order.
#include "server/sessions/OVWorkstation.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/MemberFields.h"
#include "server/sessions/OVApplications.h"

namespace ov {

namespace {
using members::action;
using members::variable;
using W = OVWorkstation;

DispatchResult noCustomer()
{
    return DispatchResult::failure(DispatchErrors::ObjectRequired, QStringLiteral("Object required"));
}

void addVariables(MemberTable<W>& t)
{
    t.get(QStringLiteral("Reentrant"), [](W& w, Arguments&) { return DispatchResult(Variant(w.Reentrant())); });
    variable(t, QStringLiteral("wsName"), &W::wsName);
    variable(t, QStringLiteral("wsIndex"), &W::wsIndex);
    variable(t, QStringLiteral("Password"), &W::Password);
    variable(t, QStringLiteral("RemainingTime"), &W::RemainingTime);
    variable(t, QStringLiteral("ComputerName"), &W::ComputerName);
    variable(t, QStringLiteral("ComputerIP"), &W::ComputerIP);
    variable(t, QStringLiteral("winVersion"), &W::winVersion);
    variable(t, QStringLiteral("wsVirtual"), &W::wsVirtual);
    variable(t, QStringLiteral("idleTime"), &W::idleTime);
    variable(t, QStringLiteral("AllocatedTime"), &W::AllocatedTime);
    variable(t, QStringLiteral("AllocatedAmount"), &W::AllocatedAmount);
    variable(t, QStringLiteral("InternetActive"), &W::InternetActive);
    variable(t, QStringLiteral("ActiveApp"), &W::ActiveApp);
    variable(t, QStringLiteral("ActiveAppHwnd"), &W::ActiveAppHwnd);
    variable(t, QStringLiteral("BillId"), &W::BillId);
    t.get(QStringLiteral("Parent"), [](W& w, Arguments&) { return members::objectOrNothing(w.Parent.lock()); });
    variable(t, QStringLiteral("ConnectTimer"), &W::ConnectTimer);
    variable(t, QStringLiteral("wsLangID"), &W::wsLangID);
    variable(t, QStringLiteral("wsLangVersion"), &W::wsLangVersion);
    variable(t, QStringLiteral("WorkstationGroup"), &W::WorkstationGroup);
    variable(t, QStringLiteral("AdvertisementProfile"), &W::AdvertisementProfile);
    variable(t, QStringLiteral("SecureWorkstation"), &W::SecureWorkstation);
    variable(t, QStringLiteral("SecurityPassword"), &W::SecurityPassword);
    variable(t, QStringLiteral("DefaultLanguage"), &W::DefaultLanguage);
    variable(t, QStringLiteral("EnableMultiLanguage"), &W::EnableMultiLanguage);
    variable(t, QStringLiteral("SendCleanupOptions"), &W::SendCleanupOptions);
    variable(t, QStringLiteral("ActiveProfile"), &W::ActiveProfile);
    variable(t, QStringLiteral("ActiveWindowsUser"), &W::ActiveWindowsUser);
    t.get(QStringLiteral("req"), [](W& w, Arguments&) { return members::objectOrNothing(w.req); });
    t.set(QStringLiteral("req"), [](W& w, Arguments& a) {
        w.req = a.empty() || !a.back().isObject() ? nullptr : a.back().asObject();
        return DispatchResult();
    });
    t.get(QStringLiteral("rsp"), [](W& w, Arguments&) { return members::objectOrNothing(w.rsp); });
    t.set(QStringLiteral("rsp"), [](W& w, Arguments& a) {
        w.rsp = a.empty() || !a.back().isObject() ? nullptr : a.back().asObject();
        return DispatchResult();
    });
    t.get(QStringLiteral("openApplications"), [](W& w, Arguments&) { return members::objectOrNothing(DispatchPtr(w.openApplications)); });
    variable(t, QStringLiteral("Suite"), &W::Suite);
    variable(t, QStringLiteral("QLTCustomerID"), &W::QLTCustomerID);
}

void addSessionMembers(MemberTable<W>& t)
{
    t.get(QStringLiteral("CurrentUser"), [](W& w, Arguments&) { return DispatchResult(Variant(w.CurrentUser())); });
    t.get(QStringLiteral("CanChangePassword"), [](W& w, Arguments&) {
        const auto value = w.CanChangePassword();
        return value ? DispatchResult(Variant(*value)) : noCustomer();
    });
    t.get(QStringLiteral("RateGroup"), [](W& w, Arguments&) {
        const auto value = w.RateGroup();
        return value ? DispatchResult(Variant(*value)) : noCustomer();
    });
    action(t, QStringLiteral("Disconnect"), &W::Disconnect);
    action(t, QStringLiteral("Disable"), &W::Disable);
    action(t, QStringLiteral("NoActiveShift"), &W::NoActiveShift);
    action(t, QStringLiteral("Enable"), &W::Enable);
    t.get(QStringLiteral("wsState"), [](W& w, Arguments&) {
        return DispatchResult(Variant(static_cast<std::int32_t>(w.wsState())));
    });
    action(t, QStringLiteral("logoffUser"), &W::logoffUser);
    action(t, QStringLiteral("TimeTick"), &W::TimeTick);
    t.method(QStringLiteral("Process"), [](W& w, Arguments& a) {
        if (a.empty())
            return DispatchResult::failure(DispatchErrors::WrongArgumentCount, QStringLiteral("Argument not optional"));
        QString s = textOf(a[0]);
        w.Process(s);
        a[0] = Variant(s);
        return DispatchResult();
    });
}

void addClientCommands(MemberTable<W>& t)
{
    action(t, QStringLiteral("TransverAttributes"), &W::TransverAttributes);
    action(t, QStringLiteral("ShutDown"), &W::ShutDown);
    t.method(QStringLiteral("EnableCtrlAltDel"), [](W& w, Arguments& a) {
        const auto state = toInteger(argumentAt(a, 0));
        if (!state)
            return members::typeMismatch();
        std::int16_t value = *state;
        w.EnableCtrlAltDel(value);
        return DispatchResult();
    });
    action(t, QStringLiteral("CleanUp"), &W::CleanUp);
    action(t, QStringLiteral("GetOpenApplications"), &W::GetOpenApplications);
    action(t, QStringLiteral("CloseActiveApp"), &W::CloseActiveApp);
    t.method(QStringLiteral("CloseApplication"), [](W& w, Arguments& a) {
        const auto handle = toLong(argumentAt(a, 0));
        if (!handle)
            return members::typeMismatch();
        w.CloseApplication(*handle);
        return DispatchResult();
    });
    action(t, QStringLiteral("CloseClient"), &W::CloseClient);
    t.method(QStringLiteral("SendClientMessage"), [](W& w, Arguments& a) {
        QString text = textOf(argumentAt(a, 0));
        w.SendClientMessage(text);
        return DispatchResult();
    });
    action(t, QStringLiteral("SendTimeoutMessage"), &W::SendTimeoutMessage);
    action(t, QStringLiteral("PlayTimeoutSound"), &W::PlayTimeoutSound);
    action(t, QStringLiteral("Restart"), &W::Restart);
    action(t, QStringLiteral("DeleteMyDocs"), &W::DeleteMyDocs);
    action(t, QStringLiteral("DeleteIECache"), &W::DeleteIECache);
    action(t, QStringLiteral("DeleteIEHistory"), &W::DeleteIEHistory);
}

void addSettingsMembers(MemberTable<W>& t)
{
    action(t, QStringLiteral("SendSecurityProfile"), &W::SendSecurityProfile);
    action(t, QStringLiteral("SendAdvertisementProfile"), &W::SendAdvertisementProfile);
    action(t, QStringLiteral("SendDisallowedUrls"), &W::SendDisallowedUrls);
    action(t, QStringLiteral("SendSettings"), &W::SendSettings);
    action(t, QStringLiteral("LoadWorkstationSettings"), &W::LoadWorkstationSettings);
    const auto retrieve = [&t](const QString& name, Variant (W::*method)()) {
        t.method(name, [method](W& w, Arguments&) { return DispatchResult((w.*method)()); });
    };
    retrieve(QStringLiteral("RetrieveSecurityProfile"), &W::RetrieveSecurityProfile);
    retrieve(QStringLiteral("RetrieveAllSecurityRestrictions"), &W::RetrieveAllSecurityRestrictions);
    retrieve(QStringLiteral("RetrieveDisallowedUrls"), &W::RetrieveDisallowedUrls);
    retrieve(QStringLiteral("RetrieveDisallowedApplications"), &W::RetrieveDisallowedApplications);
    retrieve(QStringLiteral("RetrieveWindowsSettings"), &W::RetrieveWindowsSettings);
    retrieve(QStringLiteral("RetrieveCleanupSettings"), &W::RetrieveCleanupSettings);
    t.method(QStringLiteral("ProcessOpenApplications"), [](W& w, Arguments& a) {
        w.ProcessOpenApplications(textOf(argumentAt(a, 0)));
        return DispatchResult();
    });
    action(t, QStringLiteral("DisplayOpenApp"), &W::DisplayOpenApp);
}

MemberTable<W> buildTable()
{
    MemberTable<W> table(QStringLiteral("OVWorkstation"));
    addVariables(table);
    addSessionMembers(table);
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
