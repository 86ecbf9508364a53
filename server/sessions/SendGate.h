#pragma once

#include "common/automation/Clock.h"

#include <deque>
#include <functional>

namespace ov {

// The one send in flight for the whole server. Senders queue their message and
// return at once; the gate hands the messages to their sockets one at a time,
// in the order they came. A send is done for the gate as soon as its socket has
// taken the bytes: what a socket still has to write out is its connection's own
// business (bounded there), so a client that does not read, or a socket that
// closes with bytes in hand, holds no other workstation. A message that waited
// more than three seconds for the gate is dropped.
class SendGate {
public:
    static constexpr qint64 MaxWaitMs = 3000;
    // How long a send may hold the workstations behind it; a connection whose
    // output has not drained in this time is taken for dead.
    static constexpr qint64 GiveUpMs = 10000;

    // Hands one message to its socket.
    using Transmit = std::function<void()>;

    explicit SendGate(const Clock& clock);

    // False only while a message is being handed to its socket.
    bool isFree() const { return !sending_; }
    // Queues one message of a sender; it goes out at once when the gate is free.
    void submit(const void* sender, Transmit transmit);
    // Messages of this sender that wait or are on their way out.
    int pendingFor(const void* sender) const;
    int pendingCount() const { return static_cast<int>(waiting_.size()); }

private:
    struct Waiting {
        const void* sender;
        Transmit transmit;
        qint64 queuedAtMs;
    };

    void drain();
    bool waitedTooLong(const Waiting& message) const;

    const Clock& clock_;
    std::deque<Waiting> waiting_;
    bool sending_ = false;
};

} // namespace ov
