#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <cstdint>
#include <optional>

namespace ov::test {

// One answer of an HTTP server, as it came.
struct HttpReply {
    int status = 0;
    QByteArray head; // status line and headers
    QByteArray body;

    // A header by name without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// An HTTP client that sends request bytes exactly as given (paths are not
// cleaned on the way), on loopback, optionally from another loopback address.
class RawHttpClient {
public:
    static constexpr int WaitMs = 10000;

    explicit RawHttpClient(std::uint16_t port, const QHostAddress& from = QHostAddress());

    bool connectToServer();
    // "GET <target> HTTP/1.1" with a Host header, the extra header lines and a body.
    void send(const QByteArray& method, const QByteArray& target, const QByteArray& extraHeaders = {},
              const QByteArray& body = {});
    // Bytes as they are, after a request whose headers announced them.
    void sendRaw(const QByteArray& bytes);
    // The next complete answer; none when it did not come in time.
    std::optional<HttpReply> reply(int timeoutMs = WaitMs);
    // Bytes that arrived and were not taken as an answer yet.
    bool hasPendingBytes();
    bool isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

    // Connects, sends one request and waits for its answer.
    static std::optional<HttpReply> exchange(std::uint16_t port, const QByteArray& method, const QByteArray& target,
                                             const QByteArray& extraHeaders = {}, const QByteArray& body = {},
                                             const QHostAddress& from = QHostAddress());
    // "Authorization: Basic ..." for the user and password.
    static QByteArray basic(const QString& user, const QString& password);

private:
    std::optional<HttpReply> takeReply(bool headOnly);

    QTcpSocket socket_;
    std::uint16_t port_;
    QHostAddress from_;
    QByteArray buffer_;
    bool lastWasHead_ = false;
};

} // namespace ov::test
