/*
 * Reads the properties of one workstation and sends it commands, over an automation object that
 * may be missing. The property reads share one path, read, which answers with a failure when there
 * is no object; each then converts the value to its own type. Commands return nothing, so their
 * caller does not learn whether they succeeded.
 */
#include "console/hub/WorkstationClient.h"

#include "common/automation/Conversions.h"
#include "common/hub/HubMembers.h"
#include "console/hub/AnsweredObject.h"

namespace ov::console {

namespace Member = HubMembers::Workstation;

WorkstationClient::WorkstationClient(DispatchPtr workstation) : workstation_(std::move(workstation)) {}

DispatchResult WorkstationClient::read(QLatin1StringView member) const
{
    if (!workstation_)
        return DispatchResult::failure(DispatchErrors::ObjectNotSet, QStringLiteral("No workstation"));
    return workstation_->get(member);
}

std::optional<QString> WorkstationClient::wsName() const
{
    const DispatchResult name = read(Member::wsName);
    return name.ok() ? std::optional<QString>(textOf(name.value())) : std::nullopt;
}

std::optional<std::int32_t> WorkstationClient::wsState() const
{
    const DispatchResult state = read(Member::wsState);
    // Empty for two reasons that look alike to the caller: the read failed, or its value did not
    // convert.
    return state.ok() ? toLong(state.value()) : std::nullopt;
}

std::optional<std::int16_t> WorkstationClient::wsVirtual() const
{
    const DispatchResult flag = read(Member::wsVirtual);
    return flag.ok() ? toInteger(flag.value()) : std::nullopt;
}

DispatchPtr WorkstationClient::currBill() const
{
    return answeredObject(read(Member::currBill));
}

void WorkstationClient::GetOpenApplications() const
{
    if (workstation_)
        workstation_->call(Member::GetOpenApplications);
}

void WorkstationClient::runCommand(QLatin1StringView member, std::optional<std::int16_t> argument) const
{
    if (!workstation_)
        return;
    Arguments arguments;
    // Tests for presence, not value: an argument of 0 is still sent, and without one the list
    // stays empty.
    if (argument)
        arguments.push_back(Variant(*argument));
    workstation_->invoke(member, CallKind::Method, arguments);
}

} // namespace ov::console
