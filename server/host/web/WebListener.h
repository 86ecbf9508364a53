#pragma once

#include "server/host/web/WebConnection.h"
#include "server/host/web/WebLimits.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>

namespace ov {

// The web host's listening socket. It holds at most a share of connections per
// client address, and a total that leaves the process room under its open-file
// limit for the workstations and the local socket. A connection past its
// address's share is closed as soon as it is taken; at the total, the
// connection idle the longest makes room for it (a new one is closed when none
// is idle). Each connection it keeps is a WebConnection.
class WebListener : public QTcpServer {
    Q_OBJECT
public:
    // Descriptors kept for everything but the web host: at least this many,
    // and at least a quarter of the process's limit.
    static constexpr qint64 ReservedFiles = 256;
    // Connections the system may queue for it while the loop is busy, so a
    // burst of clients is taken in turn instead of left half-open.
    static constexpr int Backlog = 1024;
    // Connections taken in one turn of the event loop: a burst waits its
    // turn with the system rather than holding the loop.
    static constexpr int TakenPerTurn = 32;

    WebListener(const WebLimits& limits, WebConnection::Handler handler, QObject* parent = nullptr);

    // The most connections the web host holds at once under the given open-file limit.
    static int totalFor(const WebLimits& limits, qint64 fileLimit);
    int total() const { return total_; }
    int open() const { return open_; }

    // Closes every connection; responses still to come go nowhere.
    void closeAll();
    // The answers' bytes waiting for their clients over all connections.
    const WebBodyBudget& answers() const { return *answers_; }

private:
    void takePending();
    void admit(QTcpSocket* socket);
    void forget(const QHostAddress& peer);
    // Closes the connection idle the longest; false when none is idle.
    bool closeLongestIdle();

    WebLimits limits_;
    WebConnection::Handler handler_;
    std::shared_ptr<WebBodyBudget> bodies_;
    std::shared_ptr<WebBodyBudget> answers_;
    QHash<QHostAddress, int> perAddress_;
    int total_;
    int open_ = 0;
};

} // namespace ov
