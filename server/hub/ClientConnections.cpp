#include "server/hub/ClientConnections.h"

#include "common/automation/Conversions.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/ClientMessageFields.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/WireMessage.h"
#include "server/sessions/sockcomm.h"
#include "server/sessions/wsCommands.h"

#include <limits>

namespace ov {

ClientConnections::ClientConnections(ServerContext& context, std::shared_ptr<OVWorkstations> hub)
    : context_(context), hub_(std::move(hub))
{
}

int ClientConnections::nextFreeIndex()
{
    // Numbers count up and are not reused while free ones remain ahead; past the
    // 16-bit end they start again at 1. A number that a connection or any
    // workstation (virtual ones included) holds is skipped.
    constexpr int last = std::numeric_limits<std::int16_t>::max();
    for (int tries = 0; tries < last; ++tries) {
        lastIndex_ = lastIndex_ >= last ? 1 : lastIndex_ + 1;
        if (!connections_.count(lastIndex_) && !hub_->wsIndexItem(lastIndex_))
            return lastIndex_;
    }
    return 0;
}

int ClientConnections::accept(std::unique_ptr<WorkstationLink> link)
{
    const int index = nextFreeIndex();
    if (index == 0) {
        link->close();
        return 0;
    }
    connections_[index] = Connection{std::move(link), false};
    return index;
}

std::optional<QString> ClientConnections::helloName(const WireMessage& message)
{
    const auto code = toDouble(Variant(message.fields[1].trimmed()));
    if (!code || *code != static_cast<double>(cmdSendwsName))
        return std::nullopt;
    const QString& name = message.fields[ClientMessageFields::Hello::Workstation];
    // No workstation takes a longer name: such a message is no hello.
    if (name.size() > OVWorkstations::LongestName)
        return std::nullopt;
    return name;
}

void ClientConnections::received(int index, const QByteArray& bytes)
{
    const auto found = connections_.find(index);
    if (found == connections_.end())
        return;
    std::optional<QString> decoded = sockcomm::DecodeMessage(bytes, context_.codePage);
    if (!decoded)
        return; // no sender of the scheme makes such bytes
    const WireMessage message(std::move(*decoded));
    if (!found->second.registered) {
        const auto name = helloName(message);
        if (!name)
            return; // nothing counts before the hello
        found->second.registered = true;
        if (const auto ws = hub_->Add(static_cast<std::int16_t>(index), *name, 0))
            ws->Process(message);
        return;
    }
    if (const auto ws = hub_->wsIndexItem(index))
        ws->Process(message);
}

void ClientConnections::closed(int index)
{
    connections_.erase(index);
    if (const auto ws = hub_->wsIndexItem(index))
        ws->Disconnect();
}

bool ClientConnections::send(int index, const QByteArray& bytes)
{
    const auto found = connections_.find(index);
    return found != connections_.end() && found->second.link->send(bytes);
}

void ClientConnections::close(int index)
{
    const auto found = connections_.find(index);
    if (found == connections_.end())
        return;
    // Forget it first: closing may report back through closed().
    std::unique_ptr<WorkstationLink> link = std::move(found->second.link);
    connections_.erase(found);
    link->close();
}

bool ClientConnections::registered(int index) const
{
    const auto found = connections_.find(index);
    return found != connections_.end() && found->second.registered;
}

bool ClientConnections::isOpen(int index) const
{
    return connections_.count(index) != 0;
}

bool ClientConnections::hasUnread(int index) const
{
    const auto found = connections_.find(index);
    return found != connections_.end() && found->second.link->hasUnread();
}

} // namespace ov
