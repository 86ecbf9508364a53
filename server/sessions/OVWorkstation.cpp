#include "server/sessions/OVWorkstation.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/CustomerSessions.h"
#include "server/sessions/SendGate.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/SessionBill.h"
#include "server/sessions/WorkstationLinks.h"

#include <cmath>

namespace ov {

OVWorkstation::OVWorkstation(ServerContext& context)
    : openApplications(std::make_shared<OVApplications>()), context_(context), MessageFields(FieldTableUpper + 1)
{
    heardNow(secondsSinceMidnight());
}

std::int16_t OVWorkstation::Reentrant() const
{
    const int pending = context_.gate->pendingFor(this) > 0 ? 1 : 0;
    return static_cast<std::int16_t>(reentrantHeld_ + pending);
}

int OVWorkstation::secondsOfDay(const QDateTime& time)
{
    return static_cast<int>(std::lround(time.time().msecsSinceStartOfDay() / 1000.0)) % SecondsPerDay;
}

int OVWorkstation::secondsSinceMidnight() const
{
    return secondsOfDay(context_.clock->now());
}

void OVWorkstation::heardNow(int secondsOfDay)
{
    ConnectTimer = secondsOfDay;
    heardStamp_ = secondsOfDay;
    heardAtMs_ = context_.clock->elapsedMs();
}

// The silence runs on the monotonic clock, so that neither a change of summer
// time nor a step of the system clock reads as silence. A ConnectTimer written
// from outside means "the last message came at that time of day": the station
// has been silent since then (a time later than now being yesterday's), and
// the silence goes on from there.
qint64 OVWorkstation::silenceSeconds(int secondsOfDay)
{
    const qint64 nowMs = context_.clock->elapsedMs();
    if (ConnectTimer != heardStamp_) {
        const qint64 since = ((qint64{secondsOfDay} - ConnectTimer) % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
        heardAtMs_ = nowMs - since * 1000;
        heardStamp_ = ConnectTimer;
    }
    return std::llround(static_cast<double>(nowMs - heardAtMs_) / 1000.0);
}

// What the client sent and the loop has not come to yet came in time: while
// the loop was held (a long step, a stopped process) its message waited
// unread, and the tick must not take the station for gone before reading it.
bool OVWorkstation::silentTooLong(int secondsOfDay)
{
    return silenceSeconds(secondsOfDay) > SilenceLimitSeconds && !context_.links->hasUnread(wsIndex);
}

QString OVWorkstation::CurrentUser() const
{
    return currCustomer ? currCustomer->CustomerID() : QString();
}

std::optional<bool> OVWorkstation::CanChangePassword() const
{
    if (!currCustomer)
        return std::nullopt;
    return currCustomer->CanChangePassword();
}

std::optional<QString> OVWorkstation::RateGroup() const
{
    if (!currCustomer)
        return std::nullopt;
    return currCustomer->RateGroup();
}

wsStatesConstants OVWorkstation::logoffState() const
{
    return static_cast<wsStatesConstants>(static_cast<int>(std::nearbyint(context_.options.gLogoffState)));
}

void OVWorkstation::tellConsoles(bool updateBills)
{
    context_.consoles.UpdateStateToControl(wsName, updateBills ? -1 : 0);
}

void OVWorkstation::Disable()
{
    if (state_ == ovBilling)
        logoffUser();
    SetWsState(ovLocked);
    tellConsoles(false);
    TransverAttributes();
}

void OVWorkstation::NoActiveShift()
{
    if (state_ == ovBilling)
        logoffUser();
    SetWsState(ovNoShift);
    tellConsoles(false);
    TransverAttributes();
}

void OVWorkstation::Enable()
{
    if (state_ == ovBilling) {
        logoffUser(); // the consoles hear the logoff state from it
        SetWsState(ovIdle);
        TransverAttributes();
        return;
    }
    SetWsState(ovIdle);
    tellConsoles(false);
    TransverAttributes();
}

void OVWorkstation::Disconnect()
{
    if (state_ == ovBilling)
        logoffUser();
    SetWsState(ovDisconnected);
    if (const auto hub = Parent.lock())
        hub->removeStation(*this);
}

void OVWorkstation::logoffUser()
{
    if (!context_.shift.isOpen())
        return;
    if (state_ != ovBilling) {
        SetWsState(logoffState());
        tellConsoles(false);
        TransverAttributes();
        return;
    }
    SetWsState(logoffState());
    if (currBill)
        currBill->FinishBill();
    tellConsoles(true);
    TransverAttributes();
    context_.sessions->sessionEnded(*this);
}

void OVWorkstation::TimeTick()
{
    tick(secondsSinceMidnight());
}

void OVWorkstation::tick(int secondsOfDay)
{
    if (!isVirtual() && silentTooLong(secondsOfDay)) {
        heardNow(secondsOfDay);
        Disconnect();
    }
    if (skippedTicks_ > 0) {
        --skippedTicks_;
        return;
    }
    ++tickCounter_;
    if (tickCounter_ % TicksPerMinute != 0)
        return;
    if (state_ == ovBilling && currBill) {
        const auto bill = currBill; // the minute's calls may replace it
        bill->MeterMinute();
        const bool toLogoff = bill->toLogoff();
        const auto customer = bill->currCustomer();
        context_.consoles.UpdateTimeToControl(wsName, bill->ElapsedTime(), bill->PriceList(), bill->rTotalAmount(),
                                              bill->RemainingTime(),
                                              customer ? customer->RemainingAmount().toDouble() : 0,
                                              bill->TotalPoints());
        if (toLogoff) {
            logoffUser();
            return;
        }
    }
    TransverAttributes();
}

std::shared_ptr<OVBill> OVWorkstation::runningBill() const
{
    return std::dynamic_pointer_cast<OVBill>(currBill);
}

} // namespace ov
