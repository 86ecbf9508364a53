#include "common/rpc/ObjectClient.h"

#include "common/rpc/FrameWriter.h"
#include "common/rpc/Protocol.h"
#include "common/rpc/ReceiveWithin.h"
#include "common/rpc/RemoteObject.h"
#include "common/rpc/SendTime.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace ov::rpc {

namespace {
constexpr qsizetype ReceiveChunk = 64 * 1024;
}

ObjectClient::ObjectClient(QObject* parent)
    : QObject(parent),
      socket_(new QLocalSocket(this)),
      objects_(ObjectReference::Owner::Client, this,
               [this](qint64 handle, const QString& typeName) {
                   return std::make_shared<RemoteObject>(handle, typeName, this);
               }),
      codec_(objects_)
{
    connect(socket_, &QLocalSocket::readyRead, this, &ObjectClient::readIncoming);
    connect(socket_, &QLocalSocket::disconnected, this, &ObjectClient::onDisconnected);
}

ObjectClient::~ObjectClient()
{
    disconnect(socket_, nullptr, this, nullptr);
    objects_.clear();
}

bool ObjectClient::connectToServer(const QString& socketPath, const QString& accessCode, int timeoutMs)
{
    socket_->connectToServer(socketPath);
    return socket_->waitForConnected(timeoutMs) && admittedBy(accessCode);
}

bool ObjectClient::connectToDescriptor(int descriptor, const QString& accessCode)
{
    return socket_->setSocketDescriptor(descriptor) && admittedBy(accessCode);
}

// The access code goes first; a connection the server did not admit is closed.
bool ObjectClient::admittedBy(const QString& accessCode)
{
    const DispatchResult admitted = request(Message::access(0, accessCode)).result;
    if (admitted.ok() && admitted.value() == Variant(true))
        return true;
    disconnectFromServer();
    return false;
}

void ObjectClient::disconnectFromServer()
{
    socket_->disconnectFromServer();
    if (socket_->state() != QLocalSocket::UnconnectedState)
        socket_->abort();
}

bool ObjectClient::isConnected() const
{
    return socket_->state() == QLocalSocket::ConnectedState;
}

DispatchResult ObjectClient::create(const QString& progId)
{
    return request(Message::create(0, progId)).result;
}

DispatchResult ObjectClient::call(qint64 handle, const QString& member, CallKind kind, Arguments& args)
{
    Reply reply = request(Message::call(0, handle, member, kind, codec_.encode(args)));
    // Arguments passed by reference come back as the callee left them.
    for (std::size_t i = 0; i < std::min(args.size(), reply.args.size()); ++i)
        args[i] = std::move(reply.args[i]);
    return reply.result;
}

QStringList ObjectClient::memberNames(qint64 handle)
{
    const DispatchResult result = request(Message::members(0, handle)).result;
    QStringList names;
    if (result.ok() && result.value().isArray())
        for (const Variant& name : result.value().asArray().elements())
            names << (name.type() == Variant::Type::String ? name.asString() : QString());
    return names;
}

void ObjectClient::proxyDropped(qint64 handle)
{
    const qint64 received = objects_.takeReceived(handle);
    if (received > 0)
        send(Message::release(handle, received));
}

ObjectClient::Reply ObjectClient::request(const Message& message)
{
    if (!isConnected())
        return Reply{unavailable(QStringLiteral("The server is not connected")), {}};
    Message numbered = message;
    numbered.id = ++lastId_;
    if (numbered.op == Op::Create || numbered.op == Op::Call)
        numbered.sentMs = SendTime::nowMs();
    const QByteArray frame = numbered.toFrame();
    if (frame.isEmpty())
        return Reply{DispatchResult::failure(Errors::Malformed, QStringLiteral("The request is too large to send")), {}};
    FrameWriter::write(*socket_, frame);
    return waitForReply(numbered.id);
}

