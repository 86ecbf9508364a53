#include "server/host/listener/WorkstationListener.h"

#include "common/automation/Clock.h"
#include "server/host/listener/AcceptRecovery.h"
#include "server/host/listener/ReceiveAge.h"
#include "server/sessions/StoreRound.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ov {

// The link the connection core holds for one socket. Dropping or closing it
// closes the socket once its last bytes are out.
class WorkstationListener::SocketLink : public WorkstationLink {
public:
    SocketLink(WorkstationListener* listener, QTcpSocket* socket) : listener_(listener), socket_(socket) {}
    ~SocketLink() override { close(); }

    void setIndex(int index) { index_ = index; }

    bool send(const QByteArray& bytes) override { return socket_ && listener_ && listener_->write(index_, bytes); }

    void close() override
    {
        QTcpSocket* socket = socket_.data();
        socket_.clear();
        if (socket && listener_)
            listener_->release(socket);
    }

    bool hasUnread() const override { return socket_ && listener_ && listener_->hasUnread(index_); }

private:
    QPointer<WorkstationListener> listener_;
    QPointer<QTcpSocket> socket_;
    int index_ = 0;
};

WorkstationListener::WorkstationListener(const Clock& clock, ListenerSink& sink, QObject* parent)
    : QObject(parent), clock_(clock), sink_(sink)
{
    connect(&server_, &QTcpServer::newConnection, this, &WorkstationListener::acceptPending);
    AcceptRecovery::watch(server_);
    holdTimer_.setSingleShot(true);
    connect(&holdTimer_, &QTimer::timeout, this, &WorkstationListener::endDueHolds);
    sinceStart_.start();
}

WorkstationListener::~WorkstationListener()
{
    for (auto& [index, entry] : connections_)
        disconnect(entry.socket, nullptr, this, nullptr);
}

bool WorkstationListener::listen(const QHostAddress& address, quint16 port)
{
    // A cafe's stations reconnect together after a restart or a network fault.
    // With a short accept queue the kernel drops their connection requests and
    // each one waits for its retry, a second or more later.
    server_.setListenBacklogSize(WaitingConnections);
    return server_.listen(address, port);
}

void WorkstationListener::acceptPending()
{
    handOut();
}

void WorkstationListener::queue(SocketEvent event)
{
    push(std::move(event));
    handOut();
}

void WorkstationListener::push(SocketEvent event)
{
    if (!events_.empty() && event.arrivedMs < events_.back().arrivedMs)
        unordered_ = true;
    events_.push_back(std::move(event));
}

qint64 WorkstationListener::arrivalAt(const QTcpSocket& socket) const
{
    return arrivedMs(ReceiveAge::lastDataMs(socket.socketDescriptor()));
}

qint64 WorkstationListener::arrivedMs(std::optional<qint64> ageMs) const
{
    const qint64 now = clock_.elapsedMs();
    const qint64 at = arrivalTime_ ? arrivalTime_(ageMs) : now - std::max<qint64>(0, ageMs.value_or(0));
    return std::min(at, now);
}

qint64 WorkstationListener::arrivalOf(Entry& entry)
{
    entry.lastArrivedMs = std::max(entry.lastArrivedMs, arrivalAt(*entry.socket));
    return entry.lastArrivedMs;
}

bool WorkstationListener::lateWaits() const
{
    const qint64 lateBefore = clock_.elapsedMs() - LateMs;
    return std::any_of(events_.begin(), events_.end(), [lateBefore](const SocketEvent& e) { return e.arrivedMs < lateBefore; });
}

std::optional<qint64> WorkstationListener::earliestWaitingMs() const
{
    std::optional<qint64> earliest;
    auto take = [&earliest](qint64 at) { earliest = earliest ? std::min(*earliest, at) : at; };
    for (const SocketEvent& event : events_)
        take(event.arrivedMs);
    for (const auto& [index, entry] : connections_) {
        if (moreHasArrived(*entry.socket))
            take(std::max(entry.lastArrivedMs, arrivalAt(*entry.socket)));
    }
    return earliest;
}

bool WorkstationListener::sliceSpent() const
{
    return turn_.isValid() && turn_.elapsed() >= SliceMs;
}

