/*
 * Serves scripted HTTP answers on a loopback port and keeps a record of what was asked. Each
 * request is recorded first, then the next answer for its path decides whether it is answered
 * normally, left waiting, given headers only or fed byte by byte. The last three keep the socket
 * in a list so that open connections can be counted. pull() works the other way round, as a small
 * HTTP client written on a bare socket. Everything runs on the test's own event loop, so nothing
 * moves unless the test waits through it.
 */
#include "tests/support/FakeCentralServer.h"

#include "tests/support/EventLoop.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace ov::test {

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    default: return QStringLiteral("OTHER");
    }
}

// Status line, headers and body of one HTTP/1.1 answer read whole.
FakeCentralServer::PullResult parseAnswer(const QByteArray& data)
{
    FakeCentralServer::PullResult result;
    // The blank line ends the headers. Without it the result keeps status 0, which means that no
    // answer came.
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return result;
    const QList<QByteArray> lines = data.left(end).split('\n');
    // "HTTP/1.1 404 Not Found" splits at the spaces and its second part gives 404. value() returns
    // an empty array for a missing part, so a malformed line gives 0 instead of an out-of-range
    // access.
    result.status = lines.value(0).split(' ').value(1).toInt();
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // Lines were split at the line feed only, so trimming also removes the carriage return
        // left at the end.
        if (colon > 0 && line.left(colon).trimmed().compare("content-type", Qt::CaseInsensitive) == 0)
            result.contentType = line.mid(colon + 1).trimmed();
    }
    result.body = data.mid(end + 4);
    return result;
}

qsizetype contentLength(const QByteArray& head)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    // -1 marks an absent header, since 0 is a valid length for an empty body.
    return -1;
}

bool answerComplete(const QByteArray& data)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const qsizetype length = contentLength(data.left(end));
    // The 4 is the length of the blank-line separator. With headers ending at 80 and a length of
    // 10, the answer is complete from 94 bytes on. Without a length it never counts as complete,
    // and pull() then waits for the connection to close.
    return length >= 0 && data.size() - (end + 4) >= length;
}

} // namespace

// Gives the first match when a header is repeated. An empty result can also mean a header sent
// without a value; hasHeader() tells the two apart.
QByteArray FakeCentralServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool FakeCentralServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

FakeCentralServer::FakeCentralServer()
{
    useQtApplication();
    // Port 0 lets the system pick a free port, and listen() returns the one it got. The
    // application object must exist before this, as sockets need it.
    port_ = listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
}

QList<FakeCentralServer::Request> FakeCentralServer::requestsFor(const QString& path) const
{
    QList<Request> found;
    for (const Request& request : requests_)
        if (request.path == path)
            found.append(request);
    return found;
}

int FakeCentralServer::heldConnections() const
{
    int open = 0;
    // A QPointer turns null once its socket is deleted, so closed connections drop out of the
    // count without being removed from the list.
    for (const QPointer<QTcpSocket>& socket : held_)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

bool FakeCentralServer::waitForRequests(const QString& path, int count, int timeoutMs) const
{
    return runEventsUntil([&] { return requestsFor(path).size() >= count; }, timeoutMs);
}

FakeCentralServer::Answer FakeCentralServer::nextAnswer(const QString& path)
{
    QList<Answer>& answers = script_[path];
    if (answers.isEmpty())
        return {};
    // The last answer is returned without being taken. With answers A and B, three requests get A,
    // B and B.
    return answers.size() > 1 ? answers.takeFirst() : answers.first();
}

bool FakeCentralServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    Request recorded;
    recorded.method = methodName(request.method());
    // The path stays percent-encoded, and both the script and requestsFor() compare it exactly, so
    // a test must give a path with a space as %20.
    recorded.path = request.url().path(QUrl::FullyEncoded);
    recorded.query = request.url().query(QUrl::FullyEncoded);
    recorded.headers = request.headers();
    recorded.body = request.body();
    // Recorded before the answer is chosen, so waitForRequests() also sees requests that are held.
    requests_.append(recorded);
    const Answer answer = nextAnswer(recorded.path);
    if (answer.hold) {
        held_.append(socket);
        // Returning true tells the HTTP server that the request was handled, so it sends nothing
        // itself and the client keeps waiting.
        return true;
    }
    if (answer.headersOnly) {
        Answer longer = answer;
        // The extra byte makes Content-Length one more than the body: 3 bytes are announced as 4.
        // Even an empty body is announced as 1, so the client has something to wait for.
        longer.body += ' '; // announced, never sent
        writeHead(*socket, longer);
        held_.append(socket);
        return true;
    }
    if (answer.trickleMs > 0) {
        trickle(socket, answer);
        return true;
    }
    makeResponder(request, socket)
        .write(answer.body, answer.contentType, static_cast<QHttpServerResponder::StatusCode>(answer.status));
    return true;
}

void FakeCentralServer::writeHead(QTcpSocket& socket, const Answer& answer)
{
    // The reason phrase is OK whatever the status is; clients go by the number.
    socket.write("HTTP/1.1 " + QByteArray::number(answer.status) + " OK\r\nContent-Type: " + answer.contentType
                 + "\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n");
}

void FakeCentralServer::trickle(QTcpSocket* socket, const Answer& answer)
{
    writeHead(*socket, answer);
    held_.append(socket);
    // The socket owns the timer, so deleting the socket also ends the sending.
    auto* timer = new QTimer(socket);
    // The count outlives this function and must persist between ticks, so the lambda shares it
    // through a pointer.
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = answer.body] {
        // A body of 3 bytes at 100 ms is sent at about 100, 200 and 300 ms, and the fourth tick
        // stops the timer. The connection stays open afterwards.
        if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(answer.trickleMs);
}

void FakeCentralServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

FakeCentralServer::PullResult FakeCentralServer::pull(const QString& host, std::uint16_t port, const QString& path,
                                                      const QByteArray& body, const QHostAddress& from, int timeoutMs)
{
    useQtApplication();
    QTcpSocket socket;
    // Binding before connecting fixes the source address that the site sees. If the address cannot
    // be bound, the result has status 0.
    if (!socket.bind(from))
        return {};
    QByteArray data;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { data += socket.readAll(); });
    socket.connectToHost(host, port);
    if (!runEventsUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs))
        return {};
    socket.write("POST " + path.toUtf8() + " HTTP/1.1\r\nHost: " + host.toUtf8() + ':' + QByteArray::number(port)
                 + "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body);
    // The outcome of the wait is not checked: after a time-out, whatever arrived is parsed. That
    // gives status 0 if the headers are incomplete, or the real status with a partial body.
    runEventsUntil([&] { return answerComplete(data) || socket.state() == QAbstractSocket::UnconnectedState; },
                   timeoutMs);
    return parseAnswer(data);
}

} // namespace ov::test
