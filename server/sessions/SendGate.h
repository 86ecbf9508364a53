#pragma once

#include "common/automation/Clock.h"

#include <deque>
#include <functional>

namespace ov {

// The one send in flight for the whole server. Senders queue their message and
// return at once; the message goes out when the gate is free. A message that
// waited more than three seconds is dropped, and a gate that stays taken for
// ten seconds past the oldest waiter is forced free, so one dead socket cannot
// stall every workstation. The listener frees the gate when a socket reports
// that its send completed or failed.
class SendGate {
public:
    static constexpr qint64 MaxWaitMs = 3000;
    static constexpr qint64 GiveUpMs = 10000;

    // Hands one message to its socket; false when the socket refused it at once.
    using Transmit = std::function<bool()>;

    explicit SendGate(const Clock& clock);

    bool isFree() const { return free_; }
    // A send completed or failed somewhere: the next waiting message may go.
    void release();
    // Queues one message of a sender; it goes out at once when the gate is free.
    void submit(const void* sender, Transmit transmit);
    // Messages of this sender that wait or are on their way out.
    int pendingFor(const void* sender) const;
    int pendingCount() const { return static_cast<int>(waiting_.size()); }
    // Drops what waited too long; the host calls this from its one-second timer.
    void poll();

private:
    struct Waiting {
        const void* sender;
        Transmit transmit;
        qint64 queuedAtMs;
    };

    void drain();
    bool expired(const Waiting& message, qint64 limitMs) const;

    const Clock& clock_;
    std::deque<Waiting> waiting_;
    bool free_ = true;
    bool draining_ = false;
};

} // namespace ov