void WorkstationListener::handOut()
{
    if (handingOut_ || continuationPending_)
        return; // what comes meanwhile waits behind what already waits
    if (!lateGathered_ && lateWaits()) {
        // What the other connections sent meanwhile is read this turn; the
        // next one hands all of it on in the order it came.
        lateGathered_ = true;
        continueNextTurn();
        return;
    }
    handingOut_ = true;
    if (!turn_.isValid()) {
        turn_.start();
        if (!turnEndPending_) {
            // The slice belongs to this turn of the event loop: the next turn opens a new one.
            turnEndPending_ = true;
            QMetaObject::invokeMethod(this, &WorkstationListener::endTurn, Qt::QueuedConnection);
        }
    }
    {
        std::optional<StoreRoundScope> round;
        if (sliceRound_)
            round.emplace(*sliceRound_);
        handOutEvents();
    }
    handingOut_ = false;
    if (!events_.empty() || server_.hasPendingConnections())
        continueNextTurn();
    else
        lateGathered_ = false;
}

void WorkstationListener::handOutEvents()
{
    if (unordered_) {
        std::stable_sort(events_.begin(), events_.end(),
                         [](const SocketEvent& a, const SocketEvent& b) { return a.arrivedMs < b.arrivedMs; });
        unordered_ = false;
    }
    // New connections first: they are cheap, and the system's queue of them is short.
    while (!sliceSpent()) {
        if (QTcpSocket* socket = server_.nextPendingConnection()) {
            acceptOne(socket);
        } else if (!events_.empty()) {
            // The seconds before it are ticked while it still counts as unread,
            // so that its station is not taken for silent meanwhile.
            if (beforeEvents_)
                beforeEvents_(events_.front().arrivedMs);
            if (events_.empty())
                continue; // the ticks closed its connection
            SocketEvent next = std::move(events_.front());
            events_.pop_front();
            if (next.closes)
                sink_.closed(next.index);
            else
                sink_.received(next.index, next.bytes);
        } else {
            return;
        }
    }
}

void WorkstationListener::continueNextTurn()
{
    if (continuationPending_)
        return;
    continuationPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        continuationPending_ = false;
        turn_.invalidate();
        handOut();
    }, Qt::QueuedConnection);
}

void WorkstationListener::endTurn()
{
    turnEndPending_ = false;
    turn_.invalidate();
}

void WorkstationListener::acceptOne(QTcpSocket* socket)
{
    socket->setParent(this);
    auto link = std::make_unique<SocketLink>(this, socket);
    SocketLink* accepted = link.get();
    const int index = sink_.accept(std::move(link));
    if (index == 0)
        return; // refused: the sink dropped the link, which closed the socket
    accepted->setIndex(index);
    Entry& entry = connections_[index];
    entry.socket = socket;
    entry.acceptedAtMs = clock_.elapsedMs();
    watch(socket, index);
    if (socket->bytesAvailable() > 0)
        readAll(index);
}

void WorkstationListener::watch(QTcpSocket* socket, int index)
{
    // A flush inside a send can find the connection broken; the close is heard
    // once that send has returned, never from inside it.
    connect(socket, &QTcpSocket::readyRead, this, [this, index] { readAll(index); });
    connect(socket, &QTcpSocket::disconnected, this, [this, index] { closeDead(index); }, Qt::QueuedConnection);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, index] { closeDead(index); }, Qt::QueuedConnection);
    connect(socket, &QTcpSocket::bytesWritten, this, [this, index] { outputWritten(index); });
}

void WorkstationListener::readAll(int index)
{
    const auto found = connections_.find(index);
    if (found == connections_.end())
        return;
    const qint64 arrivedMs = arrivalOf(found->second);
    const QByteArray bytes = found->second.socket->readAll();
    if (!bytes.isEmpty())
        split(index, found->second, bytes, arrivedMs);
}

void WorkstationListener::split(int index, Entry& entry, const QByteArray& bytes, qint64 arrivedMs)
{
    std::vector<QByteArray> messages = entry.splitter.take(bytes);
    if (entry.splitter.holdingWhole()) {
        for (QByteArray& message : entry.splitter.release())
            messages.push_back(std::move(message));
    }
    holdFor(index, entry);
    if (messages.empty())
        return;
    for (QByteArray& message : messages)
        push(SocketEvent{index, std::move(message), false, arrivedMs});
    handOut();
}

