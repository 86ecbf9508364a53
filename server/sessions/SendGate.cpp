#include "server/sessions/SendGate.h"

#include <algorithm>

namespace ov {

SendGate::SendGate(const Clock& clock) : clock_(clock) {}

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

bool SendGate::waitedTooLong(const Waiting& message) const
{
    return clock_.elapsedMs() - message.queuedAtMs > MaxWaitMs;
}

void SendGate::drain()
{
    // A message queued while another is being handed over (a socket that reports
    // back at once) waits for the outer loop instead of overlapping it.
    if (sending_)
        return;
    sending_ = true;
    while (!waiting_.empty()) {
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        if (!waitedTooLong(next))
            next.transmit();
    }
    sending_ = false;
}

} // namespace ov
