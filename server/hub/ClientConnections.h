#pragma once

#include "server/sessions/ListenerSink.h"
#include "server/sessions/WorkstationLinks.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace ov {

class OVWorkstations;
struct ServerContext;
struct WireMessage;

// The listener's side of the workstation connections, without sockets: numbers
// each accepted connection, lets only a hello (code 5) register it with the hub,
// hands every later message to its workstation and reports closes. The host
// feeds it the socket events; tests feed it a fake client.
class ClientConnections : public ListenerSink, public WorkstationLinks {
public:
    ClientConnections(ServerContext& context, std::shared_ptr<OVWorkstations> hub);

    // The connection's number; 0 when every number is taken.
    int accept(std::unique_ptr<WorkstationLink> link) override;
    void received(int index, const QByteArray& bytes) override;
    // The connection closed or failed, or was given up as dead.
    void closed(int index) override;
    bool registered(int index) const override;

    bool send(int index, const QByteArray& bytes) override;
    void close(int index) override;
    bool isOpen(int index) const override;
    bool hasUnread(int index) const override;

private:
    struct Connection {
        std::unique_ptr<WorkstationLink> link;
        bool registered = false;
    };

    int nextFreeIndex();
    // The workstation name of a hello message; nullopt for any other message.
    static std::optional<QString> helloName(const WireMessage& message);

    ServerContext& context_;
    std::shared_ptr<OVWorkstations> hub_;
    std::map<int, Connection> connections_;
    int lastIndex_ = 0;
};

} // namespace ov
