#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSocketNotifier>

#include <chrono>
#include <deque>
#include <functional>

namespace ov::rpc {

// One accepted connection of the object server, read and written straight on
// its descriptor: each time the connection is readable, one read of whatever
// is there goes to `received`; output goes to the system at once and only what
// it does not take waits here, in order, offered again with every later write
// and whenever the connection is writable. The peer closing, a failed read or a failed write closes the
// connection and reports it once through `closed`.
class ConnectionSocket : public QObject {
public:
    using Received = std::function<void(QByteArrayView bytes)>;
    using Closed = std::function<void()>;

    ConnectionSocket(int descriptor, Received received, Closed closed, QObject* parent = nullptr);
    ~ConnectionSocket() override;

    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    // Output that the system has not taken yet.
    qsizetype pendingOutput() const { return pendingBytes_; }

    // Sends the bytes behind whatever still waits; false when the connection
    // is closed or closes on this write.
    bool write(const QByteArray& bytes);
    // Closes at once; output still waiting is let go. Does not report `closed`.
    void abort();
    // While set, a read that was handed on and answered whole is followed by
    // reads without sleeping for up to `linger`: a peer that asks again at
    // once (a page's next call) is served in the same pass of the event
    // loop, for at most LingerBudget in a row. Off (0) by default.
    void setLinger(std::chrono::microseconds linger) { linger_ = linger; }
    static constexpr std::chrono::microseconds LingerBudget{500};
    // After a linger that found nothing, this many reads do not linger.
    static constexpr int ReadsAfterAMissedLinger = 8;

private:
    void readReady();
    void writeReady();
    // Hands the system what waits, as much as it takes; false when the connection failed.
    bool flushPending();
    // The bytes the system took now; -1 when the connection failed.
    qsizetype sendNow(QByteArrayView bytes);
    void fail();
    void closeDescriptor();

    int descriptor_;
    QSocketNotifier readNotifier_;
    QSocketNotifier writeNotifier_;
    Received received_;
    Closed closed_;
    // What waits, in the pieces it was written in (no piece is copied to make
    // room for another), and how much of the first piece is already out.
    std::deque<QByteArray> output_;
    qsizetype firstSent_ = 0;
    qsizetype pendingBytes_ = 0;
    std::chrono::microseconds linger_{0};
    int lingersSkipped_ = 0;
};

} // namespace ov::rpc
