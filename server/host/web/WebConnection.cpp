#include "server/host/web/WebConnection.h"

#include "server/host/web/WebResponse.h"

#include <QHttpServerResponder>
#include <QMetaEnum>

namespace ov {

namespace {

const QByteArray DefaultContentType = "text/html";

// Status codes that carry no body by definition.
bool bodyless(int status)
{
    return status == 204 || status == 304 || (status >= 100 && status < 200);
}

QByteArray reasonPhrase(int status)
{
    const QMetaEnum codes = QMetaEnum::fromType<QHttpServerResponder::StatusCode>();
    const char* key = codes.valueToKey(status);
    if (!key)
        return "Status";
    // "NotFound" reads "Not Found".
    QByteArray phrase;
    for (const char* c = key; *c; ++c) {
        if (c != key && *c >= 'A' && *c <= 'Z')
            phrase.append(' ');
        phrase.append(*c);
    }
    return phrase;
}

// A header line ends at its CR LF: a value that carries its own cannot start another.
QByteArray oneLine(QByteArray text)
{
    text.replace('\r', ' ').replace('\n', ' ');
    return text;
}

} // namespace

WebConnection::WebConnection(QTcpSocket* socket, bool headOnly, bool keepAlive)
    : socket_(socket), headOnly_(headOnly), keepAlive_(keepAlive)
{
}

QByteArray WebConnection::statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

QByteArray WebConnection::wire(const WebResponse& response, bool headOnly, bool keepAlive)
{
    const int status = response.status();
    const bool noBody = bodyless(status);
    QByteArray message = statusLine(status);
    if (!noBody && response.header("Content-Type").isEmpty())
        message += "Content-Type: " + DefaultContentType + "\r\n";
    for (const auto& [name, value] : response.headers())
        message += oneLine(name) + ": " + oneLine(value) + "\r\n";
    if (!noBody)
        message += "Content-Length: " + QByteArray::number(response.body().size()) + "\r\n";
    message += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    message += "\r\n";
    if (!noBody && !headOnly)
        message += response.body();
    return message;
}

bool WebConnection::isOpen() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void WebConnection::send(const WebResponse& response)
{
    if (!isOpen())
        return;
    socket_->write(wire(response, headOnly_, keepAlive_));
    if (!keepAlive_)
        socket_->disconnectFromHost();
}

} // namespace ov
