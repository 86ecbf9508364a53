#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <cstdint>
#include <utility>

namespace ov::test {

// The central server of multi-site mode on 127.0.0.1 and a free port, for the
// site's exchange tests: records every request it receives, answers each path
// from a script the test sets (or holds it unanswered), and can also play the
// puller, POSTing to a site's web host from a loopback address of its choosing.
class FakeCentralServer : public QAbstractHttpServer {
public:
    struct Request {
        QString method;
        QString path;
        QString query; // still percent-encoded
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const; // empty when absent
        bool hasHeader(const QByteArray& name) const;
        QString text() const { return QString::fromUtf8(body); }
    };

    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml; charset=utf-8";
        bool hold = false; // never answered
        bool headersOnly = false; // the status line and headers, then the body held back
        int trickleMs = 0; // when above 0: the headers, then the body one byte every so many milliseconds
    };

    struct PullResult {
        int status = 0; // 0 when no answer came
        QByteArray body;
        QByteArray contentType;
    };

    FakeCentralServer();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    std::uint16_t port() const { return port_; }

    // The answers for a path, one per request in turn; the last one stays for
    // the requests after it. A path without answers gets 200 and no body.
    void answer(const QString& path, const Answer& answer) { script_[path].append(answer); }
    void clearScript() { script_.clear(); }

    const QList<Request>& requests() const { return requests_; }
    QList<Request> requestsFor(const QString& path) const;
    // The connections of held (or trickled) requests that the client has not closed yet.
    int heldConnections() const;
    // Runs the event loop until `count` requests for the path have come.
    bool waitForRequests(const QString& path, int count, int timeoutMs = 5000) const;

    // A POST of `body` to http://host:port + path, sent from `from`; waits for the whole answer.
    static PullResult pull(const QString& host, std::uint16_t port, const QString& path, const QByteArray& body,
                           const QHostAddress& from = QHostAddress(QStringLiteral("127.0.0.1")), int timeoutMs = 10000);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Answer nextAnswer(const QString& path);
    void writeHead(QTcpSocket& socket, const Answer& answer);
    void trickle(QTcpSocket* socket, const Answer& answer);

    std::uint16_t port_ = 0;
    QHash<QString, QList<Answer>> script_;
    QList<Request> requests_;
    QList<QPointer<QTcpSocket>> held_;
};

} // namespace ov::test
