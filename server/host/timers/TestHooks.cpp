/*
 * Lets a test drive the server's time by hand. AdvanceSeconds ticks the timers second by second,
 * while PauseSeconds moves the clock in one jump and leaves the seconds owed to the catch-up. A
 * pause can also fix the time at which messages that came during its real hold are taken to have
 * come, which arrivalMs then answers.
 */
#include "server/host/timers/TestHooks.h"

#include "server/host/web/WebHost.h"

#include "common/automation/Conversions.h"
#include "server/host/timers/ServerTimers.h"
#include "server/host/process/ServerWindowHost.h"
#include "common/automation/ManualClock.h"

#include <QThread>

#include <algorithm>

namespace ov {

using namespace Qt::StringLiterals;

bool TestHooks::enabled()
{
    // Only the exact value 1 turns the hooks on; unset or any other text leaves them off.
    return qEnvironmentVariable(EnvironmentName) == u"1"_s;
}

std::optional<QDateTime> TestHooks::clockStart()
{
    if (!qEnvironmentVariableIsSet(ClockStartName))
        return QDateTime::currentDateTime();
    const QDateTime start = QDateTime::fromString(qEnvironmentVariable(ClockStartName), Qt::ISODate);
    // A start time that is set but cannot be read gives nullopt, which the caller can tell from an
    // unset one, where the current time is used.
    if (!start.isValid())
        return std::nullopt;
    return start.toLocalTime();
}

const MemberTable<TestHooks>& TestHooks::members()
{
    static const MemberTable<TestHooks> table = [] {
        MemberTable<TestHooks> t(u"TestHooks"_s);
        t.method(u"AdvanceSeconds"_s, &TestHooks::AdvanceSeconds, defaults(std::int32_t(0), std::int32_t(0)))
            .method(u"PauseSeconds"_s, &TestHooks::PauseSeconds,
                    defaults(std::int32_t(0), std::int32_t(0), std::int32_t(-1)))
            .method(u"StepWallClock"_s, &TestHooks::StepWallClock, defaults(std::int32_t(0)))
            .method(u"HoldMaintenanceCopy"_s, &TestHooks::HoldMaintenanceCopy)
            .method(u"ReleaseMaintenanceCopy"_s, &TestHooks::ReleaseMaintenanceCopy)
            .method(u"MaintenanceCopyWaiting"_s, &TestHooks::MaintenanceCopyWaiting)
            .method(u"ServerWindowPanels"_s, &TestHooks::ServerWindowPanels)
            .method(u"SaveServerWindowImage"_s, &TestHooks::SaveServerWindowImage)
            .method(u"AnswerBytesHeld"_s, &TestHooks::AnswerBytesHeld)
            .method(u"MostAnswerBytesHeld"_s, &TestHooks::MostAnswerBytesHeld);
        return t;
    }();
    return table;
}

// The loop runs nothing for that long in real time: what peers send meanwhile waits unread.
void TestHooks::holdLoop(std::int32_t holdMs)
{
    // The lower bound matters for the cast: a negative hold would otherwise become a huge unsigned
    // sleep.
    QThread::msleep(static_cast<unsigned long>(std::clamp<std::int32_t>(holdMs, 0, MaxHoldMs)));
}

std::int32_t TestHooks::AdvanceSeconds(std::int32_t seconds, std::int32_t holdMs)
{
    holdLoop(holdMs);
    const std::int32_t count = std::clamp<std::int32_t>(seconds, 0, MaxSecondsPerCall);
    for (std::int32_t i = 0; i < count; ++i) {
        // The clock moves before the tick, because the catch-up owes a round only for a whole
        // second that has already passed.
        clock_.advanceMs(SecondMs);
        timers_.onSecond();
        // Kept across calls: 45 seconds and then 15 give one synchronisation minute, at the last
        // second.
        if (++secondsIntoMinute_ == SecondsPerMinute) {
            secondsIntoMinute_ = 0;
            if (multiSite_)
                timers_.onSynchMinute();
        }
    }
    return count;
}

std::int32_t TestHooks::PauseSeconds(std::int32_t seconds, std::int32_t holdMs, std::int32_t comeAfter)
{
    const qint64 heldFromMs = real_.elapsed();
    holdLoop(holdMs);
    const std::int32_t count = std::clamp<std::int32_t>(seconds, 0, MaxSecondsPerCall);
    // Worked out before the clock jumps, so the time counts from the start of the pause. With 30
    // seconds and comeAfter 10 it is 10000 ms after that start; 50 would be cut to 30. A negative
    // comeAfter leaves an earlier placement as it is.
    if (comeAfter >= 0)
        placedPause_ = PlacedPause{heldFromMs, real_.elapsed(),
                                   clock_.elapsedMs() + qint64{std::min(comeAfter, count)} * SecondMs};
    clock_.advanceMs(qint64{count} * SecondMs);
    return count;
}

qint64 TestHooks::arrivalMs(std::optional<qint64> ageMs) const
{
    if (ageMs && placedPause_) {
        // The age is taken off the real clock, on which the hold was measured. For a hold from
        // 5000 to 7000 and a reading at 7100, an age of 600 gives 6500, inside the hold, and an
        // age of 50 gives 7050, outside it.
        const qint64 cameMs = real_.elapsed() - *ageMs;
        if (cameMs >= placedPause_->heldFromMs && cameMs <= placedPause_->heldToMs)
            return placedPause_->cameAtMs;
    }
    return clock_.elapsedMs();
}

std::int32_t TestHooks::StepWallClock(std::int32_t seconds)
{
    // Unlike the other calls this one accepts negative seconds, so the wall clock can be set back
    // as well.
    const std::int32_t step = std::clamp<std::int32_t>(seconds, -MaxSecondsPerCall, MaxSecondsPerCall);
    clock_.setWallClock(clock_.now().addSecs(step));
    return step;
}

double TestHooks::AnswerBytesHeld() const
{
    return webHost_ ? double(webHost_->answerBytesHeld()) : 0;
}

double TestHooks::MostAnswerBytesHeld() const
{
    return webHost_ ? double(webHost_->mostAnswerBytesHeld()) : 0;
}

QString TestHooks::ServerWindowPanels() const
{
    return window_ ? window_->statusPanels().join(u'|') : QString();
}

bool TestHooks::SaveServerWindowImage(const QString& file) const
{
    return window_ && window_->saveImage(file);
}

} // namespace ov
