#pragma once

#include <QTcpServer>

namespace ov {

// The web host's listening socket. Each connection it accepts is watched so
// that a client cannot make the server hold more than `limit` bytes of one
// request: past that it gets 413 and the connection closes.
class WebListener : public QTcpServer {
    Q_OBJECT
public:
    WebListener(qint64 limit, QObject* parent = nullptr);

    // The request on this socket has been taken; the count starts again.
    static void requestTaken(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    qint64 limit_;
};

} // namespace ov