ObjectClient::Reply ObjectClient::waitForReply(qint64 id)
{
    if (waitsInEventLoop_ && thread() == QThread::currentThread())
        return waitInEventLoop(id);
    pendingId_ = id;
    reply_.reset();
    const QDeadlineTimer deadline(callTimeoutMs_);
    readIncoming();
    // Blocking reads, not an event loop: the caller must not be re-entered while it waits.
    while (!reply_ && isConnected() && !deadline.hasExpired()) {
        if (!receiveDirectly(deadline) && !socket_->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        readIncoming();
    }
    pendingId_ = 0;
    if (reply_) {
        Reply reply = std::move(*reply_);
        reply_.reset();
        return reply;
    }
    return failedWait();
}

ObjectClient::Reply ObjectClient::failedWait()
{
    const bool timedOut = isConnected();
    // An answer that is late would be taken for the next call's: give the connection up.
    disconnectFromServer();
    return Reply{unavailable(timedOut ? QStringLiteral("The server did not answer in time")
                                      : QStringLiteral("The server closed the connection")),
                 {}};
}

// The loop runs the program's events while the call waits; a call made from
// one of them waits in a loop inside this one. An answer that has come is
// taken even when this call's time ran out while a call inside it waited:
// the server answered within the wait.
ObjectClient::Reply ObjectClient::waitInEventLoop(qint64 id)
{
    waiting_.push_back(id);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(socket_, &QLocalSocket::readyRead, &loop, [&] {
        if (answered_.count(id))
            loop.quit();
    });
    connect(this, &ObjectClient::disconnected, &loop, &QEventLoop::quit);
    readIncoming();
    if (!answered_.count(id) && isConnected()) {
        deadline.start(callTimeoutMs_);
        loop.exec();
    }
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), id));
    if (waiting_.empty())
        QMetaObject::invokeMethod(this, &ObjectClient::endWaits, Qt::QueuedConnection);
    const auto answer = answered_.find(id);
    if (answer == answered_.end())
        return failedWait();
    Reply reply = std::move(answer->second);
    answered_.erase(answer);
    return reply;
}

void ObjectClient::endWaits()
{
    if (!waiting_.empty())
        return;
    if (!notifications_.empty() && !deliveryScheduled_) {
        deliveryScheduled_ = true;
        QMetaObject::invokeMethod(this, &ObjectClient::deliverNotifications, Qt::QueuedConnection);
    }
    emit waitsEnded();
}

bool ObjectClient::receiveDirectly(const QDeadlineTimer& deadline)
{
    // The rest of a frame the system did not take at once is written by the
    // socket's own wait, which reads meanwhile: the peer may be waiting for
    // it before it answers, or writing to us while we write to it.
    const qintptr descriptor = socket_->socketDescriptor();
    if (descriptor < 0 || socket_->bytesAvailable() > 0 || socket_->bytesToWrite() > 0)
        return false;
    char bytes[ReceiveChunk];
    ssize_t received = NothingNow;
    if (spin_.count() > 0 && spinsSkipped_ == 0)
        received = receiveSpinning(static_cast<int>(descriptor), bytes, sizeof bytes, deadline);
    else if (spinsSkipped_ > 0)
        --spinsSkipped_;
    if (received == NothingNow) {
        pollfd waiting{static_cast<int>(descriptor), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(deadline.remainingTime()));
        if (ready == 0)
            return true; // the time is up: the caller sees the deadline
        if (ready < 0)
            return errno == EINTR;
        received = ::recv(static_cast<int>(descriptor), bytes, sizeof bytes, MSG_DONTWAIT);
    }
    if (received <= 0)
        return false;
    frames_.append(QByteArrayView(bytes, received));
    return true;
}

