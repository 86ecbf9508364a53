/*
 * Builds the table through which OVConnection's members are called by name. Each handler takes its
 * values out of the argument list, calls the typed method on the connection it is given and wraps
 * what comes back in a DispatchResult. The add functions each register one group of names, and
 * members() runs them once and hands out the same table from then on. Some names are registered
 * with handlers that do no work and answer with an empty value or a null object.
 */
#include "server/host/OVConnection.h"

#include "common/automation/Conversions.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

DispatchResult nothing()
{
    // A value that holds a null object pointer, so the caller gets an object that is nothing; this
    // differs from the empty result of notDone().
    return DispatchResult(Variant(DispatchPtr()));
}

DispatchResult object(DispatchPtr value)
{
    return DispatchResult(Variant(std::move(value)));
}

// An optional 32-bit bill id: not given, or not a number, is 0 (every bill).
std::int32_t billArgument(const Arguments& args, std::size_t index)
{
    const Variant& value = argumentAt(args, index);
    if (value.isMissing() || value.isEmpty())
        return 0;
    // Text or a number that does not convert to 32 bits ends here as 0 and raises no error, so the
    // caller gets the answer for every bill.
    return toLong(value).value_or(0);
}

// A member whose subsystem is not part of this server yet: it does nothing and
// returns an empty value, as a member whose work did nothing.
MemberTable<OVConnection>::Handler notDone()
{
    // Neither the connection nor the arguments are looked at, so the call succeeds whatever is
    // passed.
    return [](OVConnection&, Arguments&) { return DispatchResult(); };
}

// The method is a template argument and not a captured value, so each reload member gets a plain
// function of the handler's form. It fits only methods that take nothing and return nothing; the
// caller gets an empty result.
template <void (OVConnection::*Reload)()>
DispatchResult reload(OVConnection& self, Arguments&)
{
    (self.*Reload)();
    return DispatchResult();
}

void addObjectMembers(MemberTable<OVConnection>& t)
{
    // Arguments are read through argumentAt() and not by index, so a handler need not check how
    // many were passed.
    t.method(u"GetConnection"_s, [](OVConnection& c, Arguments& a) {
         return object(c.GetConnection(textOf(argumentAt(a, 0))));
     })
        .method(u"Workstations"_s, [](OVConnection& c, Arguments& a) { return object(c.Workstations(argumentAt(a, 0))); })
        .method(u"CentralServer"_s, [](OVConnection& c, Arguments&) { return object(c.CentralServer()); })
        .method(u"OVDatabase"_s, [](OVConnection& c, Arguments&) { return object(c.OVDatabase()); })
        .method(u"WebEncodings"_s, [](OVConnection& c, Arguments&) { return object(c.WebEncodings()); })
        .method(u"WebEncoding"_s, [](OVConnection&, Arguments&) { return nothing(); });
}

void addReloadMembers(MemberTable<OVConnection>& t)
{
    t.method(u"ReloadPriceLists"_s, reload<&OVConnection::ReloadPriceLists>)
        .method(u"ReloadApplications"_s, reload<&OVConnection::ReloadApplications>)
        .method(u"ReloadRates"_s, reload<&OVConnection::ReloadRates>)
        .method(u"ReloadSecurityProfile"_s, reload<&OVConnection::ReloadSecurityProfile>)
        .method(u"ReloadAdvertisementProfiles"_s, reload<&OVConnection::ReloadAdvertisementProfiles>)
        .method(u"ReloadWorkstationGroups"_s, reload<&OVConnection::ReloadWorkstationGroups>)
        .method(u"ShowForm"_s, reload<&OVConnection::ShowForm>);
}

void addTextMembers(MemberTable<OVConnection>& t)
{
    t.method(u"GetMessage"_s, [](OVConnection& c, Arguments& a) {
         return DispatchResult(Variant(c.GetMessage(argumentAt(a, 0))));
     })
        .method(u"GetActiveCharset"_s, [](OVConnection& c, Arguments& a) {
            return DispatchResult(c.GetActiveCharset(argumentAt(a, 0)));
        })
        .method(u"GetOVMessage"_s, [](OVConnection& c, Arguments& a) {
            return DispatchResult(Variant(c.GetOVMessage(argumentAt(a, 0))));
        });
}

void addPageAndMaintenanceMembers(MemberTable<OVConnection>& t)
{
    t.method(u"ImportPages"_s, notDone())
        .method(u"RestorePages"_s, notDone())
        .method(u"CheckFile"_s, notDone())
        .method(u"RestorePage"_s, notDone())
        .method(u"CompactRepairDatabase"_s, notDone())
        .method(u"BackupDatabase"_s, notDone())
        .method(u"RestoreDatabase"_s, notDone());
}

void addOrderAndWindowMembers(MemberTable<OVConnection>& t)
{
    t.method(u"OrdersNumber"_s, [](OVConnection& c, Arguments& a) {
         return DispatchResult(c.OrdersNumber(billArgument(a, 0)));
     })
        .method(u"RetrieveOrderedServices"_s, [](OVConnection& c, Arguments& a) {
            // a[0] is indexed directly, so the list must have at least one element: an empty list
            // grows to one, while a list of three stays at three and loses nothing. The bill id is
            // the second argument and 0 when left out.
            a.resize(std::max<std::size_t>(a.size(), 1));
            return DispatchResult(c.RetrieveOrderedServices(a[0], billArgument(a, 1)));
        })
        .method(u"RetrieveOpenApps"_s, [](OVConnection& c, Arguments& a) {
            // The name is copied into its own string before the resize, which may move the list's
            // elements.
            const QString wsName = textOf(argumentAt(a, 1));
            a.resize(std::max<std::size_t>(a.size(), 1));
            return DispatchResult(c.RetrieveOpenApps(a[0], wsName));
        })
        .method(u"OpenAppsNumber"_s, [](OVConnection& c, Arguments& a) {
            return DispatchResult(c.OpenAppsNumber(textOf(argumentAt(a, 0))));
        });
}

void addCounterMembers(MemberTable<OVConnection>& t)
{
    t.method(u"GetCASID"_s, [](OVConnection& c, Arguments&) { return DispatchResult(Variant(c.GetCASID())); })
        .method(u"CustomerUpdate"_s, [](OVConnection& c, Arguments&) {
            // Has no value to hand back, so the call and the empty result are separate statements.
            c.CustomerUpdate();
            return DispatchResult();
        });
}

} // namespace

const MemberTable<OVConnection>& OVConnection::members()
{
    // A local static is built at the first call, and C++ makes other threads wait until it is
    // complete. The reference stays valid until the program ends, so callers may keep it.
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
