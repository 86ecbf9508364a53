/*
 * Serves one client of the object server from its first byte to its disconnect. Bytes from the
 * socket go through frames_, which yields frames; until admitted_ is set they reach only
 * handleAccess, afterwards handleFrame picks a handler by op. Handlers look objects up in
 * objects_, convert values with codec_ and answer through send, which enforces the outgoing limit.
 * closed_ is the state they share: once it is set nothing more is sent, and it must be set before
 * objects_ is cleared, because dying proxies call back into the connection.
 */
#include "common/rpc/ServerConnection.h"

#include "common/automation/LaterAnswer.h"
#include "common/automation/OutsideCall.h"
#include "common/rpc/ClientObjectProxy.h"
#include "common/rpc/Protocol.h"
#include "common/rpc/SendTime.h"

#include <QCborMap>
#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>
#include <QLoggingCategory>

namespace ov::rpc {
namespace {

Q_LOGGING_CATEGORY(lcServer, "ov.rpc.server")

} // namespace

ServerConnection::ServerConnection(int descriptor, const ClassRegistry& classes,
                                   std::function<bool(const QString&)> admits, qint64 outgoingLimit, QObject* parent)
    : QObject(parent),
      socket_(descriptor, [this](QByteArrayView bytes) { readIncoming(bytes); }, [this] { onDisconnected(); }),
      classes_(classes),
      admits_(std::move(admits)),
      outgoingLimit_(outgoingLimit),
      objects_(ObjectReference::Owner::Server, this,
               [this](qint64 handle, const QString& typeName) {
                   return std::make_shared<ClientObjectProxy>(handle, typeName, this);
               }),
      codec_(objects_)
{
}

ServerConnection::~ServerConnection()
{
    // Set first, so that proxies dying in clear() and calling proxyDropped send nothing from a
    // connection being destroyed.
    closed_ = true;
    objects_.clear();
}

void ServerConnection::readIncoming(QByteArrayView bytes)
{
    frames_.append(bytes);
    QCborValue frame;
    std::optional<Message> message;
    // One read may bring several frames or part of one, so frames are taken until the codec needs
    // more. closed_ is tested each time because handling a frame can drop the connection.
    while (!closed_) {
        switch (frames_.next(frame, message)) {
        case FrameCodec::Result::NeedMore:
            return;
        case FrameCodec::Result::Frame:
            if (admitted_)
                handleFrame(frame, std::move(message));
            else
                handleAccess(frame, std::move(message));
            break;
        case FrameCodec::Result::BadCbor:
            // Before admission even unreadable bytes get the access error and a close; afterwards
            // they cost only an error with id 0.
            if (!admitted_)
                return refuseAccess(0);
            replyError(0, Errors::Malformed, QStringLiteral("The frame is not a valid CBOR value"));
            break;
        case FrameCodec::Result::OverLimit:
            return refuseOverLimit();
        case FrameCodec::Result::TooLong:
            drop("frame length over the limit");
            return;
        }
    }
}

void ServerConnection::handleFrame(const QCborValue& frame, std::optional<Message> message)
{
    QString problem;
    // The codec may already have read the frame as a message; otherwise the generic CBOR value is
    // parsed here, which also gives the text for a refusal.
    if (!message)
        message = Message::fromCbor(frame, &problem);
    if (!message)
        return replyError(Message::idOf(frame), Errors::Malformed, problem);
    // The hook runs before the handler looks up or creates anything, so its effects are in place
    // for the request. Members and release requests do not trigger it.
    if (beforeCalls_ && (message->op == Op::Create || message->op == Op::Call))
        beforeCalls_(SendTime::ageMs(message->sentMs));
    if (message->op == Op::Create)
        return handleCreate(*message);
    if (message->op == Op::Call)
        return handleCall(*message);
    if (message->op == Op::Members)
        return handleMembers(*message);
    if (message->op == Op::Release)
        return objects_.exports().release(message->handle, message->count);
    // An access message from a client already admitted ends here too, as do the ops that only a
    // server sends.
    replyError(message->id, Errors::Malformed, QStringLiteral("A client cannot send \"%1\"").arg(message->op));
}

void ServerConnection::handleAccess(const QCborValue& frame, std::optional<Message> message)
{
    QString problem;
    if (!message)
        message = Message::fromCbor(frame, &problem);
    const qint64 id = message ? message->id : Message::idOf(frame);
    // The order matters: admits_ sees a code only from a well-formed access message, and all other
    // frames are refused without asking it.
    if (!message || message->op != Op::Access || !admits_(message->accessCode))
        return refuseAccess(id);
    admitted_ = true;
    replyResult(id, Variant(true), {});
}

// Without the right code a client learns nothing and keeps nothing open.
void ServerConnection::refuseAccess(qint64 id)
{
    // The error must be sent before drop, since send refuses everything once closed_ is set.
    replyError(id, Errors::AccessDenied, QStringLiteral("Permission denied"));
    drop("no valid access code");
}

void ServerConnection::refuseOverLimit()
{
    replyError(0, Errors::Malformed, frames_.problem());
    drop("frame over the limits");
}

// The user the peer process runs as, from the socket's peer credentials.
bool ServerConnection::peerIsOwnUser() const
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const auto descriptor = socket_.descriptor();
    // A failed getsockopt counts as a different user, so the own-user classes stay closed when the
    // peer cannot be identified.
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
}

