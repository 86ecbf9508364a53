#include "server/hub/OVdbHubStore.h"

#include "common/automation/Conversions.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/RowReader.h"
#include "server/datastore/TableColumns.h"
#include "server/datastore/Transaction.h"
#include "server/sessions/ServerContext.h"

#include <utility>

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr std::int16_t FlagTrue = -1;
constexpr std::int16_t FlagFalse = 0;

// A reader that ran and stands on a row.
bool hasRow(const RecordsetPtr& rs)
{
    return rs && rs->isOpen() && !rs->eof();
}

QString text(const RecordsetRow& row, Column column)
{
    return row.getOr(column, QString());
}

bool flag(const RecordsetRow& row, Column column)
{
    return row.getOr(column, false);
}

WorkstationRow workstationRow(const RecordsetPtr& rs)
{
    using namespace Workstations;
    const RecordsetRow row(rs);
    return WorkstationRow{text(row, wsName),      text(row, wsWinVersion), flag(row, wsVirtual),
                          row.get<QString>(wsGroup), text(row, wsAdProfile), text(row, wsDefaultLanguage)};
}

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

std::optional<WorkstationGroupRow> firstGroup(const RecordsetPtr& rs)
{
    return hasRow(rs) ? std::optional<WorkstationGroupRow>(groupRow(rs)) : std::nullopt;
}

Variant dateValue(const QDateTime& time) { return Variant(AutomationDate::fromDateTime(time)); }

std::optional<QDateTime> dateOf(const RecordsetRow& row, Column column)
{
    const auto date = row.get<AutomationDate>(column);
    return date ? std::optional<QDateTime>(date->toDateTime()) : std::nullopt;
}
} // namespace

OVdbHubStore::OVdbHubStore(std::shared_ptr<OVdb> db, const ServerContext& context)
    : db_(std::move(db)), context_(context)
{
    db_->setActiveShiftSource(this);
}

OVdbHubStore::~OVdbHubStore()
{
    db_->setActiveShiftSource(nullptr);
}

std::int32_t OVdbHubStore::ActiveShift() const
{
    return context_.shift.id();
}

bool OVdbHubStore::WriteLog(const QString& source, const QString& text, std::int32_t)
{
    if (gatheringLog_)
        gatheredLog_.push_back(LogRow{source, text, ActiveShift()}); // the shift as it is now
    else
        db_->WriteLog(source, text);
    return true;
}

void OVdbHubStore::beginRound()
{
    gatheringLog_ = true;
}

bool OVdbHubStore::endRound()
{
    gatheringLog_ = false;
    if (gatheredLog_.empty())
        return true;
    const std::vector<LogRow> rows = std::exchange(gatheredLog_, {});
    Transaction together(*db_->cnn);
    for (const LogRow& row : rows)
        db_->writeLogRow(row.source, row.text, row.shift);
    return together.commit();
}

std::optional<QString> OVdbHubStore::getOption(const QString& name)
{
    const RecordsetPtr rs = db_->getOption(name);
    if (!hasRow(rs))
        return std::nullopt;
    return text(RecordsetRow(rs), Options::oOPtion);
}

bool OVdbHubStore::setOption(const QString& name, const QString& value)
{
    const RecordsetPtr rs = db_->getOption(name);
    if (!rs || !rs->isOpen())
        return false;
    if (rs->eof() && !(rs->addNew() && rs->setValue(Options::oOptionName, Variant(name))))
        return false;
    return rs->setValue(Options::oOPtion, Variant(value)) && rs->update();
}

std::optional<WorkstationRow> OVdbHubStore::Workstation(const QString& name)
{
    const RecordsetPtr rs = db_->Workstation(name);
    return hasRow(rs) ? std::optional<WorkstationRow>(workstationRow(rs)) : std::nullopt;
}

bool OVdbHubStore::addWorkstation(const WorkstationRow& row)
{
    const RecordsetPtr rs = db_->Workstation(row.wsName);
    if (!rs || !rs->isOpen() || !rs->addNew())
        return false;
    bool ok = rs->setValue(Workstations::wsName, Variant(row.wsName)) && rs->setValue(Workstations::wsWinVersion, Variant(row.wsWinVersion))
              && rs->setValue(Workstations::wsVirtual, Variant(row.wsVirtual ? FlagTrue : FlagFalse));
    if (ok && row.wsGroup)
        ok = rs->setValue(Workstations::wsGroup, Variant(*row.wsGroup));
    if (!ok) {
        rs->cancelUpdate();
        return false;
    }
    return rs->update();
}

std::optional<WorkstationGroupRow> OVdbHubStore::DefaultWorkstationGroup()
{
    return firstGroup(db_->DefaultWorkstationGroup());
}

