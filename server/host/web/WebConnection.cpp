/*
 * Drives one socket through its states: Waiting, Reading, Handling, Sending, then back to Waiting
 * or on to Closing and Closed. Bytes go from the socket into reader_, and follow() turns the
 * reader's progress into the next step. dispatch() hands a complete request to the handler; its
 * answer comes back through answer() in one message or through beginStream(), streamPiece() and
 * finishStream(). Once the last byte has left, drained() gives back the budgets and turns to the
 * next request. One timer serves all the waits, and the number in requests_ ties an answer to its
 * request.
 */
#include "server/host/web/WebConnection.h"

#include "server/host/web/HttpStatus.h"
#include "server/host/web/WebConnectionStream.h"
#include "server/host/web/WebResponse.h"

#include <QHash>
#include <QPointer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace ov {

namespace {

const QByteArray DefaultContentType = "text/html";
// Room for a usual head, so that the message is not moved as it grows.
constexpr qsizetype HeadBytesGuess = 256;
constexpr int FirstStatus = 100;
constexpr int LastStatus = 599;

// Status codes that carry no body by definition.
bool bodyless(int status)
{
    return status == 204 || status == 304 || (status >= 100 && status < 200);
}

QByteArray composedStatusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpStatus::reasonPhrase(status) + "\r\n";
}

// A header line ends at its CR LF: a value that carries its own cannot start another.
QByteArray oneLine(const QByteArray& text)
{
    if (!text.contains('\r') && !text.contains('\n'))
        return text;
    return QByteArray(text).replace('\r', ' ').replace('\n', ' ');
}

void appendHeader(QByteArray& message, const QByteArray& name, const QByteArray& value)
{
    message += name;
    message += ": ";
    message += value;
    message += "\r\n";
}

} // namespace

WebConnection::WebConnection(QTcpSocket* socket, const WebLimits& limits, Handler handler,
                             std::shared_ptr<WebBodyBudget> bodies, std::shared_ptr<WebBodyBudget> answers,
                             QObject* parent)
    : QObject(parent), socket_(socket), peer_(socket->peerAddress()), limits_(limits), handler_(std::move(handler)),
      bodies_(std::move(bodies)), answers_(std::move(answers)), reader_(limits)
{
    socket_->setParent(this);
    // What waits unread stays with the system, which then holds the client back.
    socket_->setReadBufferSize(ReadChunkBytes);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &WebConnection::timedOut);
    connect(socket_, &QTcpSocket::readyRead, this, &WebConnection::readIncoming);
    connect(socket_, &QTcpSocket::bytesWritten, this, &WebConnection::written);
    // Heard once the write or read that found the socket gone has returned.
    connect(socket_, &QTcpSocket::disconnected, this, &WebConnection::close, Qt::QueuedConnection);
    connect(socket_, &QTcpSocket::errorOccurred, this, &WebConnection::close, Qt::QueuedConnection);
    arm(limits_.headerTimeout);
    idleSince_.start();
    // Bytes that came before the signals were connected may raise no further readyRead; the queued
    // call reads them once the constructor has returned.
    if (socket_->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &WebConnection::readIncoming, Qt::QueuedConnection);
}

void WebConnection::close()
{
    // Several paths lead here, the socket's two queued signals among them; only the first call
    // does the work.
    if (state_ == State::Closed)
        return;
    // An answer on its way out (the server stops) goes out before the close.
    if (state_ == State::Sending)
        socket_->flush();
    // Set before the calls below, because a resumed source or the response may call back into this
    // object and must find it closed.
    state_ = State::Closed;
    timer_.stop();
    socket_->abort();
    releaseBody();
    endStream();
    if (const auto response = handling_.lock())
        response->clientGone();
    emit closed();
    // Deferred, because close() can run inside another method of this object, such as
    // finishStream().
    deleteLater();
}

QByteArray WebConnection::statusLine(int status)
{
    // Built once for each code: every answer starts with one.
    static const QHash<int, QByteArray> known = [] {
        QHash<int, QByteArray> lines;
        for (int status = FirstStatus; status <= LastStatus; ++status)
            lines.insert(status, composedStatusLine(status));
        return lines;
    }();
    const auto found = known.constFind(status);
    // A code outside 100 to 599 is not in the table and is composed on the spot.
    return found != known.constEnd() ? *found : composedStatusLine(status);
}

QByteArray WebConnection::wireHead(const WebResponse& response, qint64 bodyLength, bool keepAlive, qsizetype reserve)
{
    const int status = response.status();
    const bool noBody = bodyless(status);
    QByteArray message;
    message.reserve(HeadBytesGuess + reserve);
    message += statusLine(status);
    if (!noBody && response.header("Content-Type").isEmpty())
        appendHeader(message, "Content-Type", DefaultContentType);
    for (const auto& [name, value] : response.headers())
        appendHeader(message, oneLine(name), oneLine(value));
    if (!noBody)
        appendHeader(message, "Content-Length", QByteArray::number(bodyLength));
    message += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    message += "\r\n";
    return message;
}

