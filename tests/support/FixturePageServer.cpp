#include "tests/support/FixturePageServer.h"

#include <QFile>
#include <QTcpSocket>

namespace ov::test {
namespace {

constexpr qsizetype maxHeaderBytes = 64 * 1024;

QByteArray contentType(const QString& path)
{
    if (path.endsWith(QLatin1String(".png")))
        return "image/png";
    if (path.endsWith(QLatin1String(".css")))
        return "text/css";
    return "text/html; charset=utf-8";
}

QByteArray response(const QByteArray& status, const QByteArray& type, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

RecordedRequest parseHead(const QByteArray& head)
{
    RecordedRequest request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype mark = target.indexOf('?');
    request.path = QString::fromUtf8(mark < 0 ? target : target.left(mark));
    request.query = mark < 0 ? QString() : QString::fromUtf8(target.mid(mark + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return request;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FixturePageServer::FixturePageServer(const QHostAddress& address)
{
    server_.listen(address, 0);
    connect(&server_, &QTcpServer::newConnection, this, &FixturePageServer::accept);
}

// The open connections go first, while the tables that their handlers touch
// on the way out still exist.
QString FixturePageServer::pagesFolder()
{
    return QStringLiteral(OV_FIXTURE_PAGES);
}

void FixturePageServer::setBody(const QString& path, const QByteArray& html)
{
    bodies_.insert(path, html);
}

void FixturePageServer::hold(const QString& path)
{
    if (!heldPaths_.contains(path))
        heldPaths_.append(path);
}

void FixturePageServer::release(const QString& path)
{
    heldPaths_.removeAll(path);
    for (const HeldAnswer& held : held_.take(path))
        writeAnswer(held.socket, held.answer);
}

QList<RecordedRequest> FixturePageServer::requestsFor(const QString& path, const QByteArray& method) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : requestsFor(path)) {
        if (request.method == method)
            found.append(request);
    }
    return found;
}

QList<RecordedRequest> FixturePageServer::requestsFor(const QString& path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : requests_) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

FixturePageServer::~FixturePageServer()
{
    server_.close();
    qDeleteAll(server_.findChildren<QTcpSocket*>());
}

void FixturePageServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] {
            pending_.remove(socket);
            for (auto& answers : held_)
                answers.removeIf([socket](const HeldAnswer& held) { return held.socket == socket; });
        });
    }
}

void FixturePageServer::readFrom(QTcpSocket* socket)
{
    QByteArray& data = pending_[socket];
    data += socket->readAll();
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) {
        if (data.size() > maxHeaderBytes)
            socket->abort();
        return;
    }
    RecordedRequest request = parseHead(data.left(end));
    // A form's body is read whole before the answer: closing on unread bytes
    // would reset the connection under the answer.
    const qsizetype bodyStart = end + 4;
    const qsizetype bodyLength = request.header("Content-Length").toLongLong();
    if (bodyLength > maxHeaderBytes) {
        socket->abort();
        return;
    }
    if (data.size() - bodyStart < bodyLength)
        return;
    request.body = data.mid(bodyStart, bodyLength);
    pending_.remove(socket);
    requests_.append(request);
    answer(socket, request);
}

void FixturePageServer::answer(QTcpSocket* socket, const RecordedRequest& request)
{
    if (heldPaths_.contains(request.path)) {
        held_[request.path].append({socket, responseFor(request.path)});
        return;
    }
    writeAnswer(socket, responseFor(request.path));
}

// Out now, not at the loop's next turn: a test that holds the loop still has
// its answer on the way to the engine.
void FixturePageServer::writeAnswer(QTcpSocket* socket, const QByteArray& answer)
{
    socket->write(answer);
    socket->flush();
    socket->disconnectFromHost();
}

QByteArray FixturePageServer::responseFor(const QString& path) const
{
    if (challenged_.contains(path))
        return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Orvane\"\r\nContent-Length: 0\r\n"
               "Connection: close\r\n\r\n";
    if (noContent_.contains(path))
        return "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (redirects_.contains(path))
        return "HTTP/1.1 303 See Other\r\nLocation: " + redirects_.value(path) +
               "\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (bodies_.contains(path))
        return response("200 OK", contentType(path), bodies_.value(path));
    if (path.contains(QLatin1String("..")) || !path.startsWith(QLatin1Char('/')))
        return response("404 Not Found", "text/plain", {});
    QFile file(pagesFolder() + path);
    if (!file.open(QIODevice::ReadOnly))
        return response("404 Not Found", "text/plain", {});
    return response("200 OK", contentType(path), file.readAll());
}

} // namespace ov::test
