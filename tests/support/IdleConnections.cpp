#include "tests/support/IdleConnections.h"

#include "tests/support/EventLoop.h"

#include <sys/resource.h>

#include <algorithm>

namespace ov::test {

IdleConnections::IdleConnections(std::uint16_t port, int count, int addresses)
{
    useQtApplication();
    raiseOwnFileLimit();
    for (int i = 0; i < count; ++i) {
        auto connection = std::make_unique<Connection>();
        connection->socket = std::make_unique<QTcpSocket>();
        Connection* held = connection.get();
        QObject::connect(held->socket.get(), &QTcpSocket::connected, [held] { held->wasConnected = true; });
        // 127.0.0.2, 127.0.0.3, ...: every one of them reaches this machine.
        held->socket->bind(QHostAddress(quint32(0x7f000002 + i % std::max(addresses, 1))));
        held->socket->connectToHost(QHostAddress::LocalHost, port);
        connections_.push_back(std::move(connection));
    }
}

int IdleConnections::open() const
{
    return static_cast<int>(std::count_if(connections_.begin(), connections_.end(), [](const auto& c) {
        return c->socket->state() == QAbstractSocket::ConnectedState;
    }));
}

int IdleConnections::closedByServer() const
{
    return static_cast<int>(std::count_if(connections_.begin(), connections_.end(), [](const auto& c) {
        return c->wasConnected && c->socket->state() != QAbstractSocket::ConnectedState;
    }));
}

int IdleConnections::waiting() const
{
    return static_cast<int>(connections_.size()) - open() - closedByServer();
}

void IdleConnections::raiseOwnFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace ov::test
