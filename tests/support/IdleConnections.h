#pragma once

#include <QHostAddress>
#include <QTcpSocket>

#include <cstdint>
#include <memory>
#include <vector>

namespace ov::test {

// Connections to a port that never send a byte, as a careless or hostile peer
// leaves them, spread over several loopback addresses (127.0.0.2 onwards).
// Connects without waiting, so the caller's event loop keeps running.
class IdleConnections {
public:
    IdleConnections(std::uint16_t port, int count, int addresses);

    // Those the server took and has not closed.
    int open() const;
    // Those that were connected and that the server has closed since.
    int closedByServer() const;
    // Those not connected yet (still in the server's queue or refused).
    int waiting() const;

    // The soft open-file limit of this process raised to its hard one, so a
    // test can hold more connections than a default soft limit allows.
    static void raiseOwnFileLimit();

private:
    struct Connection {
        std::unique_ptr<QTcpSocket> socket;
        bool wasConnected = false;
    };

    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace ov::test