QByteArray WebConnection::wire(const WebResponse& response, bool headOnly, bool keepAlive)
{
    // A HEAD answer keeps the Content-Length of the body it leaves out, while a 204 or 304 has
    // neither length nor body.
    const bool withBody = !bodyless(response.status()) && !headOnly;
    // One buffer for the whole message: the head's lines and the body are appended, not joined.
    QByteArray message =
        wireHead(response, response.body().size(), keepAlive, withBody ? response.body().size() : 0);
    if (withBody)
        message += response.body();
    return message;
}

void WebConnection::readIncoming()
{
    if (state_ == State::Closing) {
        socket_->readAll();
        return;
    }
    // The loop ends as soon as follow() leaves the two reading states, so what a client sends
    // ahead stays in the socket, beyond the chunk already taken, until the current answer has
    // gone.
    while ((state_ == State::Waiting || state_ == State::Reading) && socket_->bytesAvailable() > 0)
        follow(reader_.take(socket_->read(ReadChunkBytes)));
}

void WebConnection::follow(WebRequestReader::Progress progress)
{
    using P = WebRequestReader::Progress;
    switch (progress) {
    case P::Waiting:
        return;
    case P::Head:
        // Armed once for each head: later pieces of the same head do not restart the timer, so
        // headers sent a byte at a time still share one headerTimeout.
        if (!headTimed_) {
            headTimed_ = true;
            arm(limits_.headerTimeout);
        }
        state_ = State::Reading;
        return;
    case P::Body:
        if (!holdBody())
            return refuseBody();
        // Unlike the head's, this limit restarts with each progress, so a long upload may go on as
        // long as it keeps moving.
        headTimed_ = false;
        arm(limits_.stallTimeout);
        state_ = State::Reading;
        return;
    case P::Complete:
        // A body that came together with its head may not have passed through the Body case, so
        // the budget is asked here too.
        if (!holdBody())
            return refuseBody();
        dispatch();
        return;
    case P::Failed: {
        WebResponse refusal;
        refusal.setStatus(reader_.failure());
        send(wire(refusal, false, false), false);
        return;
    }
    }
}

void WebConnection::dispatch()
{
    // The handler may keep the request for long, so no limit on the client runs meanwhile.
    timer_.stop();
    state_ = State::Handling;
    WebRequestReader::Request taken = reader_.next();
    const bool headOnly = taken.method == QStringLiteral("HEAD");
    const bool keepAlive = taken.keepAlive;
    const quint64 id = ++requests_;
    auto request = std::make_shared<WebRequest>(WebRequest::Parts{std::move(taken.method), std::move(taken.target),
                                                                  std::move(taken.headers), std::move(taken.body), peer_});
    // The response can outlive this connection; the QPointer turns null when the connection is
    // deleted, and a late end then does nothing.
    QPointer<WebConnection> self(this);
    auto response = std::make_shared<WebResponse>([self, id, headOnly, keepAlive](const WebResponse& ended) {
        if (self)
            self->answer(id, ended, headOnly, keepAlive);
    });
    response->setPresence([self] { return self && self->isOpen(); });
    response->setStream(std::make_shared<WebConnectionStream>(this, id, headOnly, keepAlive));
    // Stored before the handler runs, so that a close during the call still finds the response to
    // tell.
    handling_ = response;
    handler_(request, response);
}

