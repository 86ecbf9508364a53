// The late-bound members of OVWorkstations.
#include "server/hub/OVWorkstations.h"

#include "common/automation/PropertyBinding.h"
#include "server/sessions/OVWorkstation.h"

namespace ov {

namespace {
using H = OVWorkstations;

DispatchResult none() { return DispatchResult(); }

QString text(const Arguments& a, std::size_t i) { return textOf(argumentAt(a, i)); }

DispatchPtr objectAt(const Arguments& a, std::size_t i)
{
    const Variant& v = argumentAt(a, i);
    return v.isObject() ? v.asObject() : nullptr;
}

DispatchResult badArgument()
{
    return DispatchResult::failure(DispatchErrors::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}

DispatchResult item(H& hub, const Variant& key)
{
    if (key.isNumeric())
        if (const auto position = toLong(key))
            return objectResult(hub.Item(static_cast<long long>(*position)));
    return objectResult(hub.Item(textOf(key)));
}

void addCollection(MemberTable<H>& t)
{
    t.get(QStringLiteral("loggedCustomers"), [](H& h, Arguments&) { return objectResult(h.loggedCustomers); });
    t.set(QStringLiteral("loggedCustomers"), [](H& h, Arguments& a) {
        h.loggedCustomers = a.empty() ? nullptr : objectAt(a, a.size() - 1);
        return none();
    });
    publicVariable(t, QStringLiteral("VirtualWsIndex"), &H::VirtualWsIndex);
    t.get(QStringLiteral("hwnd"), [](H& h, Arguments&) { return DispatchResult(Variant(h.hwnd())); });
    t.get(QStringLiteral("ActiveShift"), [](H& h, Arguments&) { return DispatchResult(Variant(h.ActiveShift())); });
    t.let(QStringLiteral("ActiveShift"), [](H& h, Arguments& a) {
        const auto id = toLong(argumentAt(a, a.empty() ? 0 : a.size() - 1));
        if (!id)
            return typeMismatch();
        h.setActiveShift(*id);
        return none();
    });
    t.method(QStringLiteral("DisconnectControl"), [](H& h, Arguments& a) { h.DisconnectControl(objectAt(a, 0)); return none(); });
    t.method(QStringLiteral("ConnectControl"), [](H& h, Arguments& a) { h.ConnectControl(objectAt(a, 0)); return none(); });
    t.method(QStringLiteral("Add"), [](H& h, Arguments& a) {
        const auto index = toInteger(argumentAt(a, 0));
        const auto isVirtual = toInteger(argumentAt(a, 2));
        if (!index || !isVirtual)
            return typeMismatch();
        return objectResult(h.Add(*index, text(a, 1), *isVirtual));
    });
    t.get(QStringLiteral("Item"), [](H& h, Arguments& a) { return item(h, argumentAt(a, 0)); });
    t.get(QStringLiteral("wsIndexItem"), [](H& h, Arguments& a) {
        const auto index = toInteger(argumentAt(a, 0));
        return index ? objectResult(h.wsIndexItem(*index)) : typeMismatch();
    });
    t.get(QStringLiteral("Count"), [](H& h, Arguments&) { return DispatchResult(Variant(h.Count())); });
    t.method(QStringLiteral("Remove"), [](H& h, Arguments& a) {
        const Variant& key = argumentAt(a, 0);
        if (key.isNumeric()) {
            const auto position = toLong(key);
            if (const auto ws = position ? h.Item(static_cast<long long>(*position)) : nullptr)
                h.Remove(ws->wsName);
            return none();
        }
        h.Remove(textOf(key));
        return none();
    });
    t.defaultMember(QStringLiteral("Item"));
    t.enumerator([](H& h) {
        std::vector<Variant> items;
        for (const auto& ws : h.snapshot())
            items.emplace_back(DispatchPtr(ws));
        return items;
    });
    t.get(QStringLiteral("NewEnum"), [](H& h, Arguments& a) { return h.invoke(QString::fromLatin1(EnumeratorMember), CallKind::Method, a); });
}

void addReports(MemberTable<H>& t)
{
    t.method(QStringLiteral("UpdateTimeToControl"), [](H& h, Arguments& a) {
        const auto elapsed = toLong(argumentAt(a, 1));
        const auto amount = toCurrency(argumentAt(a, 3));
        const auto remainingTime = toLong(argumentAt(a, 4));
        const auto remainingAmount = toDouble(argumentAt(a, 5));
        const auto points = toDouble(argumentAt(a, 6));
        if (!elapsed || !amount || !remainingTime || !remainingAmount || !points)
            return typeMismatch();
        h.UpdateTimeToControl(text(a, 0), *elapsed, text(a, 2), *amount, *remainingTime, *remainingAmount, *points);
        return none();
    });
    action(t, QStringLiteral("UpdateShiftToControl"), &H::UpdateShiftToControl);
    action(t, QStringLiteral("UpdateNameToControl"), &H::UpdateNameToControl);
    t.method(QStringLiteral("UpdateStateToControl"), [](H& h, Arguments& a) {
        h.UpdateStateToControl(text(a, 0), toInteger(argumentAt(a, 1)).value_or(0));
        return none();
    });
    t.method(QStringLiteral("UpdateNewApp"), [](H& h, Arguments& a) { h.UpdateNewApp(text(a, 0), text(a, 1)); return none(); });
    t.method(QStringLiteral("NewConnect"), [](H& h, Arguments& a) { h.NewConnect(text(a, 0)); return none(); });
    action(t, QStringLiteral("UpdateOpenBills"), &H::UpdateOpenBills);
    t.method(QStringLiteral("wsDisconnect"), [](H& h, Arguments& a) { h.wsDisconnect(text(a, 0)); return none(); });
}

void addShifts(MemberTable<H>& t)
{
    t.method(QStringLiteral("LogonEmp"), [](H& h, Arguments& a) { return DispatchResult(Variant(h.LogonEmp(text(a, 0), text(a, 1)))); });
    t.method(QStringLiteral("doNewShift"), [](H& h, Arguments& a) {
        const auto number = toInteger(argumentAt(a, 0));
        if (!number)
            return typeMismatch();
        return DispatchResult(Variant(h.doNewShift(*number, text(a, 1), text(a, 2))));
    });
    t.get(QStringLiteral("isActiveShift"), [](H& h, Arguments&) { return DispatchResult(Variant(h.isActiveShift())); });
    t.let(QStringLiteral("isActiveShift"), [](H& h, Arguments& a) {
        const auto open = toBoolean(a.empty() ? Variant() : a.back());
        if (!open)
            return typeMismatch();
        h.setIsActiveShift(*open);
        return none();
    });
    t.method(QStringLiteral("closeShiftNow"), [](H& h, Arguments&) { h.closeShiftNow(); return none(); });
    t.get(QStringLiteral("shiftName"), [](H& h, Arguments&) { return DispatchResult(Variant(h.shiftName())); });
    t.let(QStringLiteral("shiftName"), [](H& h, Arguments& a) { h.setShiftName(a.empty() ? QString() : textOf(a.back())); return none(); });
    t.method(QStringLiteral("Emp"), [](H& h, Arguments& a) {
        Variant count;
        VariantArray list = h.Emp(count);
        if (!a.empty())
            a[0] = count;
        return DispatchResult(Variant(std::move(list)));
    });
    t.method(QStringLiteral("ContinueShift"), [](H& h, Arguments& a) {
        const auto id = toLong(argumentAt(a, 0));
        if (!id)
            return typeMismatch();
        return DispatchResult(Variant(h.ContinueShift(*id, text(a, 1), text(a, 2))));
    });
}

void addOptions(MemberTable<H>& t)
{
    action(t, QStringLiteral("ReloadOptions"), &H::ReloadOptions);
    t.method(QStringLiteral("getOption"), [](H& h, Arguments& a) { return DispatchResult(Variant(h.getOption(text(a, 0)))); });
    t.method(QStringLiteral("SetOption"), [](H& h, Arguments& a) { h.SetOption(text(a, 0), text(a, 1)); return none(); });
    action(t, QStringLiteral("ServerDown"), &H::ServerDown);
    t.method(QStringLiteral("SetLanguageVer"), [](H& h, Arguments& a) { h.SetLanguageVer(text(a, 0)); return none(); });
    t.method(QStringLiteral("SetServerSettigns"), [](H& h, Arguments& a) {
        h.SetServerSettigns(text(a, 0), text(a, 1), text(a, 2));
        return none();
    });
    t.method(QStringLiteral("ServerSettings"), [](H& h, Arguments& a) {
        if (a.size() < 4)
            return badArgument();
        h.ServerSettings(a[0], a[1], a[2], a[3]);
        return none();
    });
    action(t, QStringLiteral("CloseServer"), &H::CloseServer);
    t.method(QStringLiteral("ConnectSysTray"), [](H& h, Arguments& a) { h.ConnectSysTray(objectAt(a, 0)); return none(); });
    action(t, QStringLiteral("DisconnectSysTray"), &H::DisconnectSysTray);
    action(t, QStringLiteral("UpdateSysTray"), &H::UpdateSysTray);
}

void addDocumentsAndVirtual(MemberTable<H>& t)
{
    t.method(QStringLiteral("GetlvFieldSettings"), [](H& h, Arguments& a) {
        if (a.size() < 4)
            return badArgument();
        h.GetlvFieldSettings(text(a, 0), a[1], a[2], a[3]);
        return none();
    });
    action(t, QStringLiteral("WorkstationsViewChanged"), &H::WorkstationsViewChanged);
    t.method(QStringLiteral("SetlvFieldSettings"), [](H& h, Arguments& a) { h.SetlvFieldSettings(text(a, 0), argumentAt(a, 1)); return none(); });
    action(t, QStringLiteral("ConnectVirtualWorkstations"), &H::ConnectVirtualWorkstations);
    t.method(QStringLiteral("NewVirtualWsAdded"), [](H& h, Arguments& a) { h.NewVirtualWsAdded(text(a, 0), text(a, 1)); return none(); });
    t.method(QStringLiteral("GenerateWSStatusXML"), [](H& h, Arguments& a) {
        const auto all = toInteger(argumentAt(a, 0));
        if (!all)
            return typeMismatch();
        const Variant& name = argumentAt(a, 1);
        return DispatchResult(Variant(h.GenerateWSStatusXML(*all, name.isMissing() ? QString() : textOf(name))));
    });
    t.method(QStringLiteral("WorkstationStatusXML"), [](H& h, Arguments& a) { return DispatchResult(Variant(h.WorkstationStatusXML(text(a, 0)))); });
    t.method(QStringLiteral("WorkstationStatusFieldsXML"), [](H& h, Arguments&) { return DispatchResult(Variant(h.WorkstationStatusFieldsXML())); });
}

// An optional double argument: the default when missing, nullopt when unreadable.
std::optional<double> optionalDouble(const Arguments& a, std::size_t i, double fallback = 0)
{
    const Variant& value = argumentAt(a, i);
    return value.isMissing() ? std::optional<double>(fallback) : toDouble(value);
}

void setArgument(Arguments& a, std::size_t i, const Variant& value)
{
    if (a.size() > i)
        a[i] = value;
}

void addSettlement(MemberTable<H>& t)
{
    t.method(QStringLiteral("OpenBills"), [](H& h, Arguments&) { return objectResult(h.OpenBills()); });
    t.method(QStringLiteral("makePaid"), [](H& h, Arguments& a) {
        const auto id = toLong(argumentAt(a, 0));
        if (!id)
            return typeMismatch();
        h.makePaid(*id);
        return none();
    });
    t.method(QStringLiteral("BillPayment"), [](H& h, Arguments& a) {
        const auto id = toLong(argumentAt(a, 0));
        const auto amount = toDouble(argumentAt(a, 1));
        const auto close = toInteger(argumentAt(a, 2));
        if (!id || !amount || !close)
            return typeMismatch();
        h.BillPayment(*id, *amount, *close);
        return none();
    });
    t.method(QStringLiteral("CloseBill"), [](H& h, Arguments& a) {
        const auto id = toLong(argumentAt(a, 0));
        const auto billed = toDouble(argumentAt(a, 2));
        const auto paid = toDouble(argumentAt(a, 3));
        const auto points = optionalDouble(a, 4);
        const auto pointsPaid = optionalDouble(a, 5);
        if (!id || !billed || !paid || !points || !pointsPaid)
            return typeMismatch();
        h.CloseBill(*id, text(a, 1), *billed, *paid, *points, *pointsPaid);
        return none();
    });
    t.method(QStringLiteral("ReOPenBill"), [](H& h, Arguments& a) {
        const auto id = toLong(argumentAt(a, 0));
        const auto billed = toDouble(argumentAt(a, 2));
        const auto paid = toDouble(argumentAt(a, 3));
        const auto points = toDouble(argumentAt(a, 4));
        const auto pointsPaid = toDouble(argumentAt(a, 5));
        if (!id || !billed || !paid || !points || !pointsPaid)
            return typeMismatch();
        h.ReOPenBill(*id, text(a, 1), *billed, *paid, *points, *pointsPaid);
        return none();
    });
    t.method(QStringLiteral("BillCredit"), [](H& h, Arguments& a) {
        const auto id = toLong(argumentAt(a, 0));
        const auto amount = toDouble(argumentAt(a, 1));
        if (!id || !amount)
            return typeMismatch();
        h.BillCredit(*id, *amount);
        return none();
    });
    t.method(QStringLiteral("CustomerPayment"), [](H& h, Arguments& a) {
        const auto amount = toDouble(argumentAt(a, 1));
        if (!amount)
            return typeMismatch();
        QString errorMessage = textOf(argumentAt(a, 2));
        std::int32_t billId = toLong(argumentAt(a, 3)).value_or(0);
        const Variant group = argumentAt(a, 4);
        const Variant result = h.CustomerPayment(text(a, 0), *amount, errorMessage, &billId,
                                                 group.isMissing() ? QString() : textOf(group));
        setArgument(a, 2, Variant(errorMessage));
        if (!argumentAt(a, 3).isMissing())
            setArgument(a, 3, Variant(billId));
        return DispatchResult(result);
    });
}

void addAccounts(MemberTable<H>& t)
{
    t.method(QStringLiteral("ResetBillingHistory"), [](H& h, Arguments& a) { h.ResetBillingHistory(text(a, 0)); return none(); });
    t.method(QStringLiteral("CustomerAmount"), [](H& h, Arguments& a) { return DispatchResult(h.CustomerAmount(text(a, 0))); });
    t.method(QStringLiteral("UserProperties"), [](H& h, Arguments& a) {
        Variant password, credit, memberCredit;
        const bool exists = h.UserProperties(argumentAt(a, 0), password, credit, memberCredit);
        setArgument(a, 1, password);
        setArgument(a, 2, credit);
        setArgument(a, 3, memberCredit);
        return DispatchResult(Variant(exists));
    });
    t.method(QStringLiteral("UpdateBill"), [](H& h, Arguments& a) {
        const auto id = toLong(argumentAt(a, 0));
        if (!id)
            return typeMismatch();
        return DispatchResult(h.UpdateBill(*id));
    });
    // LoyaltyProgram (the last optional argument of both) is accepted and has no effect.
    t.method(QStringLiteral("UpdateCustomerAccountBalance"), [](H& h, Arguments& a) {
        const auto amount = toDouble(argumentAt(a, 1));
        const auto payment = toDouble(argumentAt(a, 2));
        const auto points = optionalDouble(a, 3);
        const auto pointsPayment = optionalDouble(a, 4);
        if (!amount || !payment || !points || !pointsPayment)
            return typeMismatch();
        return DispatchResult(
            Variant(h.UpdateCustomerAccountBalance(text(a, 0), *amount, *payment, *points, *pointsPayment)));
    });
    action(t, QStringLiteral("MakeBillsAndAccountsTotals"), &H::MakeBillsAndAccountsTotals);
    t.method(QStringLiteral("InsertCustomerAccountUpdate"), [](H& h, Arguments& a) {
        const auto billed = toDouble(argumentAt(a, 1));
        const auto paid = toDouble(argumentAt(a, 2));
        const auto pointsPaid = toDouble(argumentAt(a, 3));
        const auto points = optionalDouble(a, 4);
        if (!billed || !paid || !pointsPaid || !points)
            return typeMismatch();
        h.InsertCustomerAccountUpdate(text(a, 0), *billed, *paid, *pointsPaid, *points);
        return none();
    });
}

MemberTable<H> buildTable()
{
    MemberTable<H> table(QStringLiteral("OVWorkstations"));
    addCollection(table);
    addReports(table);
    addShifts(table);
    addOptions(table);
    addDocumentsAndVirtual(table);
    addSettlement(table);
    addAccounts(table);
    return table;
}
} // namespace

const MemberTable<OVWorkstations>& OVWorkstations::members()
{
    static const MemberTable<OVWorkstations> table = buildTable();
    return table;
}

} // namespace ov
