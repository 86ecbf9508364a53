#pragma once

#include "server/host/timers/DatabaseFileWatch.h"
#include "server/host/timers/TimerWork.h"

#include <optional>

namespace ov {

struct ServerProcess;

// The timers' work on the running server: the hub's one-second round (and
// the report of a hold too long to be made up), the
// store tried again for the writes it kept out, the listener's housekeeping
// (unregistered connections, clients that do not read),
// the minute's check that the database file is still at its path, the
// minute's usage counting over the hub's workstations and shift, and the
// customer pull of multi-site mode.
class ProcessTimerWork : public TimerWork {
public:
    explicit ProcessTimerWork(ServerProcess& process);

    bool loading() const override;
    void tickRound() override;
    void secondsNotMadeUp(qint64 heldSeconds, qint64 notMadeUp) override;
    void afterSecond() override;
    void minute() override;
    int synchInterval() const override;
    void pullCustomers() override;
    // Whether the database file is still the one at its path (each minute, and at the stop).
    void checkDatabaseFile();

private:
    QString runningSessions() const;

    ServerProcess& process_;
    std::optional<DatabaseFileWatch> databaseFile_;
};

} // namespace ov
