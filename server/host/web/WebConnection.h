#pragma once

#include <QPointer>
#include <QTcpSocket>

namespace ov {

class WebResponse;

// The client's end of one request: writes an ended response onto its socket
// as HTTP/1.1. A socket that went away in the meantime takes nothing.
class WebConnection {
public:
    WebConnection(QTcpSocket* socket, bool headOnly, bool keepAlive);

    void send(const WebResponse& response);
    // The client is still connected.
    bool isOpen() const;

    static QByteArray statusLine(int status);
    // The whole message as it goes on the wire.
    static QByteArray wire(const WebResponse& response, bool headOnly, bool keepAlive);

private:
    QPointer<QTcpSocket> socket_;
    bool headOnly_;
    bool keepAlive_;
};

} // namespace ov
