#pragma once

#include <QAbstractHttpServer>

namespace ov {

class WebHost;

// Turns each parsed request into a WebRequest and a WebResponse bound to the
// client's socket and hands both to the host.
class WebHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit WebHttpServer(WebHost& host);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    WebHost& host_;
};

} // namespace ov