std::optional<WorkstationGroupRow> OVdbHubStore::WorkstationGroup(const QString& id)
{
    return firstGroup(db_->WorkstationGroup(id));
}

std::vector<WorkstationRow> OVdbHubStore::VirtualWorkstations()
{
    std::vector<WorkstationRow> rows;
    const RecordsetPtr rs = db_->VirtualWorkstations();
    for (bool more = hasRow(rs); more; more = rs->moveNext() && !rs->eof())
        rows.push_back(workstationRow(rs));
    return rows;
}

std::vector<EmployeeRow> OVdbHubStore::Employee(const QString& empID)
{
    std::vector<EmployeeRow> rows;
    const RecordsetPtr rs = db_->Employee(empID);
    for (bool more = hasRow(rs); more; more = rs->moveNext() && !rs->eof())
        rows.push_back(EmployeeRow{text(RecordsetRow(rs), Employees::empID),
                                   RecordsetRow(rs).get<QString>(Employees::Password)});
    return rows;
}

bool OVdbHubStore::setEmployeePassword(const QString& empID, const QString& stored)
{
    const RecordsetPtr rs = db_->Employee(empID);
    return hasRow(rs) && rs->setValue(Employees::Password, Variant(stored)) && rs->update();
}

std::vector<QString> OVdbHubStore::Employees()
{
    std::vector<QString> ids;
    const RecordsetPtr rs = db_->Employees();
    for (bool more = hasRow(rs); more; more = rs->moveNext() && !rs->eof())
        ids.push_back(text(RecordsetRow(rs), Employees::empID));
    return ids;
}

std::optional<ShiftRow> OVdbHubStore::ActiveShift(std::int32_t sID)
{
    const RecordsetPtr rs = db_->ActiveShift(sID);
    if (!hasRow(rs))
        return std::nullopt;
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

std::optional<std::int32_t> OVdbHubStore::addShift(std::int16_t number, const QString& employee, const QDateTime& from)
{
    const RecordsetPtr rs = db_->Shifts();
    if (!rs || !rs->isOpen() || !rs->addNew())
        return std::nullopt;
    const bool written = rs->setValue(Shifts::sNumber, Variant(number)) && rs->setValue(Shifts::sEmploy, Variant(employee))
                         && rs->setValue(Shifts::sFrom, dateValue(from)) && rs->update();
    if (!written) {
        rs->cancelUpdate();
        return std::nullopt;
    }
    return RecordsetRow(rs).get<std::int32_t>(Shifts::sID);
}

bool OVdbHubStore::updateShift(const ShiftRow& row)
{
    const RecordsetPtr rs = db_->ActiveShift(row.sID);
    if (!hasRow(rs))
        return false;
    const Variant to = row.sTo ? dateValue(*row.sTo) : Variant::null();
    return rs->setValue(Shifts::sTo, to) && rs->setValue(Shifts::sOpen, Variant(row.sOpen ? FlagTrue : FlagFalse))
           && rs->update();
}

bool OVdbHubStore::CloseAllOpenShifts()
{
    db_->CloseAllOpenShifts();
    return true;
}

bool OVdbHubStore::AddNewServerSession(std::int32_t shiftId, const QString& employee)
{
    return db_->AddNewServerSession(shiftId, employee).has_value();
}

bool OVdbHubStore::CloseServerSession()
{
    return db_->CloseServerSession().has_value();
}

bool OVdbHubStore::takeUpShift(const ShiftRow& row, const QString& employee)
{
    Transaction together(*db_->cnn);
    if (!(updateShift(row) && CloseServerSession() && AddNewServerSession(row.sID, employee))) {
        together.rollback();
        return false;
    }
    return together.commit();
}

bool OVdbHubStore::toNewShift(std::int32_t shiftId)
{
    return db_->toNewShift(shiftId).has_value();
}

std::optional<StatusFieldRow> OVdbHubStore::getFieldSetting(const QString& id)
{
    const RecordsetPtr rs = db_->getFieldSetting(id);
    if (!hasRow(rs))
        return std::nullopt;
    const RecordsetRow stored(rs);
    StatusFieldRow row;
    row.wsfDisplayed = stored.get<std::int16_t>(WorkstationFields::wsfDisplayed);
    row.wsfPosition = stored.get<std::int32_t>(WorkstationFields::wsfPosition);
    row.wsfWidth = stored.get<double>(WorkstationFields::wsfWidth);
    return row;
}

bool OVdbHubStore::setFieldWidth(const QString& id, double width)
{
    const RecordsetPtr rs = db_->getFieldSetting(id);
    return hasRow(rs) && rs->setValue(WorkstationFields::wsfWidth, Variant(width)) && rs->update();
}

} // namespace ov
