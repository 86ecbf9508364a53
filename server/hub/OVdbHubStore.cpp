/*
 * Carries out the hub's reads and changes on the recordsets of the database gateway, and hands
 * back plain row structs or a Failure. Reads go through firstRow or everyRow with a small function
 * that builds the row; changes set the columns of a found or newly added row, and changed() turns
 * the outcome into a result. together() puts several such calls into one transaction on the
 * gateway's connection. Log rows take their own path: between beginRound and endRound they gather
 * in memory, then are written in one transaction. The gateway gets the shift id from this object,
 * which reads it from the shared context.
 */
#include "server/hub/OVdbHubStore.h"

#include "common/automation/Conversions.h"
#include "server/datastore/ChangedRows.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/RowReader.h"
#include "server/datastore/TableColumns.h"
#include "server/datastore/Transaction.h"
#include "server/sessions/ServerContext.h"

#include <utility>

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {
// Flags are written to the tables as 16-bit numbers, minus one for true and zero for false, not as
// bool.
constexpr std::int16_t FlagTrue = -1;
constexpr std::int16_t FlagFalse = 0;

QString text(const RecordsetRow& row, Column column)
{
    return row.getOr(column, QString());
}

bool flag(const RecordsetRow& row, Column column)
{
    return row.getOr(column, false);
}

// An empty column becomes an empty text, except the group: that one stays optional, so that no
// group can be told from a group with an empty name.
WorkstationRow workstationRow(const RecordsetPtr& rs)
{
    using namespace Workstations;
    const RecordsetRow row(rs);
    return WorkstationRow{text(row, wsName),      text(row, wsWinVersion), flag(row, wsVirtual),
                          row.get<QString>(wsGroup), text(row, wsAdProfile), text(row, wsDefaultLanguage)};
}

// The two flags are read as bool and given out again as minus one or zero, whatever form the
// column holds.
WorkstationGroupRow groupRow(const RecordsetPtr& rs)
{
    using namespace WorkstationGroups;
    const RecordsetRow row(rs);
    return WorkstationGroupRow{text(row, wgID),
                               flag(row, wgSecure) ? FlagTrue : FlagFalse,
                               text(row, wgSecurityPassword),
                               text(row, wgAdProfile),
                               text(row, wgDefaultLanguage),
                               flag(row, wgEnableMultiLanguage) ? FlagTrue : FlagFalse};
}

// The reader's first row as `read` makes it, nullopt when it has none.
template <class Read>
auto firstRow(RecordsetPtr rs, Read read) -> Expected<std::optional<decltype(read(rs))>>
{
    using Row = decltype(read(rs));
    const Expected<RecordsetPtr> rows = rowsOf(std::move(rs));
    if (!rows)
        return Unexpected(rows.error());
    // No row is a successful read with nothing in it, so a caller can tell a missing key from a
    // read that failed.
    if ((*rows)->eof())
        return std::optional<Row>();
    return std::optional<Row>(read(*rows));
}

// Every row of the reader as `read` makes it.
template <class Read>
auto everyRow(RecordsetPtr rs, Read read) -> Expected<std::vector<decltype(read(rs))>>
{
    const Expected<RecordsetPtr> rows = rowsOf(std::move(rs));
    if (!rows)
        return Unexpected(rows.error());
    std::vector<decltype(read(rs))> out;
    const RecordsetPtr& cursor = *rows;
    // The end is asked for before the first row, as an empty reader has no row to read, and again
    // after each move, which may succeed and still land past the last row.
    for (bool more = !cursor->eof(); more; more = cursor->moveNext() && !cursor->eof())
        out.push_back(read(cursor));
    return out;
}

// The reader standing on the row to change; no row is a failure.
Expected<RecordsetPtr> rowToChange(RecordsetPtr rs, Column table)
{
    // A failed read passes through with its own reason. Only a good read without a row gets the
    // failure made here, since a change that met no row must not pass for done.
    Expected<RecordsetPtr> rows = rowsOf(std::move(rs));
    if (rows && (*rows)->eof())
        return Unexpected(Failure{StoreErrors::NoCurrentRecord, table, u"No row of that key."_s});
    return rows;
}

// A change made through a recordset: done, or what stopped it.
Expected<void> changed(const RecordsetPtr& rs, bool done)
{
    if (done)
        return {};
    // The recordset's own error says more, so it goes first; the general failure below makes sure
    // that a change not done is never reported without a reason.
    if (rs->lastError().isSet())
        return Unexpected(rs->lastError());
    return Unexpected(Failure{StoreErrors::NotAllowedInContext, u"Recordset"_s, u"The row was not changed."_s});
}

Variant dateValue(const QDateTime& time) { return Variant(AutomationDate::fromDateTime(time)); }

// An empty column gives nullopt, not an invalid date.
std::optional<QDateTime> dateOf(const RecordsetRow& row, Column column)
{
    const auto date = row.get<AutomationDate>(column);
    return date ? std::optional<QDateTime>(date->toDateTime()) : std::nullopt;
}

// An empty start becomes an invalid QDateTime, while an empty end stays nullopt: updateShift
// relies on this to write it back as null.
ShiftRow shiftRow(const RecordsetPtr& rs)
{
    const RecordsetRow stored(rs);
    ShiftRow row;
    row.sID = stored.getOr(Shifts::sID, 0);
    row.sNumber = stored.getOr(Shifts::sNumber, std::int16_t{0});
    row.sEmploy = text(stored, Shifts::sEmploy);
    row.sFrom = dateOf(stored, Shifts::sFrom).value_or(QDateTime());
    row.sTo = dateOf(stored, Shifts::sTo);
    row.sOpen = flag(stored, Shifts::sOpen);
    return row;
}

// All three stay optional, so that a column left empty reaches GetlvFieldSettings as null and not
// as zero.
StatusFieldRow fieldRow(const RecordsetPtr& rs)
{
    const RecordsetRow stored(rs);
    StatusFieldRow row;
    row.wsfDisplayed = stored.get<std::int16_t>(WorkstationFields::wsfDisplayed);
    row.wsfPosition = stored.get<std::int32_t>(WorkstationFields::wsfPosition);
    row.wsfWidth = stored.get<double>(WorkstationFields::wsfWidth);
    return row;
}
} // namespace

