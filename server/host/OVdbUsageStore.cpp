/*
 * Adds one minute at a time to the usage figures of shifts, sessions and workstations. Shift and
 * session rows are read, changed and written back through a recordset, while workstation rows are
 * raised by a single UPDATE for all the names given. That UPDATE creates no rows, so
 * ensureUsageRow() has to come first for each workstation.
 */
#include "server/host/OVdbUsageStore.h"

#include "common/automation/Conversions.h"
#include "server/datastore/OVdb.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// Stamps the first row with now and adds a minute to its duration column.
void addMinuteToRow(const RecordsetPtr& rows, const QString& toColumn, const QString& minutesColumn,
                    const QDateTime& now)
{
    if (!rows || rows->eof())
        return;
    // A duration that is empty or not a number counts as 0, so the first minute stores 1.
    const std::int32_t minutes = toLong(rows->value(minutesColumn)).value_or(0);
    rows->setValue(toColumn, Variant(AutomationDate::fromDateTime(now)));
    rows->setValue(minutesColumn, Variant(minutes + 1));
    rows->update();
}

} // namespace

void OVdbUsageStore::addShiftMinute(std::int32_t shiftId, const QDateTime& now)
{
    addMinuteToRow(db_.ActiveShift(shiftId), u"sTo"_s, u"sTotalTime"_s, now);
}

void OVdbUsageStore::addSessionMinute(std::int32_t shiftId, const QDateTime& now)
{
    addMinuteToRow(db_.ActiveSession(shiftId), u"ssTo"_s, u"ssDuration"_s, now);
}

void OVdbUsageStore::ensureUsageRow(std::int32_t shiftId, const QString& wsName)
{
    const RecordsetPtr rows = db_.Usage(shiftId, wsName);
    // A row that is already there is left alone, so repeated calls neither add a second one nor
    // reset its minutes.
    if (!rows || !rows->isOpen() || !rows->eof())
        return;
    rows->addNew();
    rows->setValue(u"shiftID"_s, Variant(shiftId));
    rows->setValue(u"wsName"_s, Variant(wsName));
    // Both counters start at 0 and not at null, because addMinute() adds in SQL, where null + 1
    // stays null.
    rows->setValue(u"idleTime"_s, Variant(std::int32_t(0)));
    rows->setValue(u"BillingTime"_s, Variant(std::int32_t(0)));
    rows->update();
}

void OVdbUsageStore::addIdleMinute(std::int32_t shiftId, const QStringList& wsNames)
{
    addMinute(u"idleTime"_s, shiftId, wsNames);
}

void OVdbUsageStore::addBillingMinute(std::int32_t shiftId, const QStringList& wsNames)
{
    addMinute(u"BillingTime"_s, shiftId, wsNames);
}

void OVdbUsageStore::addMinute(const QString& column, std::int32_t shiftId, const QStringList& wsNames)
{
    QStringList placeholders;
    // Two names give IN (:pWs0, :pWs1), and the loop below binds them under the same numbers. An
    // empty list gives IN (), which SQLite accepts and which matches no row.
    for (qsizetype i = 0; i < wsNames.size(); ++i)
        placeholders << u":pWs"_s + QString::number(i);
    // The column name cannot be bound as a parameter and is joined into the text; it comes only
    // from the two literals above.
    const CommandPtr command = db_.CreateCommand(u"UPDATE wsUsage SET "_s + column + u" = "_s + column
                                                 + u" + 1 WHERE shiftID = :pShift AND wsName IN ("_s
                                                 + placeholders.join(u", "_s) + u")"_s);
    command->setParameter(u"pShift"_s, ParameterType::Long, Variant(shiftId));
    for (qsizetype i = 0; i < wsNames.size(); ++i)
        command->setParameter(u"pWs"_s + QString::number(i), ParameterType::Text, Variant(wsNames[i]));
    command->execute();
}

} // namespace ov
