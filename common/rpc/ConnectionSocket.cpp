#include "common/rpc/ConnectionSocket.h"

#include "common/rpc/ReceiveWithin.h"

#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ov::rpc {
namespace {

// One read takes at most this much; a peer that sends more is read again on
// the next pass of the event loop (or, lingering, within LingerBudget), so
// one busy client cannot hold the others.
constexpr qsizetype ReadChunk = 64 * 1024;

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

ConnectionSocket::ConnectionSocket(int descriptor, Received received, Closed closed, QObject* parent)
    : QObject(parent),
      descriptor_(descriptor),
      readNotifier_(descriptor, QSocketNotifier::Read),
      writeNotifier_(descriptor, QSocketNotifier::Write),
      received_(std::move(received)),
      closed_(std::move(closed))
{
    writeNotifier_.setEnabled(false);
    connect(&readNotifier_, &QSocketNotifier::activated, this, &ConnectionSocket::readReady);
    connect(&writeNotifier_, &QSocketNotifier::activated, this, &ConnectionSocket::writeReady);
}

ConnectionSocket::~ConnectionSocket()
{
    closeDescriptor();
}

void ConnectionSocket::readReady()
{
    char chunk[ReadChunk];
    const QPointer<ConnectionSocket> alive(this);
    const auto passEnds = std::chrono::steady_clock::now() + LingerBudget;
    constexpr std::chrono::steady_clock::time_point OneLook{};
    ssize_t got = receiveWithin(descriptor_, chunk, sizeof chunk, OneLook);
    while (got > 0) {
        received_(QByteArrayView(chunk, got));
        if (!alive || !isOpen() || linger_.count() <= 0 || pendingBytes_ > 0)
            return;
        // After a linger that found nothing, the next reads do not linger (the
        // peer may share this processor).
        if (lingersSkipped_ > 0) {
            --lingersSkipped_;
            return;
        }
        got = receiveWithin(descriptor_, chunk, sizeof chunk,
                            std::min(std::chrono::steady_clock::now() + linger_, passEnds));
        if (got == NothingNow)
            lingersSkipped_ = ReadsAfterAMissedLinger;
    }
    if (got == NothingNow)
        return;
    fail(); // the peer closed, or the connection broke
}

bool ConnectionSocket::write(const QByteArray& bytes)
{
    // What waits goes first; the system may have room for it again by now.
    if (!isOpen() || !flushPending())
        return false;
    qsizetype sent = 0;
    if (pendingBytes_ == 0) {
        sent = sendNow(bytes);
        if (sent < 0) {
            fail();
            return false;
        }
    }
    if (sent < bytes.size()) {
        if (output_.empty())
            firstSent_ = sent; // only a piece that starts the queue can be partly out
        output_.push_back(bytes);
        pendingBytes_ += bytes.size() - sent;
        writeNotifier_.setEnabled(true);
    }
    return true;
}

void ConnectionSocket::writeReady()
{
    flushPending();
}

bool ConnectionSocket::flushPending()
{
    while (!output_.empty()) {
        const QByteArray& first = output_.front();
        const qsizetype sent = sendNow(QByteArrayView(first).sliced(firstSent_));
        if (sent < 0) {
            fail();
            return false;
        }
        firstSent_ += sent;
        pendingBytes_ -= sent;
        if (firstSent_ < first.size())
            return true; // the system is full for now
        output_.pop_front();
        firstSent_ = 0;
    }
    writeNotifier_.setEnabled(false);
    return true;
}

qsizetype ConnectionSocket::sendNow(QByteArrayView bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t taken = ::send(descriptor_, bytes.data() + sent, static_cast<size_t>(bytes.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (taken > 0)
            sent += taken;
        else if (taken < 0 && errno == EINTR)
            continue;
        else if (taken < 0 && wouldBlock(errno))
            break;
        else
            return -1;
    }
    return sent;
}

void ConnectionSocket::fail()
{
    if (!isOpen())
        return;
    closeDescriptor();
    if (closed_)
        closed_();
}

void ConnectionSocket::abort()
{
    closeDescriptor();
}

void ConnectionSocket::closeDescriptor()
{
    if (descriptor_ < 0)
        return;
    readNotifier_.setEnabled(false);
    writeNotifier_.setEnabled(false);
    ::close(descriptor_);
    descriptor_ = -1;
    output_.clear();
    firstSent_ = 0;
    pendingBytes_ = 0;
}

} // namespace ov::rpc