// A spin that found nothing costs the peer its processor when both share
// one: the next waits sleep at once, and only then is a spin tried again.
ssize_t ObjectClient::receiveSpinning(int descriptor, char* bytes, std::size_t size, const QDeadlineTimer& deadline)
{
    // Never past the call's own time.
    const auto left = std::chrono::nanoseconds(std::max<qint64>(deadline.remainingTimeNSecs(), 0));
    const auto until = std::chrono::steady_clock::now() + std::min<std::chrono::nanoseconds>(spin_, left);
    const ssize_t received = receiveWithin(descriptor, bytes, size, until);
    if (received == NothingNow)
        spinsSkipped_ = WaitsAfterAMissedSpin;
    return received;
}

ObjectClient::Reply ObjectClient::decodeReply(const Message& reply)
{
    if (reply.op == Op::Error)
        return Reply{DispatchResult::failure(reply.error), {}};
    std::optional<Variant> value = codec_.decode(reply.value);
    std::optional<Arguments> args = value ? codec_.decode(reply.args) : std::nullopt;
    if (!value || !args)
        return Reply{DispatchResult::failure(Errors::Malformed, codec_.problem()), {}};
    return Reply{DispatchResult(std::move(*value)), std::move(*args)};
}

void ObjectClient::readIncoming()
{
    if (socket_->bytesAvailable() > 0)
        frames_.append(socket_->readAll());
    QCborValue frame;
    std::optional<Message> message;
    while (true) {
        const FrameCodec::Result result = frames_.next(frame, message);
        if (result == FrameCodec::Result::NeedMore)
            return;
        if (result != FrameCodec::Result::Frame) {
            socket_->abort(); // the stream cannot be trusted any more
            return;
        }
        QString problem;
        if (!message)
            message = Message::fromCbor(frame, &problem);
        if (message)
            route(*message);
    }
}

void ObjectClient::route(const Message& message)
{
    if (message.op == Op::Notify)
        return queueNotification(message);
    if (message.op == Op::Release)
        return objects_.exports().release(message.handle, message.count);
    const bool answer = message.op == Op::Result || message.op == Op::Error;
    if (answer && !waiting_.empty())
        return routeAnswerOfWait(message);
    // An error with id 0 answers a frame the server could not read: ours.
    if (answer && pendingId_ != 0 && (message.id == pendingId_ || message.id == 0))
        reply_ = decodeReply(message);
}

// An error with id 0 answers a frame the server could not read: the last one sent.
void ObjectClient::routeAnswerOfWait(const Message& message)
{
    const qint64 id = message.id == 0 ? waiting_.back() : message.id;
    if (std::find(waiting_.begin(), waiting_.end(), id) != waiting_.end())
        answered_.emplace(id, decodeReply(message));
}

void ObjectClient::queueNotification(const Message& message)
{
    const DispatchPtr target = objects_.exports().find(message.handle);
    std::optional<Arguments> args = codec_.decode(message.args);
    if (!target || !args)
        return; // an object we no longer hold, or a value we cannot read
    notifications_.push_back(Notification{target, message.member, message.kind, std::move(*args)});
    if (!deliveryScheduled_) {
        deliveryScheduled_ = true;
        QMetaObject::invokeMethod(this, &ObjectClient::deliverNotifications, Qt::QueuedConnection);
    }
}

void ObjectClient::deliverNotifications()
{
    deliveryScheduled_ = false;
    // Never inside a call's wait: they run once the last wait has ended.
    if (!waiting_.empty())
        return;
    // One at a time from the front: a handler may call the server, which can
    // queue more notifications behind the ones still waiting.
    while (!notifications_.empty()) {
        Notification next = std::move(notifications_.front());
        notifications_.pop_front();
        next.target->invoke(next.member, next.kind, next.args);
    }
}

void ObjectClient::send(const Message& message)
{
    if (!isConnected())
        return;
    FrameWriter::write(*socket_, message.toFrame());
}

void ObjectClient::onDisconnected()
{
    objects_.clear();
    emit disconnected();
}

DispatchResult ObjectClient::unavailable(const QString& what) const
{
    return DispatchResult::failure(Errors::PeerUnavailable, what);
}

} // namespace ov::rpc
