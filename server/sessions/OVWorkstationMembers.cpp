// The late-bound members of OVWorkstation, in their public order.
#include "server/sessions/OVWorkstation.h"

#include "common/automation/PropertyBinding.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/SessionBill.h"

namespace ov {

namespace {
using W = OVWorkstation;

DispatchResult noCustomer()
{
    return DispatchResult::failure(DispatchErrors::ObjectRequired, QStringLiteral("Object required"));
}

// A public variable holding an object: read as the object or Nothing; set to
// the object when it is one of type T, otherwise to nothing.
template <class T>
void objectVariable(MemberTable<W>& t, const QString& name, std::shared_ptr<T> W::*field)
{
    t.get(name, [field](W& w, Arguments&) {
        return objectResult(std::dynamic_pointer_cast<Dispatch>(w.*field));
    });
    t.set(name, [field](W& w, Arguments& a) {
        const Variant value = a.empty() ? Variant() : a.back();
        w.*field = value.isObject() ? std::dynamic_pointer_cast<T>(value.asObject()) : nullptr;
        return DispatchResult();
    });
}

void addVariables(MemberTable<W>& t)
{
    t.get(QStringLiteral("Reentrant"), [](W& w, Arguments&) { return DispatchResult(Variant(w.Reentrant())); });
    publicVariable(t, QStringLiteral("wsName"), &W::wsName);
    publicVariable(t, QStringLiteral("wsIndex"), &W::wsIndex);
    publicVariable(t, QStringLiteral("Password"), &W::Password);
    publicVariable(t, QStringLiteral("RemainingTime"), &W::RemainingTime);
    publicVariable(t, QStringLiteral("ComputerName"), &W::ComputerName);
    publicVariable(t, QStringLiteral("ComputerIP"), &W::ComputerIP);
    publicVariable(t, QStringLiteral("winVersion"), &W::winVersion);
    publicVariable(t, QStringLiteral("wsVirtual"), &W::wsVirtual);
    publicVariable(t, QStringLiteral("idleTime"), &W::idleTime);
    publicVariable(t, QStringLiteral("AllocatedTime"), &W::AllocatedTime);
    publicVariable(t, QStringLiteral("AllocatedAmount"), &W::AllocatedAmount);
    publicVariable(t, QStringLiteral("InternetActive"), &W::InternetActive);
    publicVariable(t, QStringLiteral("ActiveApp"), &W::ActiveApp);
    publicVariable(t, QStringLiteral("ActiveAppHwnd"), &W::ActiveAppHwnd);
    publicVariable(t, QStringLiteral("BillId"), &W::BillId);
    t.get(QStringLiteral("Parent"), [](W& w, Arguments&) { return objectResult(w.Parent.lock()); });
    publicVariable(t, QStringLiteral("ConnectTimer"), &W::ConnectTimer);
    publicVariable(t, QStringLiteral("wsLangID"), &W::wsLangID);
    publicVariable(t, QStringLiteral("wsLangVersion"), &W::wsLangVersion);
    publicVariable(t, QStringLiteral("WorkstationGroup"), &W::WorkstationGroup);
    publicVariable(t, QStringLiteral("AdvertisementProfile"), &W::AdvertisementProfile);
    publicVariable(t, QStringLiteral("SecureWorkstation"), &W::SecureWorkstation);
    publicVariable(t, QStringLiteral("SecurityPassword"), &W::SecurityPassword);
    publicVariable(t, QStringLiteral("DefaultLanguage"), &W::DefaultLanguage);
    publicVariable(t, QStringLiteral("EnableMultiLanguage"), &W::EnableMultiLanguage);
    publicVariable(t, QStringLiteral("SendCleanupOptions"), &W::SendCleanupOptions);
    publicVariable(t, QStringLiteral("ActiveProfile"), &W::ActiveProfile);
    publicVariable(t, QStringLiteral("ActiveWindowsUser"), &W::ActiveWindowsUser);
    objectVariable(t, QStringLiteral("req"), &W::req);
    objectVariable(t, QStringLiteral("rsp"), &W::rsp);
    t.get(QStringLiteral("openApplications"), [](W& w, Arguments&) { return objectResult(DispatchPtr(w.openApplications)); });
    publicVariable(t, QStringLiteral("Suite"), &W::Suite);
    publicVariable(t, QStringLiteral("QLTCustomerID"), &W::QLTCustomerID);
}

// The arguments of both logons: the user and password, handed back after the
// call, and the optional bill id, credit, payment and clean-up flag.
struct LogonArguments {
    QString user;
    QString password;
    std::int32_t billId = -1;
    double credit = -2;
    double payment = 0;
    std::int16_t cleanUp = -2;
};

// An optional argument: the default when missing, nullopt when it cannot be read.
template <class T, class Read>
std::optional<T> optionalArgument(const Arguments& a, std::size_t i, T fallback, Read read)
{
    const Variant& value = argumentAt(a, i);
    if (value.isMissing())
        return fallback;
    const auto converted = read(value);
    return converted ? std::optional<T>(static_cast<T>(*converted)) : std::nullopt;
}

void setArgument(Arguments& a, std::size_t i, const Variant& value)
{
    if (a.size() > i)
        a[i] = value;
}

// Nothing when an optional argument cannot be read.
std::optional<LogonArguments> logonArguments(const Arguments& a)
{
    const auto bill = optionalArgument<std::int32_t>(a, 4, -1, [](const Variant& v) { return toLong(v); });
    const auto credit = optionalArgument<double>(a, 5, -2, [](const Variant& v) { return toDouble(v); });
    const auto payment = optionalArgument<double>(a, 6, 0, [](const Variant& v) { return toDouble(v); });
    const auto cleanUp = optionalArgument<std::int16_t>(a, 7, -2, [](const Variant& v) { return toInteger(v); });
    if (!bill || !credit || !payment || !cleanUp)
        return std::nullopt;
    return LogonArguments{textOf(argumentAt(a, 0)), textOf(argumentAt(a, 1)), *bill, *credit, *payment, *cleanUp};
}

void returnCredentials(Arguments& a, const LogonArguments& given)
{
    setArgument(a, 0, Variant(given.user));
    setArgument(a, 1, Variant(given.password));
}

void addLogonMembers(MemberTable<W>& t)
{
    t.method(QStringLiteral("LogonCustomer"), [](W& w, Arguments& a) {
        auto given = logonArguments(a);
        if (!given)
            return typeMismatch();
        Variant errorCode = argumentAt(a, 2).isMissing() ? Variant() : argumentAt(a, 2);
        Variant errorStatus = argumentAt(a, 3).isMissing() ? Variant() : argumentAt(a, 3);
        const Variant result = w.LogonCustomer(given->user, given->password, errorCode, errorStatus, given->billId,
                                               given->credit, given->payment, given->cleanUp);
        returnCredentials(a, *given);
        setArgument(a, 2, errorCode);
        setArgument(a, 3, errorStatus);
        return DispatchResult(result);
    });
    t.method(QStringLiteral("QLTLogonCustomer"), [](W& w, Arguments& a) {
        auto given = logonArguments(a);
        if (!given)
            return typeMismatch();
        std::int16_t errorCode = toInteger(argumentAt(a, 2)).value_or(0);
        QString errorStatus = textOf(argumentAt(a, 3));
        const std::int16_t result = w.QLTLogonCustomer(given->user, given->password, errorCode, errorStatus,
                                                       given->billId, given->credit, given->payment, &given->cleanUp);
        returnCredentials(a, *given);
        setArgument(a, 2, Variant(errorCode));
        setArgument(a, 3, Variant(errorStatus));
        setArgument(a, 7, Variant(given->cleanUp));
        return DispatchResult(Variant(result));
    });
    objectVariable(t, QStringLiteral("currBill"), &W::currBill);
    objectVariable(t, QStringLiteral("currCustomer"), &W::currCustomer);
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
            return typeMismatch();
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
            return typeMismatch();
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
