// The late-bound members of OVWorkstations.
#include "server/hub/OVWorkstations.h"

#include "common/automation/PropertyBinding.h"
#include "common/hub/HubMembers.h"
#include "server/hub/AccountTotals.h"
#include "server/hub/BillSettlement.h"
#include "server/hub/BillLines.h"
#include "server/hub/LoyaltyPoints.h"
#include "server/hub/PrintJobBilling.h"
#include "server/hub/ServiceOrders.h"
#include "server/hub/Tickets.h"
#include "server/services/ConsoleReports.h"
#include "server/services/ShiftState.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sync/SiteExchange.h"
#include "server/sync/SuiteBilling.h"

namespace ov {

namespace {
using H = OVWorkstations;
namespace Member = HubMembers::Hub;
using namespace Qt::StringLiterals;

// A key is a workstation's name, or a number counting from 1 in load order.
OVWorkstations::WorkstationPtr item(const H& hub, const Variant& key)
{
    // A numeric key for which toLong gives no value falls through to the look-up by name.
    if (key.isNumeric())
        if (const auto position = toLong(key))
            return hub.Item(static_cast<long long>(*position));
    return hub.Item(textOf(key));
}

// A name too long for a workstation is the caller's error, said at once.
DispatchResult add(H& hub, std::int16_t wsIndex, const QString& wsName, std::int16_t wsVirtual)
{
    // The hub's own Add would answer such a name with null, which does not tell the caller why;
    // the check here turns it into an error with a text.
    if (wsName.size() > H::LongestName)
        return DispatchResult::failure(DispatchErrors::InvalidProcedureCall, QString::fromLatin1(H::NameTooLongText),
                                       u"OVWorkstations.Add"_s);
    return DispatchResult(Variant(DispatchPtr(hub.Add(wsIndex, wsName, wsVirtual))));
}

// This and shift() find the object behind a part of the table: members bound through them run on
// the context's object, not on the hub.
ConsoleReports* reports(H& hub) { return &hub.context().consoles; }
ShiftState* shift(H& hub) { return &hub.context().shift; }

void removeByKey(H& hub, const Variant& key)
{
    // A position is first resolved to its station, since the hub removes by name only. A position
    // without a station removes nothing.
    if (!key.isNumeric()) {
        hub.Remove(textOf(key));
        return;
    }
    if (const auto ws = item(hub, key))
        hub.Remove(ws->wsName);
}

void addCollection(MemberTable<H>& t)
{
    objectVariable(t, u"loggedCustomers"_s, &H::loggedCustomers);
    publicVariable(t, u"VirtualWsIndex"_s, &H::VirtualWsIndex);
    t.get(u"hwnd"_s, &H::hwnd);
    // Reads and writes go straight to the shift's value in the context, so setting the number
    // neither opens nor closes a shift.
    t.part<ShiftState>(shift).get(u"ActiveShift"_s, &ShiftState::id).let(u"ActiveShift"_s, &ShiftState::setId);
    t.method(u"DisconnectControl"_s, &H::DisconnectControl);
    t.method(Member::ConnectControl, &H::ConnectControl);
    // Binds the checking function above rather than H::Add, so that late-bound callers get the
    // error for a long name.
    t.method(u"Add"_s, add);
    t.get(Member::Item, item);
    // The late-bound index is a 16-bit Integer, although the hub's method takes an int.
    t.get(u"wsIndexItem"_s, [](H& h, std::int16_t Index) { return h.wsIndexItem(Index); });
    t.get(u"Count"_s, &H::Count);
    t.method(u"Remove"_s, removeByKey);
    // With Item as the default, a caller's hub("PC1") means the same as hub.Item("PC1").
    t.defaultMember(Member::Item);
    // The items are copied into a list first, so a loop over the hub keeps to the stations present
    // when it began, and each stays alive while the list holds it.
    t.enumerator([](H& h) {
        std::vector<Variant> items;
        for (const auto& ws : h.snapshot())
            items.emplace_back(DispatchPtr(ws));
        return items;
    });
    // Calls the enumerator registered above through the hub's own dispatch, so both ways give the
    // same items.
    t.get(u"NewEnum"_s, [](H& h) {
        Arguments none;
        return h.invoke(QString::fromLatin1(EnumeratorMember), CallKind::Method, none);
    });
}

void addReports(MemberTable<H>& t)
{
    t.part<ConsoleReports>(reports).method(u"UpdateTimeToControl"_s, &ConsoleReports::UpdateTimeToControl);
    t.part<ShiftState>(shift)
        .method(u"UpdateShiftToControl"_s, &ShiftState::tellOpen)
        .method(u"UpdateNameToControl"_s, &ShiftState::tellEmployee);
    t.part<ConsoleReports>(reports)
        .method(u"UpdateStateToControl"_s, &ConsoleReports::UpdateStateToControl)
        .method(u"UpdateNewApp"_s, &ConsoleReports::UpdateNewApp)
        .method(u"NewConnect"_s, &ConsoleReports::NewConnect)
        .method(u"UpdateOpenBills"_s, &ConsoleReports::UpdateOpenBills);
    // The consoles learn of a leaving workstation from the hub's removal.
    t.method(u"wsDisconnect"_s, [](H&, const QString&) {});
}

void addShifts(MemberTable<H>& t)
{
    t.method(u"LogonEmp"_s, &H::LogonEmp);
    t.method(u"doNewShift"_s, &H::doNewShift);
    // Setting this only changes the shift's value: the hub's opening and closing of a shift, with
    // their rows in the store, are not run.
    t.part<ShiftState>(shift).get(Member::isActiveShift, &ShiftState::isOpen).let(Member::isActiveShift, &ShiftState::setOpen);
    // Bound to closeShift rather than to the void method of this name, so that a refusal by the
    // store reaches the caller as an error.
    t.method(Member::closeShiftNow, [](H& hub) {
        const Expected<void> closed = hub.closeShift();
        return closed ? DispatchResult() : DispatchResult::failure(closed.error());
    });
    t.part<ShiftState>(shift).get(Member::shiftName, &ShiftState::employee).let(Member::shiftName, &ShiftState::setEmployee);
    t.method(u"Emp"_s, &H::Emp);
    t.method(u"ContinueShift"_s, &H::ContinueShift);
}

void addOptions(MemberTable<H>& t)
{
    using ReadSettings = void (H::*)(Variant&, Variant&, Variant&, Variant&) const;
    t.method(u"ReloadOptions"_s, &H::ReloadOptions);
    // An empty text can mean an empty option, a missing row or a failed read; C++ callers that
    // must tell these apart use readOption.
    t.method(Member::getOption, &H::getOption);
    t.method(u"SetOption"_s, &H::SetOption);
    t.method(u"ServerDown"_s, &H::ServerDown);
    t.method(u"SetLanguageVer"_s, &H::SetLanguageVer);
    t.method(u"SetServerSettigns"_s, &H::SetServerSettigns);
    // ServerSettings has two overloads; the cast picks the one that fills four Variants, as the
    // bare name would be ambiguous here.
    t.method(Member::ServerSettings, static_cast<ReadSettings>(&H::ServerSettings));
    t.method(u"CloseServer"_s, &H::CloseServer);
    t.part<ConsoleReports>(reports)
        .method(u"ConnectSysTray"_s, &ConsoleReports::ConnectSysTray)
        .method(u"DisconnectSysTray"_s, &ConsoleReports::DisconnectSysTray)
        .method(u"UpdateSysTray"_s, &ConsoleReports::UpdateSysTray);
}

void addDocumentsAndVirtual(MemberTable<H>& t)
{
    t.method(u"GetlvFieldSettings"_s, &H::GetlvFieldSettings);
    t.method(u"WorkstationsViewChanged"_s, &H::WorkstationsViewChanged);
    t.method(Member::SetlvFieldSettings, &H::SetlvFieldSettings);
    t.method(u"ConnectVirtualWorkstations"_s, &H::ConnectVirtualWorkstations);
    t.method(u"NewVirtualWsAdded"_s, &H::NewVirtualWsAdded);
    // The default lets a caller leave out the name, as the C++ declaration does.
    t.method(u"GenerateWSStatusXML"_s, &H::GenerateWSStatusXML, defaults(QString()));
    t.method(u"WorkstationStatusXML"_s, &H::WorkstationStatusXML);
    t.method(Member::WorkstationStatusFieldsXML, &H::WorkstationStatusFieldsXML);
}

void addBills(MemberTable<H>& t)
{
    t.method(u"OpenBills"_s, &H::OpenBills);
    // The settlement and the account totals register their own members, so a new one belongs in
    // their addMembers, not here.
    BillSettlement::addMembers(t);
    AccountTotals::addMembers(t);
    t.method(u"UpdateBill"_s, &H::UpdateBill);
}

// Bill lines, service orders, print jobs, tickets and loyalty points.
void addMoneyParts(MemberTable<H>& t)
{
    // These calls need no object, only the class: the table is built apart from any hub, and may
    // serve one that has no bill objects.
    BillLines::addMembers(t);
    ServiceOrders::addMembers(t);
    PrintJobBilling::addMembers(t);
    Tickets::addMembers(t);
    LoyaltyPoints::addMembers(t);
}

void addSynchronization(MemberTable<H>& t)
{
    SiteExchange::addMembers(t);
    SuiteBilling::addMembers(t);
}

// Runs once for the whole process. What it binds must therefore take the hub as an argument and
// must not capture one.
MemberTable<H> buildTable()
{
    MemberTable<H> table(u"OVWorkstations"_s);
    addCollection(table);
    addReports(table);
    addShifts(table);
    addOptions(table);
    addDocumentsAndVirtual(table);
    addBills(table);
    addMoneyParts(table);
    addSynchronization(table);
    return table;
}
} // namespace

const MemberTable<OVWorkstations>& OVWorkstations::members()
{
    // A local static is made on the first call, and the language guards that against two threads.
    // All hubs then share the one constant table.
    static const MemberTable<OVWorkstations> table = buildTable();
    return table;
}

} // namespace ov
