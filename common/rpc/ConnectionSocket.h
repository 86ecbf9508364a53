#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSocketNotifier>

#include <functional>

namespace ov::rpc {

// One accepted connection of the object server, read and written straight on
// its descriptor: each time the connection is readable, one read of whatever
// is there goes to `received`; output goes to the system at once and only what
// it does not take waits here, in order, until the connection is writable
// again. The peer closing, a failed read or a failed write closes the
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
    qsizetype pendingOutput() const { return output_.size() - outputSent_; }

    // Sends the bytes behind whatever still waits; false when the connection
    // is closed or closes on this write.
    bool write(QByteArrayView bytes);
    // Closes at once; output still waiting is let go. Does not report `closed`.
    void abort();

private:
    void readReady();
    void writeReady();
    // The bytes the system took now; -1 when the connection failed.
    qsizetype sendNow(QByteArrayView bytes);
    void fail();
    void closeDescriptor();

    int descriptor_;
    QSocketNotifier readNotifier_;
    QSocketNotifier writeNotifier_;
    Received received_;
    Closed closed_;
    QByteArray output_;
    qsizetype outputSent_ = 0;
};

} // namespace ov::rpc
