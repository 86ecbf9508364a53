#pragma once

#include "common/automation/MemberTable.h"
#include "server/host/timers/CopyGate.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <cstdint>
#include <memory>
#include <optional>

namespace ov {

class ServerTimers;
class ManualClock;
class ServerWindowHost;
class WebHost;

// Lets end-to-end tests run the server's time by hand. Only when the
// environment holds OVSERVER_TEST_HOOKS=1 (the production start never sets it)
// does the server run on a manual clock with its timers' own schedule off, and
// publish this class on the local object socket. Each advanced second moves the
// clock by one second and runs the one-second tick (whose every sixtieth
// second runs the minute's work); in multi-site mode every sixtieth also runs
// the synchronisation minute.
class TestHooks : public Dispatchable<TestHooks> {
public:
    static constexpr const char* ProgID = "OVServer2004.TestHooks";
    static constexpr const char* EnvironmentName = "OVSERVER_TEST_HOOKS";
    // Where the manual clock starts, as a local date and time in ISO 8601
    // ("2026-12-31T23:59:15"), so that a test does not depend on the hour it runs at.
    // With an offset ("2027-10-31T02:59:15+02:00") it names one instant even in
    // the hour a change of summer time repeats.
    static constexpr const char* ClockStartName = "OVSERVER_TEST_CLOCK_START";
    static constexpr int SecondsPerMinute = 60;
    static constexpr int SecondMs = 1000;
    // One call moves at most a day, so a wrong argument cannot hang the server.
    static constexpr std::int32_t MaxSecondsPerCall = 86400;
    // The longest a call holds the loop in real time.
    static constexpr std::int32_t MaxHoldMs = 10000;

    static bool enabled();
    // The manual clock's start: the variable's time, or the wall clock's time
    // when it is not set; nothing when it is set but names no valid time.
    static std::optional<QDateTime> clockStart();
    static const MemberTable<TestHooks>& members();

    TestHooks(ManualClock& clock, ServerTimers& timers, bool multiSite = false)
        : clock_(clock), timers_(timers), multiSite_(multiSite)
    {
        real_.start();
    }

    // The seconds actually advanced. With `holdMs`, the loop is first held that
    // long in real time, as a long step of the loop holds it: what the stations
    // send meanwhile waits unread while the seconds are ticked.
    std::int32_t AdvanceSeconds(std::int32_t seconds, std::int32_t holdMs = 0);
    // Moves the clock (monotonic and time of day) on by the seconds without
    // running any tick, as a stopped process or a paused machine finds it at its
    // resume; the ticks that follow make them up. With `holdMs`, the loop is
    // first held that long in real time, as the stopped process is: what the
    // stations send meanwhile waits unread. With `comeAfter` (seconds, 0 or
    // more), what the stations send during the hold is taken to have come that
    // long into the pause, as the system's receive time would show; without
    // it, at the resume. The seconds actually moved.
    std::int32_t PauseSeconds(std::int32_t seconds, std::int32_t holdMs = 0, std::int32_t comeAfter = -1);
    // When bytes whose last part the system received `ageMs` ago came, on the
    // manual clock: inside the last pause's hold, where that pause put them;
    // otherwise now, since the manual clock stands still in real time.
    qint64 arrivalMs(std::optional<qint64> ageMs) const;
    // Sets the time of day forward (or back, when negative) without moving the
    // monotonic clock or running any tick, as a time service steps the system
    // clock; the seconds actually stepped.
    std::int32_t StepWallClock(std::int32_t seconds);

    // A compaction or restore asked for from now on waits, its live file
    // held and its copy made, until ReleaseMaintenanceCopy (CopyGate).
    void HoldMaintenanceCopy() { copyGate_->close(); }
    void ReleaseMaintenanceCopy() { copyGate_->open(); }
    // Whether a copy waits at the hold now.
    bool MaintenanceCopyWaiting() const { return copyGate_->waiting(); }
    // What the database's maintenance passes on its copying thread.
    const std::shared_ptr<CopyGate>& copyGate() const { return copyGate_; }

    // The web host whose answers' budget the hooks read.
    void setWebHost(const WebHost* host) { webHost_ = host; }
    // The bytes of pages' answers waiting for their clients now, and the most at once.
    double AnswerBytesHeld() const;
    double MostAnswerBytesHeld() const;

    // The server window, when the program has one.
    void setServerWindow(ServerWindowHost* window) { window_ = window; }
    // The status bar's panels joined by "|"; empty without a loaded window.
    QString ServerWindowPanels() const;
    // A picture of the loaded window saved as a PNG file.
    bool SaveServerWindowImage(const QString& file) const;

private:
    static void holdLoop(std::int32_t holdMs);

    ManualClock& clock_;
    ServerTimers& timers_;
    bool multiSite_;
    int secondsIntoMinute_ = 0;
    ServerWindowHost* window_ = nullptr;
    const WebHost* webHost_ = nullptr;
    // The last pause that placed what came during its hold.
    struct PlacedPause {
        qint64 heldFromMs; // real time, on `real_`
        qint64 heldToMs;
        qint64 cameAtMs; // on the manual clock
    };
    std::optional<PlacedPause> placedPause_;
    QElapsedTimer real_;
    std::shared_ptr<CopyGate> copyGate_ = std::make_shared<CopyGate>();
};

} // namespace ov
