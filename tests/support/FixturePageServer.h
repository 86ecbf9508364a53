#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpServer>

#include <utility>

class QTcpSocket;

namespace ov::test {

// One request as the fixture server received it.
struct RecordedRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;
    QString query; // as sent, still percent-encoded
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; // as sent, the whole of its Content-Length

    // The value of a header (names without regard to case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// A loopback web host for page tests: serves tests/fixtures/pages/ and bodies
// that a test sets per path, and records the path, query and headers of every
// request. A held path is answered only when the test releases it, with the
// answer made when its request arrived (as a server makes a page and sends it
// slowly).
class FixturePageServer : public QObject {
public:
    explicit FixturePageServer(const QHostAddress& address = QHostAddress::LocalHost);
    // Closes the connections a client left open while the records they update still exist.
    ~FixturePageServer() override;

    QString host() const { return server_.serverAddress().toString(); }
    QString port() const { return QString::number(server_.serverPort()); }
    QString origin() const { return QStringLiteral("http://") + host() + QLatin1Char(':') + port(); }

    void setBody(const QString& path, const QByteArray& html);
    void clearBody(const QString& path) { bodies_.remove(path); }
    // The path answers 401 with a Basic challenge, whatever credentials come.
    void challenge(const QString& path) { challenged_.insert(path); }
    // The path answers 204 No Content: the page that asked stays.
    void answerNoContent(const QString& path) { noContent_.insert(path); }
    // The path answers 303 See Other to the address given (a form's answer sent on by the server).
    void redirect(const QString& path, const QByteArray& location) { redirects_.insert(path, location); }
    void hold(const QString& path);
    void release(const QString& path);

    const QList<RecordedRequest>& requests() const { return requests_; }
    QList<RecordedRequest> requestsFor(const QString& path) const;
    // Those of one method only ("GET", "POST").
    QList<RecordedRequest> requestsFor(const QString& path, const QByteArray& method) const;
    void clearRequests() { requests_.clear(); }

    // Where the fixture pages live in the source tree.
    static QString pagesFolder();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request);
    void writeAnswer(QTcpSocket* socket, const QByteArray& answer);
    QByteArray responseFor(const QString& path) const;

    QTcpServer server_;
    QHash<QString, QByteArray> bodies_;
    QSet<QString> challenged_;
    QSet<QString> noContent_;
    QHash<QString, QByteArray> redirects_;
    struct HeldAnswer {
        QTcpSocket* socket;
        QByteArray answer;
    };
    QHash<QString, QList<HeldAnswer>> held_;
    QList<QString> heldPaths_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QList<RecordedRequest> requests_;
};

} // namespace ov::test
