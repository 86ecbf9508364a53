#include "server/host/WorkstationListener.h"

#include "common/automation/Clock.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <vector>

namespace ov {

// The link the connection core holds for one socket. Dropping or closing it
// closes the socket once its last bytes are out.
class WorkstationListener::SocketLink : public WorkstationLink {
public:
    SocketLink(WorkstationListener* listener, QTcpSocket* socket) : listener_(listener), socket_(socket) {}
    ~SocketLink() override { close(); }

    bool send(const QByteArray& bytes) override
    {
        if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
            return false;
        return socket_->write(bytes) == bytes.size();
    }

    void close() override
    {
        QTcpSocket* socket = socket_.data();
        socket_.clear();
        if (socket && listener_)
            listener_->release(socket);
    }

private:
    QPointer<WorkstationListener> listener_;
    QPointer<QTcpSocket> socket_;
};

WorkstationListener::WorkstationListener(const Clock& clock, ListenerSink& sink, QObject* parent)
    : QObject(parent), clock_(clock), sink_(sink)
{
    connect(&server_, &QTcpServer::newConnection, this, &WorkstationListener::acceptPending);
}

WorkstationListener::~WorkstationListener()
{
    for (auto& [index, entry] : connections_)
        disconnect(entry.socket, nullptr, this, nullptr);
}

bool WorkstationListener::listen(const QHostAddress& address, quint16 port)
{
    return server_.listen(address, port);
}

void WorkstationListener::acceptPending()
{
    while (QTcpSocket* socket = server_.nextPendingConnection())
        acceptOne(socket);
}

void WorkstationListener::acceptOne(QTcpSocket* socket)
{
    socket->setParent(this);
    const int index = sink_.accept(std::make_unique<SocketLink>(this, socket));
    if (index == 0)
        return; // refused: the sink dropped the link, which closed the socket
    connections_[index] = Entry{socket, clock_.elapsedMs()};
    watch(socket, index);
    if (socket->bytesAvailable() > 0)
        readAll(index);
}

void WorkstationListener::watch(QTcpSocket* socket, int index)
{
    connect(socket, &QTcpSocket::readyRead, this, [this, index] { readAll(index); });
    connect(socket, &QTcpSocket::disconnected, this, [this, index] { reportClosed(index); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, index] { reportClosed(index); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, index] { sendFinished(index); });
}

void WorkstationListener::readAll(int index)
{
    const auto found = connections_.find(index);
    if (found == connections_.end())
        return;
    const QByteArray bytes = found->second.socket->readAll();
    if (!bytes.isEmpty())
        sink_.received(index, bytes);
}

void WorkstationListener::sendFinished(int index)
{
    const auto found = connections_.find(index);
    if (found != connections_.end() && found->second.socket->bytesToWrite() == 0)
        sink_.sendCompleted(index);
}

void WorkstationListener::reportClosed(int index)
{
    const auto found = connections_.find(index);
    if (found == connections_.end())
        return; // a failure and the close that follows it are reported once
    QTcpSocket* socket = found->second.socket;
    disconnect(socket, nullptr, this, nullptr);
    connections_.erase(found);
    socket->deleteLater();
    sink_.closed(index);
}

void WorkstationListener::release(QTcpSocket* socket)
{
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->second.socket == socket) {
            connections_.erase(it);
            break;
        }
    }
    disconnect(socket, nullptr, this, nullptr);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(CloseGraceMs, socket, [socket] { socket->abort(); socket->deleteLater(); });
    socket->disconnectFromHost();
}

void WorkstationListener::closeUnregistered()
{
    const qint64 now = clock_.elapsedMs();
    std::vector<int> overdue;
    for (const auto& [index, entry] : connections_)
        if (now - entry.acceptedAtMs >= RegistrationLimitMs && !sink_.registered(index))
            overdue.push_back(index);
    for (int index : overdue)
        sink_.close(index);
}

} // namespace ov