void WorkstationListener::holdFor(int index, Entry& entry)
{
    if (!entry.splitter.holding()) {
        entry.holdSerial = 0;
        entry.helloCutSinceMs.reset();
        return;
    }
    acknowledgeAtOnce(*entry.socket);
    if (entry.splitter.holdingCutHello()) {
        // The rest of the name may come after any stall; until then no hello has come.
        entry.holdSerial = 0;
        if (!entry.helloCutSinceMs)
            entry.helloCutSinceMs = clock_.elapsedMs();
        return;
    }
    entry.helloCutSinceMs.reset();
    entry.holdSerial = ++lastHoldSerial_;
    holds_.push_back(Hold{index, sinceStart_.elapsed() + messageEndWaitMs_, entry.holdSerial});
    if (!holdTimer_.isActive())
        holdTimer_.start(messageEndWaitMs_);
}

void WorkstationListener::endDueHolds()
{
    const qint64 now = sinceStart_.elapsed();
    while (!holds_.empty() && holds_.front().dueMs <= now) {
        const Hold hold = holds_.front();
        holds_.pop_front();
        const Entry* entry = openEntry(hold.index);
        if (entry && entry->holdSerial == hold.serial)
            endHold(hold.index);
    }
    if (!holds_.empty())
        holdTimer_.start(static_cast<int>(std::max<qint64>(0, holds_.front().dueMs - now)));
}

