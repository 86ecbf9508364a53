#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <cstdint>
#include <functional>

namespace ov::test {

// A workstation client program as the server meets it on the wire: it
// connects, scrambles what it sends with a key of its own, and unscrambles
// what the server sends, one message per send of the server.
class FakeWorkstation : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint8_t ClientKey = 23;
    static constexpr int WaitMs = 10000;

    explicit FakeWorkstation(std::uint16_t port, QObject* parent = nullptr);

    bool connectToServer();
    // Starts connecting without waiting; what is sent meanwhile goes out once
    // connected (many clients connecting at once).
    void beginConnect();
    bool isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // The connection's descriptor, for a send from another thread while this
    // one waits in a call (the socket object itself is not touched).
    qintptr socketDescriptor() const { return socket_.socketDescriptor(); }
    void send(const QString& plain);
    // Bytes as they are, in one send: several messages, or part of one.
    void sendBytes(const QByteArray& bytes);
    // The hello (code 5) with the workstation name, computer name, address and system.
    void hello(const QString& wsName);
    static QByteArray helloBytes(const QString& wsName, std::uint8_t key = ClientKey);
    void close();
    // From now on nothing more is taken off the wire, as by a client that hangs.
    void stopReading();
    // After stopReading: the server has begun to send something more.
    bool moreHasArrived() const { return socket_.bytesAvailable() > 0; }

    // Every message received so far, unscrambled, in order.
    const QStringList& received() const { return received_; }
    // Every byte received so far, as it came.
    const QByteArray& rawReceived() const { return raw_; }
    // The messages whose first field is the code.
    QStringList receivedWithCode(int code) const;
    bool waitForCode(int code, int count = 1, int timeoutMs = WaitMs);
    bool waitUntilClosedByServer(int timeoutMs = WaitMs);

    // Splits bytes that hold several scrambled messages back to back.
    static QStringList decodeAll(const QByteArray& bytes);
    // Whether an unscrambled message's first field is the code.
    static bool hasCode(const QString& message, int code);

private:
    void readIncoming();

    QTcpSocket socket_;
    std::uint16_t port_;
    QStringList received_;
    QByteArray raw_;
};

} // namespace ov::test
