#include "server/host/timers/TestHooks.h"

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
    return qEnvironmentVariable(EnvironmentName) == u"1"_s;
}

std::optional<QDateTime> TestHooks::clockStart()
{
    if (!qEnvironmentVariableIsSet(ClockStartName))
        return QDateTime::currentDateTime();
    const QDateTime start = QDateTime::fromString(qEnvironmentVariable(ClockStartName), Qt::ISODate);
    if (!start.isValid())
        return std::nullopt;
    return start.toLocalTime();
}

const MemberTable<TestHooks>& TestHooks::members()
{
    static const MemberTable<TestHooks> table = [] {
        MemberTable<TestHooks> t(u"TestHooks"_s);
        t.method(u"AdvanceSeconds"_s, &TestHooks::AdvanceSeconds, defaults(std::int32_t(0), std::int32_t(0)))
            .method(u"PauseSeconds"_s, &TestHooks::PauseSeconds, defaults(std::int32_t(0), std::int32_t(0)))
            .method(u"StepWallClock"_s, &TestHooks::StepWallClock, defaults(std::int32_t(0)))
            .method(u"HoldMaintenanceCopy"_s, &TestHooks::HoldMaintenanceCopy)
            .method(u"ReleaseMaintenanceCopy"_s, &TestHooks::ReleaseMaintenanceCopy)
            .method(u"MaintenanceCopyWaiting"_s, &TestHooks::MaintenanceCopyWaiting)
            .method(u"ServerWindowPanels"_s, &TestHooks::ServerWindowPanels)
            .method(u"SaveServerWindowImage"_s, &TestHooks::SaveServerWindowImage);
        return t;
    }();
    return table;
}

// The loop runs nothing for that long in real time: what peers send meanwhile waits unread.
void TestHooks::holdLoop(std::int32_t holdMs)
{
    QThread::msleep(static_cast<unsigned long>(std::clamp<std::int32_t>(holdMs, 0, MaxHoldMs)));
}

std::int32_t TestHooks::AdvanceSeconds(std::int32_t seconds, std::int32_t holdMs)
{
    holdLoop(holdMs);
    const std::int32_t count = std::clamp<std::int32_t>(seconds, 0, MaxSecondsPerCall);
    for (std::int32_t i = 0; i < count; ++i) {
        clock_.advanceMs(SecondMs);
        timers_.onSecond();
        if (++secondsIntoMinute_ == SecondsPerMinute) {
            secondsIntoMinute_ = 0;
            if (multiSite_)
                timers_.onSynchMinute();
        }
    }
    return count;
}

std::int32_t TestHooks::PauseSeconds(std::int32_t seconds, std::int32_t holdMs)
{
    holdLoop(holdMs);
    const std::int32_t count = std::clamp<std::int32_t>(seconds, 0, MaxSecondsPerCall);
    clock_.advanceMs(qint64{count} * SecondMs);
    return count;
}

std::int32_t TestHooks::StepWallClock(std::int32_t seconds)
{
    const std::int32_t step = std::clamp<std::int32_t>(seconds, -MaxSecondsPerCall, MaxSecondsPerCall);
    clock_.setWallClock(clock_.now().addSecs(step));
    return step;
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
