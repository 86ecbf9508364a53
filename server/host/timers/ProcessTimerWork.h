#pragma once

#include "server/host/timers/TimerWork.h"

namespace ov {

struct ServerProcess;

// The timers' work on the running server: the hub's one-second round, the
// store tried again for the writes it kept out, the listener's housekeeping
// (unregistered connections, clients that do not read),
// the minute's usage counting over the hub's workstations and shift, and the
// customer pull of multi-site mode.
class ProcessTimerWork : public TimerWork {
public:
    explicit ProcessTimerWork(ServerProcess& process) : process_(process) {}

    bool loading() const override;
    void tickRound() override;
    void afterSecond() override;
    void minute() override;
    int synchInterval() const override;
    void pullCustomers() override;

private:
    ServerProcess& process_;
};

} // namespace ov
