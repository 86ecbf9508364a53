/*
 * Takes sockets from the system in small batches, refuses those past the limits and wraps the
 * others in WebConnection children. admit counts a connection in open_ and perAddress_, and forget
 * takes it off again when its closed signal comes, so the two must stay paired.
 */
#include "server/host/web/WebListener.h"

#include "server/host/process/OpenFileLimit.h"
#include "server/host/listener/AcceptRecovery.h"

#include <QTcpSocket>

#include <algorithm>

namespace ov {

WebListener::WebListener(const WebLimits& limits, WebConnection::Handler handler, QObject* parent)
    : QTcpServer(parent), limits_(limits), handler_(std::move(handler)),
      bodies_(std::make_shared<WebBodyBudget>(limits.maxBodyBytesHeld)),
      answers_(std::make_shared<WebBodyBudget>(limits.maxAnswerBytesHeld)),
      total_(totalFor(limits, OpenFileLimit::current()))
{
    setListenBacklogSize(Backlog);
    // Past this many waiting, the server takes no more from the system until
    // they are taken, which happens on the next turn of the loop.
    setMaxPendingConnections(TakenPerTurn);
    // Queued on purpose: a direct call would empty the pending list at each new socket, and it
    // would never reach TakenPerTurn.
    connect(this, &QTcpServer::newConnection, this, &WebListener::takePending, Qt::QueuedConnection);
    AcceptRecovery::watch(*this);
}

int WebListener::totalFor(const WebLimits& limits, qint64 fileLimit)
{
    // With a file limit of 1024 the reserve is 256 and 768 connections remain; with 4096 the
    // reserve is 1024 and maxConnections decides. A limit below the reserve still leaves one.
    const qint64 reserve = std::max(ReservedFiles, fileLimit / 4);
    const qint64 room = std::max<qint64>(fileLimit - reserve, 1);
    return static_cast<int>(std::min<qint64>(limits.maxConnections, room));
}

void WebListener::closeAll()
{
    for (WebConnection* connection : findChildren<WebConnection*>(Qt::FindDirectChildrenOnly))
        connection->close();
}

void WebListener::takePending()
{
    while (QTcpSocket* socket = nextPendingConnection())
        admit(socket);
}

void WebListener::admit(QTcpSocket* socket)
{
    const QHostAddress peer = socket->peerAddress();
    // The address's share is tested first, so a client past it is refused without costing an idle
    // connection its place.
    if (perAddress_.value(peer) >= limits_.maxConnectionsPerAddress || (open_ >= total_ && !closeLongestIdle())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++perAddress_[peer];
    ++open_;
    auto* connection = new WebConnection(socket, limits_, handler_, bodies_, answers_, this);
    // The address is captured by value, so the entry counted down is the one counted up, whatever
    // the socket reports by then.
    connect(connection, &WebConnection::closed, this, [this, peer] { forget(peer); });
}

bool WebListener::closeLongestIdle()
{
    WebConnection* longest = nullptr;
    for (WebConnection* connection : findChildren<WebConnection*>(Qt::FindDirectChildrenOnly))
        if (connection->isIdle() && (!longest || connection->idleMs() > longest->idleMs()))
            longest = connection;
    if (!longest)
        return false;
    longest->close();
    return true;
}

void WebListener::forget(const QHostAddress& peer)
{
    --open_;
    const auto found = perAddress_.find(peer);
    // Dropping an entry at zero keeps the table to addresses that have connections.
    if (found != perAddress_.end() && --found.value() <= 0)
        perAddress_.erase(found);
}

} // namespace ov