// The gateway is given a plain pointer to this object, which must therefore stay at its address
// until the destructor takes the pointer back.
OVdbHubStore::OVdbHubStore(std::shared_ptr<OVdb> db, const ServerContext& context)
    : db_(std::move(db)), context_(context)
{
    db_->setActiveShiftSource(this);
}

// The gateway is shared and can outlive this store; without this it would go on asking a destroyed
// object for the shift id.
OVdbHubStore::~OVdbHubStore()
{
    db_->setActiveShiftSource(nullptr);
}

std::int32_t OVdbHubStore::ActiveShift() const
{
    return context_.shift.id();
}

// Inside a round the row waits for the round's end, whose commit answers for it.
Expected<void> OVdbHubStore::WriteLog(const QString& source, const QString& text, std::int32_t)
{
    // The shift id handed in by the caller is ignored; on both paths the id comes from the shared
    // context.
    if (!gatheringLog_)
        return db_->writeLogRow(source, text, ActiveShift());
    gatheredLog_.push_back(LogRow{source, text, ActiveShift()}); // the shift as it is now
    return {};
}

void OVdbHubStore::beginRound()
{
    gatheringLog_ = true;
}

bool OVdbHubStore::endRound()
{
    // Cleared before anything is written, so that a log row arriving from now on goes straight to
    // the database.
    gatheringLog_ = false;
    if (gatheredLog_.empty())
        return true;
    // The member is emptied before the writing starts: the next round begins with no rows, and a
    // row refused now is not tried again.
    const std::vector<LogRow> rows = std::exchange(gatheredLog_, {});
    Transaction together(*db_->cnn);
    // A row refused does not keep the others out of the log.
    bool written = true;
    // The write stands left of the &&, so it runs even after an earlier row was refused; the other
    // way round, the first refusal would skip all the rows after it.
    for (const LogRow& row : rows)
        written = db_->writeLogRow(row.source, row.text, row.shift).has_value() && written;
    // The commit comes first and does not depend on the rows. Of three rows with the second
    // refused, the other two are committed and the result is false.
    return together.commit() && written;
}

