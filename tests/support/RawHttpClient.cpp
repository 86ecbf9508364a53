#include "tests/support/RawHttpClient.h"

#include "tests/support/EventLoop.h"

#include <QList>

namespace ov::test {

namespace {

const QByteArray HeadEnd = "\r\n\r\n";

bool bodyless(int status, bool headOnly)
{
    return headOnly || status == 204 || status == 304 || (status >= 100 && status < 200);
}

} // namespace

QByteArray HttpReply::header(const QByteArray& name) const
{
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

RawHttpClient::RawHttpClient(std::uint16_t port, const QHostAddress& from) : port_(port), from_(from)
{
    useQtApplication();
}

bool RawHttpClient::connectToServer()
{
    if (!from_.isNull() && !socket_.bind(from_))
        return false;
    socket_.connectToHost(QHostAddress::LocalHost, port_);
    return socket_.waitForConnected(WaitMs);
}

void RawHttpClient::send(const QByteArray& method, const QByteArray& target, const QByteArray& extraHeaders,
                         const QByteArray& body)
{
    lastWasHead_ = method == "HEAD";
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port_) + "\r\n";
    if (!extraHeaders.isEmpty())
        request += extraHeaders.endsWith("\r\n") ? extraHeaders : extraHeaders + "\r\n";
    if ((!body.isEmpty() || method == "POST") && !extraHeaders.toLower().contains("content-length"))
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    socket_.write(request);
    socket_.flush();
}

void RawHttpClient::sendRaw(const QByteArray& bytes)
{
    socket_.write(bytes);
}

std::optional<HttpReply> RawHttpClient::reply(int timeoutMs)
{
    std::optional<HttpReply> answer;
    runEventsUntil(
        [&] {
            buffer_ += socket_.readAll();
            answer = takeReply(lastWasHead_);
            return answer.has_value();
        },
        timeoutMs);
    return answer;
}

bool RawHttpClient::hasPendingBytes()
{
    buffer_ += socket_.readAll();
    return !buffer_.isEmpty();
}

std::optional<HttpReply> RawHttpClient::takeReply(bool headOnly)
{
    const qsizetype end = buffer_.indexOf(HeadEnd);
    if (end < 0)
        return std::nullopt;
    HttpReply answer;
    answer.head = buffer_.left(end);
    const QList<QByteArray> statusLine = answer.head.left(answer.head.indexOf("\r\n")).split(' ');
    answer.status = statusLine.size() > 1 ? statusLine[1].toInt() : 0;
    const qsizetype length = bodyless(answer.status, headOnly) ? 0 : answer.header("Content-Length").toLongLong();
    const qsizetype total = end + HeadEnd.size() + length;
    if (buffer_.size() < total)
        return std::nullopt;
    answer.body = buffer_.mid(end + HeadEnd.size(), length);
    buffer_.remove(0, total);
    return answer;
}

std::optional<HttpReply> RawHttpClient::exchange(std::uint16_t port, const QByteArray& method,
                                                 const QByteArray& target, const QByteArray& extraHeaders,
                                                 const QByteArray& body, const QHostAddress& from)
{
    RawHttpClient client(port, from);
    if (!client.connectToServer())
        return std::nullopt;
    client.send(method, target, extraHeaders, body);
    return client.reply();
}

QByteArray RawHttpClient::basic(const QString& user, const QString& password)
{
    return "Authorization: Basic " + (user + u':' + password).toUtf8().toBase64();
}

} // namespace ov::test
