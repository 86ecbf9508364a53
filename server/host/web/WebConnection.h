#pragma once

#include "server/host/web/WebBodyBudget.h"
#include "server/host/web/WebLimits.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebRequestReader.h"
#include "server/host/web/WebResponse.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QTcpSocket;

namespace ov {

// One client connection of the web host: reads its requests one at a time,
// hands each to the host and writes the answer as HTTP/1.1 when the response
// ends, which may be long after (a held callback). Every wait on the client is
// bounded: the headers must come in time, a body and an answer must keep
// moving, a kept-alive connection closes when idle; a malformed request is
// answered with its status and the connection closed. The next request is
// read only once the answer before it has left, so a client that does not
// read holds one answer at most. An answer passed on in pieces (a page's,
// WebConnectionStream) counts the bytes waiting for the client in the
// answers' budget; its source is told when there is room for more. The
// object deletes itself once closed.
class WebConnection : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const WebRequestPtr&, const WebResponsePtr&)>;

    static constexpr qint64 ReadChunkBytes = 64 * 1024;
    // How long a closing connection still takes (and drops) what the client
    // sends, so that the client reads the answer instead of a reset.
    static constexpr int LingerMs = 2000;

    // `bodies`: the budget of the request bodies held over all connections;
    // `answers`: of the answers' bytes waiting for their clients.
    WebConnection(QTcpSocket* socket, const WebLimits& limits, Handler handler,
                  std::shared_ptr<WebBodyBudget> bodies, std::shared_ptr<WebBodyBudget> answers,
                  QObject* parent = nullptr);

    const QHostAddress& peer() const { return peer_; }
    // No request under way and no answer owed: waiting for the client.
    bool isIdle() const { return state_ == State::Waiting; }
    // How long it has been idle (or, before its first request, open).
    qint64 idleMs() const { return idleSince_.elapsed(); }
    // Closes at once; a response still to come goes nowhere.
    void close();
    // The client is still connected and the connection not closing.
    bool isOpen() const;

    static QByteArray statusLine(int status);
    // The whole message as it goes on the wire.
    static QByteArray wire(const WebResponse& response, bool headOnly, bool keepAlive);
    // The status line and headers of an answer whose body has `bodyLength` bytes.
    static QByteArray wireHead(const WebResponse& response, qint64 bodyLength, bool keepAlive,
                               qsizetype reserve = 0);

    // An answer in pieces to the request numbered `request` (WebConnectionStream):
    // its head, its pieces, its end (whole, or cut: the connection closes).
    void beginStream(quint64 request, const WebResponse& response, qint64 bodyLength, bool headOnly,
                     bool keepAlive);
    void streamPiece(quint64 request, const QByteArray& bytes);
    void finishStream(quint64 request, bool whole);
    // Whether the answer's waiting bytes are within its share of the answers' budget.
    bool streamHasRoom(quint64 request) const;
    // Called once, when there is room again or the connection closes.
    void whenStreamHasRoom(std::function<void()> resume);

signals:
    void closed();

private:
    enum class State { Waiting, Reading, Handling, Sending, Closing, Closed };

    void readIncoming();
    void follow(WebRequestReader::Progress progress);
    void dispatch();
    void answer(quint64 request, const WebResponse& response, bool headOnly, bool keepAlive);
    void send(const QByteArray& message, bool keepAlive);
    void written();
    void drained();
    void closeAfterAnswer();
    void timedOut();
    void arm(std::chrono::milliseconds wait);
    // Holds the budget's share for the body under way; false when it does not fit.
    bool holdBody();
    void releaseBody();
    // Answers 413: the bodies held over all connections leave no room for this one.
    void refuseBody();
    bool streamingFor(quint64 request) const;
    // Brings the answers' budget to the bytes now waiting for the client.
    void countStream();
    void endStream();
    void offerRoom();

    QTcpSocket* socket_;
    QHostAddress peer_;
    WebLimits limits_;
    Handler handler_;
    std::shared_ptr<WebBodyBudget> bodies_;
    qint64 bodyHeld_ = 0;
    std::shared_ptr<WebBodyBudget> answers_;
    qint64 answerHeld_ = 0;
    // An answer in pieces is under way; all its pieces came (`streamDone_`).
    bool streaming_ = false;
    bool streamDone_ = false;
    bool streamHeadOnly_ = false;
    std::function<void()> roomWaiter_;
    WebRequestReader reader_;
    QTimer timer_;
    QElapsedTimer idleSince_;
    State state_ = State::Waiting;
    // The timer runs for the head of a request (from the start, or its first byte).
    bool headTimed_ = true;
    bool keepAlive_ = true;
    quint64 requests_ = 0;
    // The answer being made, told when the client goes before it is sent.
    std::weak_ptr<WebResponse> handling_;
};

} // namespace ov