Expected<std::optional<QString>> OVdbHubStore::getOption(const QString& name)
{
    return firstRow(db_->getOption(name), [](const RecordsetPtr& rs) { return text(RecordsetRow(rs), Options::oOPtion); });
}

Expected<void> OVdbHubStore::setOption(const QString& name, const QString& value)
{
    const Expected<RecordsetPtr> read = rowsOf(db_->getOption(name));
    if (!read)
        return Unexpected(read.error());
    const RecordsetPtr& rs = *read;
    // A name not yet in the table gets a new row first; an existing one goes straight to its
    // value. The chain stops at the first step that fails, and changed() reports that one.
    const bool ready = !rs->eof() || (rs->addNew() && rs->setValue(Options::oOptionName, Variant(name)));
    return changed(rs, ready && rs->setValue(Options::oOPtion, Variant(value)) && rs->update());
}

Expected<std::optional<WorkstationRow>> OVdbHubStore::Workstation(const QString& name)
{
    return firstRow(db_->Workstation(name), workstationRow);
}

Expected<void> OVdbHubStore::addWorkstation(const WorkstationRow& row)
{
    const Expected<RecordsetPtr> read = rowsOf(db_->Workstation(row.wsName));
    if (!read)
        return Unexpected(read.error());
    // The reader is only the way into the table: a new row is added whatever it stands on, and the
    // profile and language in the given row are not written.
    const RecordsetPtr& rs = *read;
    if (!rs->addNew())
        return changed(rs, false);
    bool ok = rs->setValue(Workstations::wsName, Variant(row.wsName)) && rs->setValue(Workstations::wsWinVersion, Variant(row.wsWinVersion))
              && rs->setValue(Workstations::wsVirtual, Variant(row.wsVirtual ? FlagTrue : FlagFalse));
    // Without a group the column is not set at all, rather than set to an empty text.
    if (ok && row.wsGroup)
        ok = rs->setValue(Workstations::wsGroup, Variant(*row.wsGroup));
    if (!ok) {
        // Taken before the cancel, so that cancelling cannot replace the error that stopped the
        // change.
        const Expected<void> failure = changed(rs, false);
        rs->cancelUpdate();
        return failure;
    }
    return changed(rs, rs->update());
}

Expected<std::optional<WorkstationGroupRow>> OVdbHubStore::DefaultWorkstationGroup()
{
    return firstRow(db_->DefaultWorkstationGroup(), groupRow);
}

Expected<std::optional<WorkstationGroupRow>> OVdbHubStore::WorkstationGroup(const QString& id)
{
    return firstRow(db_->WorkstationGroup(id), groupRow);
}

Expected<std::vector<WorkstationRow>> OVdbHubStore::VirtualWorkstations()
{
    return everyRow(db_->VirtualWorkstations(), workstationRow);
}

// Gives every row found and not just the first, because employeePasses admits a name only when
// exactly one row matches. An absent password stays nullopt.
Expected<std::vector<EmployeeRow>> OVdbHubStore::Employee(const QString& empID)
{
    return everyRow(db_->Employee(empID), [](const RecordsetPtr& rs) {
        const RecordsetRow row(rs);
        return EmployeeRow{text(row, Employees::empID), row.get<QString>(Employees::Password)};
    });
}

// Writes the text as it is given; the caller has already hashed it.
Expected<void> OVdbHubStore::setEmployeePassword(const QString& empID, const QString& stored)
{
    const Expected<RecordsetPtr> rs = rowToChange(db_->Employee(empID), Employees::table);
    if (!rs)
        return Unexpected(rs.error());
    return changed(*rs, (*rs)->setValue(Employees::Password, Variant(stored)) && (*rs)->update());
}

Expected<std::vector<QString>> OVdbHubStore::Employees()
{
    return everyRow(db_->Employees(), [](const RecordsetPtr& rs) { return text(RecordsetRow(rs), Employees::empID); });
}

