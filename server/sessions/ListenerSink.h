#pragma once

#include "server/sessions/WorkstationLink.h"

#include <QByteArray>

#include <memory>

namespace ov {

// Where the TCP listener hands the socket events of the workstation
// connections: the connection core that numbers them, registers them with the
// hub and passes their messages on.
class ListenerSink {
public:
    virtual ~ListenerSink() = default;

    // Takes the new connection; its number, or 0 when it was refused.
    virtual int accept(std::unique_ptr<WorkstationLink> link) = 0;
    // One message of the connection as it came on the wire (or a read in which
    // no message could be found, whole).
    virtual void received(int index, const QByteArray& bytes) = 0;
    // The connection closed or failed, or was given up as dead.
    virtual void closed(int index) = 0;
    // True once the connection has named its workstation.
    virtual bool registered(int index) const = 0;
    // Closes a connection that the listener gives up on.
    virtual void close(int index) = 0;
};

} // namespace ov