void ServerConnection::handleCreate(const Message& request)
{
    // Checked ahead of create, so that a refused client does not cause an object to be
    // constructed.
    if (classes_.ownUserOnly(request.progId) && !peerIsOwnUser())
        return replyError(request.id, Errors::AccessDenied, QStringLiteral("Permission denied"), request.progId);
    const DispatchPtr object = classes_.create(request.progId);
    if (!object)
        return replyError(request.id, Errors::UnknownProgId, QStringLiteral("ActiveX component can't create object"),
                          request.progId);
    replyResult(request.id, Variant(object), {});
}

void ServerConnection::handleCall(const Message& request)
{
    // Held here: the call may release the handle (or the whole connection) meanwhile.
    const DispatchPtr target = objects_.exports().find(request.handle);
    if (!target)
        return replyError(request.id, Errors::UnknownHandle, QStringLiteral("Object required"), request.member);
    std::optional<Arguments> args = codec_.decode(request.args);
    // The code is Malformed for a badly formed value, but UnknownHandle when an argument refers to
    // a server object no longer in the table.
    if (!args)
        return replyError(request.id, codec_.problemCode(), codec_.problem(), request.member);

    // The lambda ends the OutsideCall scope as soon as invoke returns, before any answer is
    // encoded or sent.
    const DispatchResult result = [&] {
        OutsideCall::Scope outside;
        return target->invoke(request.member, request.kind, *args);
    }();
    // Tested before ok(), because a result that is still to come has neither a value nor an error
    // to send yet.
    if (result.laterAnswer())
        return answerLater(request.id, result.laterAnswer(), std::move(*args));
    if (!result.ok())
        return replyError(request.id, result.error().code, result.error().description, result.error().source);
    replyResult(request.id, result.value(), *args);
}

// The answer goes out under the call's id once it is there; the client
// matches answers to calls by id, and this connection serves other calls
// meanwhile. A client gone by then is sent nothing.
void ServerConnection::answerLater(qint64 id, const std::shared_ptr<LaterAnswer>& later, Arguments args)
{
    // The callback can run after the connection is deleted or closed, hence both tests. It owns
    // the arguments as invoke left them, since the request is long finished by then.
    later->whenSettled([self = QPointer<ServerConnection>(this), id, args = std::move(args)](const DispatchResult& result) {
        if (!self || self->closed_)
            return;
        if (!result.ok())
            return self->replyError(id, result.error().code, result.error().description, result.error().source);
        self->replyResult(id, result.value(), args);
    });
}

void ServerConnection::handleMembers(const Message& request)
{
    const DispatchPtr target = objects_.exports().find(request.handle);
    if (!target)
        return replyError(request.id, Errors::UnknownHandle, QStringLiteral("Object required"));
    std::vector<Variant> names;
    for (const QString& name : target->memberNames())
        names.emplace_back(name);
    replyResult(request.id, Variant(VariantArray::fromList(std::move(names))), {});
}

void ServerConnection::replyError(qint64 id, int code, const QString& description, const QString& source)
{
    send(Message::failure(id, Failure{code, source, description}));
}

void ServerConnection::replyResult(qint64 id, const Variant& value, const Arguments& args)
{
    // send fails both for a frame that cannot be built and for a client it has just dropped. Only
    // with the connection still open is there someone to tell, and the short error then takes the
    // place of the result under the same id.
    if (!send(Message::result(id, codec_.encode(value), codec_.encode(args))) && !closed_)
        replyError(id, Errors::Malformed, QStringLiteral("The result is too large to send"));
}

bool ServerConnection::notify(qint64 handle, const QString& member, CallKind kind, const Arguments& args)
{
    // closed_ is tested before encoding, because encoding an object argument would add a handle to
    // tables already cleared.
    return !closed_ && send(Message::notify(handle, member, kind, codec_.encode(args)));
}

void ServerConnection::proxyDropped(qint64 handle)
{
    const qint64 received = objects_.takeReceived(handle);
    // The count is 0 when a newer proxy for the handle is alive or the tables were cleared; a
    // release is then not due.
    if (received > 0 && !closed_)
        send(Message::release(handle, received));
}

bool ServerConnection::send(const Message& message)
{
    if (closed_)
        return false;
    const QByteArray frame = message.toFrame();
    if (frame.isEmpty())
        return false;
    // What the client has not read yet stays in our buffer: a client that stops
    // reading must not make the server hold (or wait for) ever more.
    if (socket_.pendingOutput() + frame.size() > outgoingLimit_) {
        // Reaching the limit exactly is allowed. With a limit of 1000 and 900 bytes pending, a
        // frame of 100 is written and one of 101 closes the connection.
        drop("client stopped reading");
        return false;
    }
    return socket_.write(frame);
}

void ServerConnection::drop(const char* reason)
{
    if (closed_)
        return;
    qCWarning(lcServer) << "closing a client connection:" << reason;
    socket_.abort();
    // Called directly so that the state is settled on return; should the socket report the
    // disconnect as well, closed_ makes that second call do nothing.
    onDisconnected();
}

void ServerConnection::onDisconnected()
{
    if (closed_)
        return;
    closed_ = true;
    objects_.clear();
    // Emitted last, once per connection at most, when the tables are already empty.
    emit closed(this);
}

} // namespace ov::rpc
