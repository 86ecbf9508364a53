/*
 * Turns the hub's loosely typed automation calls into typed answers. Each method goes through one
 * of the two call overloads, which answer with a failure when there is no hub, so the methods need
 * no check of their own. Reads then convert the answer and give an empty result when the call
 * failed. Workstations found in the hub are handed out wrapped in WorkstationClient.
 */
#include "console/hub/HubClient.h"

#include "common/automation/Conversions.h"
#include "common/hub/HubMembers.h"
#include "console/hub/AnsweredObject.h"

namespace ov::console {

namespace Member = HubMembers::Hub;

HubClient::HubClient(DispatchPtr hub) : hub_(std::move(hub)) {}

// By-reference arguments come back in args.
DispatchResult HubClient::call(QLatin1StringView member, Arguments& args, CallKind kind) const
{
    if (!hub_)
        return DispatchResult::failure(DispatchErrors::ObjectNotSet, QStringLiteral("No hub"));
    return hub_->invoke(member, kind, args);
}

DispatchResult HubClient::call(QLatin1StringView member, Arguments&& args, CallKind kind) const
{
    // args has a name here and is therefore an lvalue, so this picks the overload above and not
    // itself. Values the server writes back are lost to the caller, who passed a temporary.
    return call(member, args, kind);
}

void HubClient::ConnectControl(const DispatchPtr& control) const
{
    call(Member::ConnectControl, {Variant(control)});
}

std::optional<bool> HubClient::isActiveShift() const
{
    const DispatchResult active = call(Member::isActiveShift, {}, CallKind::PropertyGet);
    // No value means that the state is unknown, which a caller can tell from false, no active
    // shift.
    return active.ok() ? toBoolean(active.value()) : std::nullopt;
}

std::optional<QString> HubClient::shiftName() const
{
    const DispatchResult name = call(Member::shiftName, {}, CallKind::PropertyGet);
    return name.ok() ? std::optional<QString>(textOf(name.value())) : std::nullopt;
}

void HubClient::closeShiftNow() const
{
    call(Member::closeShiftNow);
}

// Read at start-up so that the server has looked the option up once; the
// console keeps no copy of it.
void HubClient::getOption(const QString& name) const
{
    call(Member::getOption, {Variant(name)});
}

std::optional<HubClient::ServerAddress> HubClient::ServerSettings() const
{
    // A named variable, because the server's answers come back in these four slots; only the first
    // two are read.
    Arguments settings(4);
    if (!call(Member::ServerSettings, settings).ok())
        return std::nullopt;
    return ServerAddress{textOf(settings[0]), textOf(settings[1])};
}

std::optional<QString> HubClient::WorkstationStatusFieldsXML() const
{
    const DispatchResult document = call(Member::WorkstationStatusFieldsXML);
    return document.ok() ? std::optional<QString>(textOf(document.value())) : std::nullopt;
}

void HubClient::SetlvFieldSettings(const QString& fieldId, float widthTwips) const
{
    call(Member::SetlvFieldSettings, {Variant(fieldId), Variant(widthTwips)}, CallKind::Method);
}

std::optional<HubClient::BillDetails> HubClient::GetBillDetails(std::int32_t billId) const
{
    Arguments args{Variant(billId), Variant()};
    const DispatchResult result = call(Member::GetBillDetails, args, CallKind::Method);
    // A call can succeed and still answer with something other than an array, and asArray is
    // reached only after this check.
    if (!result.ok() || !result.value().isArray())
        return std::nullopt;
    // The number of lines comes from the second argument, not from the array's size; if it does
    // not convert, the array is returned with a count of 0.
    return BillDetails{result.value().asArray(), toLong(args[1]).value_or(0)};
}

WorkstationClient HubClient::Item(const QString& wsName) const
{
    // An unknown name comes back as no object: the lookup failed.
    return WorkstationClient(answeredObject(call(Member::Item, {Variant(wsName)}, CallKind::PropertyGet)));
}

std::vector<WorkstationClient> HubClient::workstations() const
{
    std::vector<WorkstationClient> workstations;
    const DispatchResult items = call(QLatin1StringView(EnumeratorMember));
    if (!items.ok() || !items.value().isArray())
        return workstations;
    // Elements that are no objects, or null ones, are skipped, so each client in the result exists
    // and the hub's order is kept.
    for (const Variant& item : items.value().asArray().elements())
        if (item.isObject() && item.asObject())
            workstations.emplace_back(item.asObject());
    return workstations;
}

} // namespace ov::console
