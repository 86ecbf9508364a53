#pragma once

#include "server/host/timers/SecondCatchUp.h"

#include <QObject>
#include <QTimer>

namespace ov {

class Clock;
class TimerWork;

// The host's three timers: the one-second tick with its catch-up, the minute's
// usage counting, and the synchronisation minute of multi-site mode. The
// handlers are public so that a test can drive them under a manual clock.
class ServerTimers : public QObject {
    Q_OBJECT
public:
    static constexpr int SecondMs = 1000;
    static constexpr int MinuteMs = 60000;

    ServerTimers(const Clock& clock, TimerWork& work, QObject* parent = nullptr);

    // Starts the one-second and minute timers, and the synchronisation timer
    // when multi-site mode is on; a later change of the mode does not move it.
    void start(bool multiSite);
    void stop();
    bool synchRunning() const { return synchTimer_.isActive(); }

    void onSecond();
    void onMinute();
    void onSynchMinute();

    int synchTicks() const { return synchTicks_; }

private:
    const Clock& clock_;
    TimerWork& work_;
    SecondCatchUp catchUp_;
    QTimer secondTimer_;
    QTimer minuteTimer_;
    QTimer synchTimer_;
    int synchTicks_ = 0;
};

} // namespace ov
