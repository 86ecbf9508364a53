#include "tests/support/FakeWorkstation.h"

#include "server/sessions/sockcomm.h"
#include "tests/support/EventLoop.h"

namespace ov::test {

namespace {

// A pair that unscrambles to one byte under the key; a pair that does not
// marks the key byte of the next message.
bool validPair(unsigned char high, unsigned char low, unsigned key)
{
    const unsigned value = high * 255u + low;
    return low < 255 && value % key == 0 && value / key < 256;
}

} // namespace

FakeWorkstation::FakeWorkstation(std::uint16_t port, QObject* parent) : QObject(parent), port_(port)
{
    connect(&socket_, &QTcpSocket::readyRead, this, &FakeWorkstation::readIncoming);
}

bool FakeWorkstation::connectToServer()
{
    socket_.connectToHost(QHostAddress::LocalHost, port_);
    return runEventsUntil([this] { return isConnected(); }, WaitMs);
}

void FakeWorkstation::beginConnect()
{
    socket_.connectToHost(QHostAddress::LocalHost, port_);
}

void FakeWorkstation::send(const QString& plain)
{
    sendBytes(sockcomm::scramble(plain.toLatin1(), ClientKey));
}

void FakeWorkstation::sendBytes(const QByteArray& bytes)
{
    socket_.write(bytes);
    socket_.flush();
}

void FakeWorkstation::hello(const QString& wsName)
{
    sendBytes(helloBytes(wsName));
}

QByteArray FakeWorkstation::helloBytes(const QString& wsName, std::uint8_t key)
{
    return sockcomm::scramble(QStringLiteral("5|%1|%1-PC|127.0.0.1|Linux").arg(wsName).toLatin1(), key);
}

void FakeWorkstation::close()
{
    socket_.disconnectFromHost();
}

void FakeWorkstation::stopReading()
{
    disconnect(&socket_, &QTcpSocket::readyRead, this, nullptr);
    socket_.setReadBufferSize(1);
}

QStringList FakeWorkstation::receivedWithCode(int code) const
{
    QStringList matching;
    for (const QString& message : received_)
        if (hasCode(message, code))
            matching << message;
    return matching;
}

bool FakeWorkstation::hasCode(const QString& message, int code)
{
    return message.section(u'|', 0, 0).trimmed() == QString::number(code);
}

bool FakeWorkstation::waitForCode(int code, int count, int timeoutMs)
{
    return runEventsUntil([&] { return receivedWithCode(code).size() >= count; }, timeoutMs);
}

bool FakeWorkstation::waitUntilClosedByServer(int timeoutMs)
{
    return runEventsUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

QStringList FakeWorkstation::decodeAll(const QByteArray& bytes)
{
    QStringList messages;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const unsigned key = static_cast<unsigned char>(bytes[start]);
        qsizetype end = start + 1;
        while (key != 0 && end + 1 < bytes.size()
               && validPair(static_cast<unsigned char>(bytes[end]), static_cast<unsigned char>(bytes[end + 1]), key))
            end += 2;
        if (const auto text = sockcomm::DecodeMessage(bytes.mid(start, end - start)))
            messages << *text;
        start = end > start + 1 ? end : start + 1;
    }
    return messages;
}

void FakeWorkstation::readIncoming()
{
    const QByteArray bytes = socket_.readAll();
    raw_ += bytes;
    received_ << decodeAll(bytes);
}

} // namespace ov::test