void WorkstationListener::acknowledgeAtOnce(QTcpSocket& socket)
{
    // A sender's TCP may keep back the last part of a send until what it sent
    // before is acknowledged; delayed, that costs the rest 40 ms or more. The
    // option lasts only a while, so it is set again with every such read.
    const int on = 1;
    ::setsockopt(static_cast<int>(socket.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

bool WorkstationListener::moreHasArrived(QTcpSocket& socket)
{
    int waiting = 0;
    return socket.bytesAvailable() > 0
           || (::ioctl(static_cast<int>(socket.socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0);
}

bool WorkstationListener::hasUnread(int index) const
{
    const auto found = connections_.find(index);
    if (found == connections_.end())
        return false;
    if (found->second.splitter.holding() || moreHasArrived(*found->second.socket))
        return true;
    return std::any_of(events_.begin(), events_.end(),
                       [index](const SocketEvent& e) { return e.index == index && !e.closes; });
}

void WorkstationListener::endHold(int index)
{
    Entry* entry = openEntry(index);
    if (moreHasArrived(*entry->socket)) {
        holdFor(index, *entry); // it may be the rest: the wait starts again once it is read
        return;
    }
    entry->holdSerial = 0;
    handOnReleased(index, entry->splitter.release(), entry->lastArrivedMs);
}

void WorkstationListener::dropCutHello(int index)
{
    Entry* entry = openEntry(index);
    if (!entry)
        return;
    entry->helloCutSinceMs.reset();
    handOnReleased(index, entry->splitter.release(), entry->lastArrivedMs); // without the hello
}

void WorkstationListener::handOnReleased(int index, std::vector<QByteArray> messages, qint64 arrivedMs)
{
    for (QByteArray& message : messages)
        push(SocketEvent{index, std::move(message), false, arrivedMs});
    if (!messages.empty())
        handOut();
}

bool WorkstationListener::write(int index, const QByteArray& bytes)
{
    Entry* entry = openEntry(index);
    if (!entry || entry->givenUp || entry->socket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (entry->socket->bytesToWrite() > OutputLimitBytes) {
        giveUpLater(index);
        return false;
    }
    if (entry->socket->write(bytes) != bytes.size())
        return false;
    if (!entry->unsentSinceMs) {
        entry->unsentSinceMs = clock_.elapsedMs();
        entry->unsentSinceReal.start();
    }
    return true;
}

WorkstationListener::Entry* WorkstationListener::openEntry(int index)
{
    const auto found = connections_.find(index);
    return found == connections_.end() ? nullptr : &found->second;
}

qint64 WorkstationListener::unsentAfterFlush(QTcpSocket& socket)
{
    // Only what the system would not take now counts as waiting: output from
    // a time when the server itself was busy (or its clock jumped) is not held
    // against the client.
    // One flush hands the system one buffered block; keep going while it takes them.
    while (socket.bytesToWrite() > 0 && socket.flush()) {
    }
    return socket.bytesToWrite();
}

void WorkstationListener::outputWritten(int index)
{
    const auto found = connections_.find(index);
    if (found != connections_.end() && found->second.socket->bytesToWrite() == 0)
        found->second.unsentSinceMs.reset();
}

void WorkstationListener::giveUpLater(int index)
{
    // The send that found the client full may come from deep inside a hub
    // member; the workstation's disconnect runs once that call has returned.
    connections_[index].givenUp = true;
    QMetaObject::invokeMethod(this, [this, index] { closeDead(index); }, Qt::QueuedConnection);
}

void WorkstationListener::giveUpUndrained()
{
    const qint64 now = clock_.elapsedMs();
    std::vector<int> stalled;
    for (auto& [index, entry] : connections_) {
        if (!entry.unsentSinceMs)
            continue;
        if (unsentAfterFlush(*entry.socket) == 0)
            entry.unsentSinceMs.reset();
        else if (now - *entry.unsentSinceMs > DrainLimitMs && entry.unsentSinceReal.elapsed() >= MinimumRealStallMs)
            stalled.push_back(index);
    }
    for (int index : stalled)
        closeDead(index);
}

void WorkstationListener::closeDead(int index)
{
    const auto found = connections_.find(index);
    if (found == connections_.end())
        return; // a failure and the close that follows it are reported once
    QTcpSocket* socket = found->second.socket;
    // What was waiting for more of itself was the last the client sent.
    std::vector<QByteArray> last = found->second.splitter.release();
    const qint64 lastArrivedMs = found->second.lastArrivedMs;
    disconnect(socket, nullptr, this, nullptr);
    connections_.erase(found);
    socket->abort(); // what a dead client did not take is let go
    socket->deleteLater();
    for (QByteArray& message : last)
        push(SocketEvent{index, std::move(message), false, lastArrivedMs});
    // After whatever it sent before; it is heard now.
    queue(SocketEvent{index, {}, true, std::max(lastArrivedMs, clock_.elapsedMs())});
}

void WorkstationListener::release(QTcpSocket* socket)
{
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->second.socket == socket) {
            // Its number is free again: what it sent and nobody took yet must not reach the next holder.
            const int index = it->first;
            events_.erase(std::remove_if(events_.begin(), events_.end(),
                                         [index](const SocketEvent& e) { return e.index == index; }),
                          events_.end());
            connections_.erase(it);
            break;
        }
    }
    disconnect(socket, nullptr, this, nullptr);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    closeGracefully(socket);
}

void WorkstationListener::closeGracefully(QTcpSocket* socket)
{
    ++closing_;
    connect(socket, &QTcpSocket::disconnected, this, &WorkstationListener::closingEnded, Qt::SingleShotConnection);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(CloseGraceMs, socket, [socket] { socket->abort(); socket->deleteLater(); });
    socket->disconnectFromHost();
}

void WorkstationListener::closingEnded()
{
    if (--closing_ == 0)
        emit allClosed();
}

void WorkstationListener::whenClosed(int limitMs, std::function<void()> done)
{
    if (closing_ == 0) {
        done();
        return;
    }
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    const auto finish = [once] {
        if (const auto call = std::exchange(*once, nullptr))
            call();
    };
    connect(this, &WorkstationListener::allClosed, this, finish, Qt::SingleShotConnection);
    QTimer::singleShot(limitMs, this, finish);
}

void WorkstationListener::closeAll()
{
    std::vector<int> open;
    for (const auto& [index, entry] : connections_)
        open.push_back(index);
    for (int index : open)
        sink_.close(index);
}

void WorkstationListener::closeUnregistered()
{
    const qint64 now = clock_.elapsedMs();
    std::vector<int> overdue;
    std::vector<int> cutHellos;
    for (const auto& [index, entry] : connections_) {
        if (now - entry.acceptedAtMs >= RegistrationLimitMs && !sink_.registered(index))
            overdue.push_back(index);
        else if (entry.helloCutSinceMs && now - *entry.helloCutSinceMs >= RegistrationLimitMs)
            cutHellos.push_back(index);
    }
    for (int index : overdue)
        sink_.close(index);
    for (int index : cutHellos)
        dropCutHello(index);
}

} // namespace ov
