#pragma once

#include "server/host/timers/SecondCatchUp.h"

#include <QObject>
#include <QTimer>

namespace ov {

class Clock;
class TimerWork;

// The host's timers: the one-second tick with its catch-up, and the
// synchronisation minute of multi-site mode. The minute's usage counting runs
// on every sixtieth second ticked, made-up seconds included, so that the
// shift's and the stations' minutes keep step with the minutes the sessions
// are charged. The handlers are public so that a test can drive them under a
// manual clock.
class ServerTimers : public QObject {
    Q_OBJECT
public:
    static constexpr int SecondMs = 1000;
    static constexpr int MinuteMs = 60000;
    static constexpr int SecondsPerMinute = 60;

    ServerTimers(const Clock& clock, TimerWork& work, QObject* parent = nullptr);

    // Starts the one-second timer, and the synchronisation timer
    // when multi-site mode is on; a later change of the mode does not move it.
    void start(bool multiSite);
    void stop();
    bool synchRunning() const { return synchTimer_.isActive(); }

    void onSecond();
    void onSynchMinute();
    // Before a call whose bytes carry no time of their coming is handled:
    // every whole second that has passed since the last tick is ticked first
    // (after a pause, all of them at once). Nothing after stop().
    void catchUp();
    // The same up to `atMs`, the time on the clock at which a message came:
    // after a pause, a message is handled at the time it came, in order with
    // the seconds made up, and the seconds after it are ticked after it.
    void catchUpTo(qint64 atMs);
    // The whole seconds passed and not yet ticked.
    qint64 secondsOwed() const;

    int synchTicks() const { return synchTicks_; }

private:
    void runRounds(const SecondCatchUp::Due& due);
    void secondTicked();

    const Clock& clock_;
    TimerWork& work_;
    SecondCatchUp catchUp_;
    QTimer secondTimer_;
    QTimer synchTimer_;
    int synchTicks_ = 0;
    int secondsIntoMinute_ = 0;
    bool stopped_ = false;
};

} // namespace ov
