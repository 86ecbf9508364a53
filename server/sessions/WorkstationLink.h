#pragma once

#include <QByteArray>

namespace ov {

// One accepted workstation connection as the host gives it: bytes out, close.
class WorkstationLink {
public:
    virtual ~WorkstationLink() = default;
    // Hands the bytes to the connection as one send; false when refused at once.
    virtual bool send(const QByteArray& bytes) = 0;
    virtual void close() = 0;
    // Something the client sent has arrived and is not yet handed on as a
    // message (the loop has not come to it yet).
    virtual bool hasUnread() const = 0;
};

} // namespace ov
