#include "server/sessions/SendGate.h"

#include <algorithm>

namespace ov {

SendGate::SendGate(const Clock& clock) : clock_(clock) {}

void SendGate::release()
{
    free_ = true;
    drain();
}

void SendGate::submit(const void* sender, Transmit transmit)
{
    waiting_.push_back(Waiting{sender, std::move(transmit), clock_.elapsedMs()});
    drain();
}

int SendGate::pendingFor(const void* sender) const
{
    return static_cast<int>(std::count_if(waiting_.begin(), waiting_.end(),
                                           [sender](const Waiting& w) { return w.sender == sender; }));
}

void SendGate::poll()
{
    if (!free_ && !waiting_.empty() && expired(waiting_.front(), GiveUpMs))
        free_ = true; // the socket never reported back: give up on it
    drain();
}

bool SendGate::expired(const Waiting& message, qint64 limitMs) const
{
    return clock_.elapsedMs() - message.queuedAtMs > limitMs;
}

void SendGate::drain()
{
    // A socket may report completion from inside transmit(); the outer loop then
    // carries on instead of recursing.
    if (draining_)
        return;
    draining_ = true;
    while (free_ && !waiting_.empty()) {
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        if (expired(next, MaxWaitMs))
            continue;
        free_ = false;
        if (!next.transmit())
            free_ = true; // nothing went onto the wire, so nothing will report back
    }
    draining_ = false;
}

} // namespace ov
