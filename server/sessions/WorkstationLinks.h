#pragma once

#include <QByteArray>

namespace ov {

// The listener's workstation connections, addressed by the socket index that
// each workstation keeps.
class WorkstationLinks {
public:
    virtual ~WorkstationLinks() = default;

    // Hands the bytes to that connection as one send; false when there is no such
    // connection or it refused them at once.
    virtual bool send(int index, const QByteArray& bytes) = 0;
    // Closes that connection and forgets its index; nothing when there is none.
    virtual void close(int index) = 0;
    // An accepted connection holds the index (registered or not).
    virtual bool isOpen(int index) const = 0;
    // That connection has sent something that is not yet handed on (see WorkstationLink).
    virtual bool hasUnread(int index) const = 0;
};

} // namespace ov