bool WebConnection::isOpen() const
{
    const bool ending = state_ == State::Closing || state_ == State::Closed;
    return !ending && socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void WebConnection::answer(quint64 request, const WebResponse& response, bool headOnly, bool keepAlive)
{
    // Only the request now in Handling can be answered: a second end, or one that comes after the
    // connection closed, is dropped.
    if (request != requests_ || state_ != State::Handling)
        return;
    send(wire(response, headOnly, keepAlive), keepAlive);
}

// Only queues the message; written() follows its progress and calls drained() when nothing is left
// to send.
void WebConnection::send(const QByteArray& message, bool keepAlive)
{
    keepAlive_ = keepAlive;
    state_ = State::Sending;
    arm(limits_.stallTimeout);
    socket_->write(message);
}

void WebConnection::written()
{
    if (state_ != State::Sending)
        return;
    countStream();
    // While bytes wait, the client must take some within stallTimeout. An empty buffer means
    // either that the source still owes pieces, which is no fault of the client, or that the whole
    // answer has left.
    if (socket_->bytesToWrite() > 0)
        arm(limits_.stallTimeout);
    else if (streaming_ && !streamDone_)
        timer_.stop(); // the rest is its page's to send, within the page's own limit
    else
        drained();
    offerRoom();
}

void WebConnection::beginStream(quint64 request, const WebResponse& response, qint64 bodyLength, bool headOnly,
                                bool keepAlive)
{
    if (request != requests_ || state_ != State::Handling)
        return;
    streaming_ = true;
    streamDone_ = false;
    // For a HEAD request or a bodyless status streamPiece() drops the pieces, yet the stream still
    // runs until finishStream().
    streamHeadOnly_ = headOnly || bodyless(response.status());
    // Paired with the leave() in endStream(); a missing one would leave the other answers with the
    // wrong share.
    if (answers_)
        answers_->join();
    send(wireHead(response, bodyLength, keepAlive), keepAlive);
    countStream();
}

bool WebConnection::streamingFor(quint64 request) const
{
    return streaming_ && request == requests_ && state_ == State::Sending;
}

void WebConnection::streamPiece(quint64 request, const QByteArray& bytes)
{
    if (!streamingFor(request) || streamDone_ || streamHeadOnly_)
        return;
    socket_->write(bytes);
    countStream();
    arm(limits_.stallTimeout);
}

void WebConnection::finishStream(quint64 request, bool whole)
{
    if (!streamingFor(request))
        return;
    if (!whole) {
        // The client must not take what it got for the whole answer.
        close();
        return;
    }
    streamDone_ = true;
    // With nothing left to write no further bytesWritten will come, so the answer ends here;
    // otherwise written() ends it.
    if (socket_->bytesToWrite() == 0)
        drained();
}

bool WebConnection::streamHasRoom(quint64 request) const
{
    // Also true when the stream is over or belongs to another request, so that its source is not
    // held back for an answer that no longer goes anywhere.
    return !streamingFor(request) || !answers_ || answers_->hasRoomFor(answerHeld_);
}

void WebConnection::whenStreamHasRoom(std::function<void()> resume)
{
    roomWaiter_ = std::move(resume);
    offerRoom();
}

void WebConnection::offerRoom()
{
    if (!roomWaiter_ || (streamingFor(requests_) && !streamHasRoom(requests_)))
        return;
    // Taken out before the call, since the source may register a new waiter from within resume().
    if (auto resume = std::exchange(roomWaiter_, {}))
        resume();
}

void WebConnection::countStream()
{
    if (!answers_)
        return;
    // Only the difference is booked: with 500 held and 300 now waiting, 200 are released; with 800
    // waiting, 300 more are held.
    const qint64 waiting = streaming_ ? socket_->bytesToWrite() : 0;
    if (waiting > answerHeld_)
        answers_->hold(waiting - answerHeld_);
    else
        answers_->release(answerHeld_ - waiting);
    answerHeld_ = waiting;
}

void WebConnection::endStream()
{
    if (!streaming_)
        return;
    // Cleared before countStream(), which then counts nothing as waiting and gives back all that
    // this answer held.
    streaming_ = streamDone_ = false;
    countStream();
    if (answers_)
        answers_->leave();
    offerRoom();
}

bool WebConnection::holdBody()
{
    const qint64 wanted = reader_.bodyBytesAnnounced();
    if (!bodies_ || wanted <= bodyHeld_)
        return true;
    // Called repeatedly for one body, so only what is new gets reserved: 1000 announced with none
    // held takes 1000, and the next call takes nothing.
    if (!bodies_->reserve(wanted - bodyHeld_))
        return false;
    bodyHeld_ = wanted;
    return true;
}

void WebConnection::releaseBody()
{
    if (bodies_)
        bodies_->release(bodyHeld_);
    bodyHeld_ = 0;
}

void WebConnection::refuseBody()
{
    releaseBody();
    WebResponse refusal;
    refusal.setStatus(HttpStatus::PayloadTooLarge);
    send(wire(refusal, false, false), false);
}

void WebConnection::drained()
{
    // The answer has gone: its request's body is no longer held.
    releaseBody();
    endStream();
    if (!keepAlive_) {
        closeAfterAnswer();
        return;
    }
    // The state must be Waiting before the reader is asked again, because a complete request found
    // there moves it straight on to Handling.
    state_ = State::Waiting;
    idleSince_.start();
    headTimed_ = false;
    arm(limits_.keepAlive);
    // What came behind the last request is read now.
    if (reader_.progress() != WebRequestReader::Progress::Waiting)
        follow(reader_.progress());
    // Bytes that came during the answer had their readyRead ignored, so the socket is read without
    // waiting for another signal.
    readIncoming();
}

void WebConnection::closeAfterAnswer()
{
    // The client sees the end of the answer; what it still sends is dropped
    // for a while rather than answered with a reset that could lose the answer.
    state_ = State::Closing;
    ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
    // When this runs out timedOut() closes the connection; a client that disconnects earlier ends
    // it sooner.
    arm(std::chrono::milliseconds(LingerMs));
    readIncoming();
}

void WebConnection::timedOut()
{
    switch (state_) {
    case State::Reading: {
        WebResponse late;
        late.setStatus(HttpStatus::RequestTimeout);
        send(wire(late, false, false), false);
        return;
    }
    case State::Handling:
        return; // the request's own handler bounds it
    // Waiting means an idle client, Sending one that stopped taking its answer, Closing the end of
    // the linger: there is no request to answer, so the connection just closes.
    default:
        close();
        return;
    }
}

void WebConnection::arm(std::chrono::milliseconds wait)
{
    // Starting the single-shot timer replaces the wait under way, so one limit at most runs at a
    // time.
    timer_.start(wait);
}

} // namespace ov
