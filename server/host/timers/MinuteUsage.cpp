/*
 * Turns one passed minute into usage: the shift and its session are counted first, then the
 * stations are sorted by state and written as one batch for each kind.
 */
#include "server/host/timers/MinuteUsage.h"

#include "server/host/timers/UsageStore.h"

namespace ov {

bool MinuteUsage::countsAsIdle(wsStatesConstants state)
{
    return state == ovIdle || state == ovLocked;
}

bool MinuteUsage::countsAsBilling(wsStatesConstants state)
{
    return state == ovBilling;
}

void MinuteUsage::run(std::optional<std::int32_t> openShift, const std::vector<Station>& stations,
                      const QDateTime& now)
{
    if (!openShift)
        return;
    const std::int32_t shift = *openShift;
    store_.addShiftMinute(shift, now);
    store_.addSessionMinute(shift, now);
    // Rows come before the minutes, and for stations in any state, so each has its row for the
    // shift.
    for (const Station& station : stations)
        store_.ensureUsageRow(shift, station.name);

    QStringList idle;
    QStringList billing;
    for (const Station& station : stations) {
        // A station in neither group gains nothing this minute.
        if (countsAsBilling(station.state))
            billing << station.name;
        else if (countsAsIdle(station.state))
            idle << station.name;
    }
    if (!idle.isEmpty())
        store_.addIdleMinute(shift, idle);
    if (!billing.isEmpty())
        store_.addBillingMinute(shift, billing);
}

} // namespace ov
