#pragma once

#include "server/host/web/WebConnection.h"
#include "server/host/web/WebLimits.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>

namespace ov {

// The web host's listening socket. It holds at most a share of connections per
// client address and a total that leaves the process room under its open-file
// limit for the workstations and the local socket: a connection past either is
// closed as soon as it is taken. Each connection it keeps is a WebConnection.
class WebListener : public QTcpServer {
    Q_OBJECT
public:
    // Descriptors kept for everything but the web host: at least this many,
    // and at least a quarter of the process's limit.
    static constexpr qint64 ReservedFiles = 256;

    WebListener(const WebLimits& limits, WebConnection::Handler handler, QObject* parent = nullptr);

    // The most connections the web host holds at once under the given open-file limit.
    static int totalFor(const WebLimits& limits, qint64 fileLimit);
    int total() const { return total_; }
    int open() const { return open_; }

    // Closes every connection; responses still to come go nowhere.
    void closeAll();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void forget(const QHostAddress& peer);

    WebLimits limits_;
    WebConnection::Handler handler_;
    QHash<QHostAddress, int> perAddress_;
    int total_;
    int open_ = 0;
};

} // namespace ov
