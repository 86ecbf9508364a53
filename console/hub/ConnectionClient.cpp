/*
 * Wraps the server's connection object so that a missing object, a failed call or an answer of the
 * wrong kind gives an empty pointer or 0 instead of an error.
 */
#include "console/hub/ConnectionClient.h"

#include "common/automation/Conversions.h"
#include "common/hub/HubMembers.h"
#include "console/hub/AnsweredObject.h"

namespace ov::console {

namespace Member = HubMembers::Connection;

ConnectionClient::ConnectionClient(DispatchPtr connection) : connection_(std::move(connection)) {}

DispatchPtr ConnectionClient::Workstations(const QString& accessCode) const
{
    if (!connection_)
        return {};
    return answeredObject(connection_->call(Member::Workstations, {Variant(accessCode)}));
}

std::int32_t ConnectionClient::OrdersNumber() const
{
    if (!connection_)
        return 0;
    const DispatchResult orders = connection_->call(Member::OrdersNumber);
    // 0 also stands for an answer that does not convert.
    return orders.ok() ? toLong(orders.value()).value_or(0) : 0;
}

} // namespace ov::console
