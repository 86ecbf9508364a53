#pragma once

#include <QtGlobal>

namespace ov {

// What the server's timers drive: the hub's one-second round, the
// minute's usage counting and the customer pull of multi-site mode.
class TimerWork {
public:
    virtual ~TimerWork() = default;

    // True while start-up loads the catalogues: the regular round is skipped.
    virtual bool loading() const = 0;
    // One TimeTick on every workstation, in the hub's order.
    virtual void tickRound() = 0;
    // The server could not tick for `heldSeconds`; the last `notMadeUp` of
    // them are past the catch-up's cap and get no round.
    virtual void secondsNotMadeUp(qint64 heldSeconds, qint64 notMadeUp) = 0;
    // Housekeeping once per one-second tick, after the rounds.
    virtual void afterSecond() = 0;
    // The minute's shift, session and workstation usage counting, on every
    // sixtieth second ticked.
    virtual void minute() = 0;
    // The synchronisation interval in minutes, as the options hold it now.
    virtual int synchInterval() const = 0;
    // Starts the customer pull from the central server.
    virtual void pullCustomers() = 0;
};

} // namespace ov
