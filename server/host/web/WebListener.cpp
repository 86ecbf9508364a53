#include "server/host/web/WebListener.h"

#include "server/host/web/WebConnection.h"

#include <QTcpSocket>

namespace ov {

namespace {

constexpr const char* ReceivedProperty = "ovReceived";
// Room for the request line and headers on top of the body.
constexpr qint64 HeaderAllowance = 64 * 1024;
// Once refused, the socket reads no more than this from the system.
constexpr qint64 RefusedReadBuffer = 4096;

void refuse(QTcpSocket* socket)
{
    // The host's parser must not see the rest of this request.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->setReadBufferSize(RefusedReadBuffer);
    socket->write(WebConnection::statusLine(413) + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

} // namespace

WebListener::WebListener(qint64 limit, QObject* parent) : QTcpServer(parent), limit_(limit) {}

void WebListener::requestTaken(QTcpSocket* socket)
{
    socket->setProperty(ReceivedProperty, qint64(0));
}

void WebListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Connected before the host's parser, so it sees each read first.
    const qint64 limit = limit_ + HeaderAllowance;
    connect(socket, &QTcpSocket::readyRead, socket, [socket, limit] {
        const qint64 received = socket->property(ReceivedProperty).toLongLong() + socket->bytesAvailable();
        socket->setProperty(ReceivedProperty, received);
        if (received > limit)
            refuse(socket);
    });
    addPendingConnection(socket);
}

} // namespace ov