Expected<std::optional<ShiftRow>> OVdbHubStore::ActiveShift(std::int32_t sID)
{
    return firstRow(db_->ActiveShift(sID), shiftRow);
}

Expected<std::int32_t> OVdbHubStore::addShift(std::int16_t number, const QString& employee, const QDateTime& from)
{
    const Expected<RecordsetPtr> read = rowsOf(db_->Shifts());
    if (!read)
        return Unexpected(read.error());
    const RecordsetPtr& rs = *read;
    if (!rs->addNew())
        return Unexpected(changed(rs, false).error());
    const bool written = rs->setValue(Shifts::sNumber, Variant(number)) && rs->setValue(Shifts::sEmploy, Variant(employee))
                         && rs->setValue(Shifts::sFrom, dateValue(from)) && rs->update();
    // The reason is read before the half-filled row is dropped, as in addWorkstation.
    if (!written) {
        const Failure failure = changed(rs, false).error();
        rs->cancelUpdate();
        return Unexpected(failure);
    }
    // Read back from the same recordset after the update, while it still stands on the new row,
    // because the caller never supplies an id. Failing here makes a surrounding together() undo
    // the added row.
    const std::optional<std::int32_t> id = RecordsetRow(rs).get<std::int32_t>(Shifts::sID);
    if (!id)
        return Unexpected(Failure{StoreErrors::NoCurrentRecord, Shifts::table, u"The new shift has no id."_s});
    return *id;
}

// Only the end and the open flag are written; a changed number, employee or start in the given row
// is ignored. A row without an end clears the stored one.
Expected<void> OVdbHubStore::updateShift(const ShiftRow& row)
{
    const Expected<RecordsetPtr> rs = rowToChange(db_->ActiveShift(row.sID), Shifts::table);
    if (!rs)
        return Unexpected(rs.error());
    const Variant to = row.sTo ? dateValue(*row.sTo) : Variant::null();
    return changed(*rs, (*rs)->setValue(Shifts::sTo, to)
                            && (*rs)->setValue(Shifts::sOpen, Variant(row.sOpen ? FlagTrue : FlagFalse)) && (*rs)->update());
}

Expected<void> OVdbHubStore::CloseAllOpenShifts()
{
    return anyRows(db_->CloseAllOpenShifts());
}

Expected<void> OVdbHubStore::AddNewServerSession(std::int32_t shiftId, const QString& employee)
{
    return anyRows(db_->AddNewServerSession(shiftId, employee));
}

Expected<void> OVdbHubStore::CloseServerSession()
{
    return anyRows(db_->CloseServerSession());
}

// The steps must write through this same connection to be covered, as the other methods here do.
// In openNewShift, if the old shift is closed but addShift is then refused, the closing is undone
// as well. When the transaction cannot start, the steps are not run.
Expected<void> OVdbHubStore::together(const std::function<Expected<void>()>& steps)
{
    Transaction change(*db_->cnn);
    if (!change.isActive())
        return Unexpected(change.failure());
    const Expected<void> done = steps();
    if (!done)
        return done; // leaving the scope undoes what the steps wrote
    // Good steps are not enough: until the commit succeeds nothing is kept, so its failure is the
    // result.
    if (!change.commit())
        return Unexpected(change.failure());
    return {};
}

Expected<void> OVdbHubStore::toNewShift(std::int32_t shiftId)
{
    return anyRows(db_->toNewShift(shiftId));
}

Expected<std::optional<StatusFieldRow>> OVdbHubStore::getFieldSetting(const QString& id)
{
    return firstRow(db_->getFieldSetting(id), fieldRow);
}

// A column without a row is a failure here, which is why SetlvFieldSettings looks for the row
// first.
Expected<void> OVdbHubStore::setFieldWidth(const QString& id, double width)
{
    const Expected<RecordsetPtr> rs = rowToChange(db_->getFieldSetting(id), WorkstationFields::table);
    if (!rs)
        return Unexpected(rs.error());
    return changed(*rs, (*rs)->setValue(WorkstationFields::wsfWidth, Variant(width)) && (*rs)->update());
}

} // namespace ov
