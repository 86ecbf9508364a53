#pragma once

#include <QHostAddress>
#include <QList>

namespace ov {

// The addresses of this machine: which requests come from the machine itself,
// and the address the server gives out when it listens on all of them.
class MachineAddresses {
public:
    // Every address of an interface that is up.
    static QList<QHostAddress> ofInterfaces();
    // The first IPv4 address of an interface that is up other than loopback,
    // else 127.0.0.1.
    static QHostAddress advertised();
    // Loopback, or one of `own` (an IPv4 address seen as IPv6-mapped counts).
    static bool isOwn(const QHostAddress& address, const QList<QHostAddress>& own);
};

} // namespace ov
