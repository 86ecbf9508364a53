/*
 * Stores the minute's usage through the database object. Shift and session each have one row,
 * which the same helper reads, raises and writes back; station minutes go out as one update for a
 * whole list of names, which relies on ensureUsageRow having made the rows before.
 */
#include "server/host/timers/OVdbUsageStore.h"

#include "common/automation/Conversions.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/TableColumns.h"

namespace ov {

namespace {

// Stamps the first row with now and adds a minute to its duration column.
void addMinuteToRow(const RecordsetPtr& rows, const QString& toColumn, const QString& minutesColumn,
                    const QDateTime& now)
{
    // With no row to stamp the minute is dropped without an error.
    if (!rows || rows->eof())
        return;
    // A value that does not convert to a number counts as 0, so the row then holds 1 after this
    // minute.
    const std::int32_t minutes = toLong(rows->value(minutesColumn)).value_or(0);
    rows->setValue(toColumn, Variant(AutomationDate::fromDateTime(now)));
    rows->setValue(minutesColumn, Variant(minutes + 1));
    rows->update();
}

} // namespace

void OVdbUsageStore::addShiftMinute(std::int32_t shiftId, const QDateTime& now)
{
    addMinuteToRow(db_.ActiveShift(shiftId), Shifts::sTo, Shifts::sTotalTime, now);
}

void OVdbUsageStore::addSessionMinute(std::int32_t shiftId, const QDateTime& now)
{
    addMinuteToRow(db_.ActiveSession(shiftId), ServerSessions::ssTo, ServerSessions::ssDuration, now);
}

void OVdbUsageStore::ensureUsageRow(std::int32_t shiftId, const QString& wsName)
{
    const RecordsetPtr rows = db_.Usage(shiftId, wsName);
    // Only an open result without rows shows that the row is missing. A null or closed one says
    // nothing about it, so no row is added then.
    if (!rows || !rows->isOpen() || !rows->eof())
        return;
    rows->addNew();
    rows->setValue(wsUsage::shiftID, Variant(shiftId));
    rows->setValue(wsUsage::wsName, Variant(wsName));
    rows->setValue(wsUsage::idleTime, Variant(std::int32_t(0)));
    rows->setValue(wsUsage::BillingTime, Variant(std::int32_t(0)));
    rows->update();
}

void OVdbUsageStore::addIdleMinute(std::int32_t shiftId, const QStringList& wsNames)
{
    (void)db_.addUsageMinute(wsUsage::idleTime, shiftId, wsNames);
}

void OVdbUsageStore::addBillingMinute(std::int32_t shiftId, const QStringList& wsNames)
{
    (void)db_.addUsageMinute(wsUsage::BillingTime, shiftId, wsNames);
}

} // namespace ov
