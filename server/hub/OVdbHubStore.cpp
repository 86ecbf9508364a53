#include "server/hub/OVdbHubStore.h"

#include "common/automation/Conversions.h"
#include "server/datastore/OVdb.h"
#include "server/sessions/ServerContext.h"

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

QString text(const RecordsetPtr& rs, const QString& field) { return textOf(rs->value(field)); }

std::optional<QString> optionalText(const RecordsetPtr& rs, const QString& field)
{
    const Variant v = rs->value(field);
    return v.isNull() || v.isEmpty() ? std::nullopt : std::optional<QString>(textOf(v));
}

template <class Convert>
auto optionalValue(const RecordsetPtr& rs, const QString& field, Convert convert)
    -> decltype(convert(Variant()))
{
    const Variant v = rs->value(field);
    if (v.isNull() || v.isEmpty())
        return std::nullopt;
    return convert(v);
}

bool flag(const RecordsetPtr& rs, const QString& field) { return toBoolean(rs->value(field)).value_or(false); }

WorkstationRow workstationRow(const RecordsetPtr& rs)
{
    return WorkstationRow{text(rs, u"wsName"_s), text(rs, u"wsWinVersion"_s), flag(rs, u"wsVirtual"_s),
                          optionalText(rs, u"wsGroup"_s), text(rs, u"wsAdProfile"_s), text(rs, u"wsDefaultLanguage"_s)};
}

WorkstationGroupRow groupRow(const RecordsetPtr& rs)
{
    return WorkstationGroupRow{text(rs, u"wgID"_s),
                               flag(rs, u"wgSecure"_s) ? FlagTrue : FlagFalse,
                               text(rs, u"wgSecurityPassword"_s),
                               text(rs, u"wgAdProfile"_s),
                               text(rs, u"wgDefaultLanguage"_s),
                               flag(rs, u"wgEnableMultiLanguage"_s) ? FlagTrue : FlagFalse};
}

std::optional<WorkstationGroupRow> firstGroup(const RecordsetPtr& rs)
{
    return hasRow(rs) ? std::optional<WorkstationGroupRow>(groupRow(rs)) : std::nullopt;
}

Variant dateValue(const QDateTime& time) { return Variant(AutomationDate::fromDateTime(time)); }

std::optional<QDateTime> dateOf(const RecordsetPtr& rs, const QString& field)
{
    const auto date = optionalValue(rs, field, [](const Variant& v) { return toDate(v); });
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
    return context_.activeShift;
}

bool OVdbHubStore::WriteLog(const QString& source, const QString& text, std::int32_t)
{
    db_->WriteLog(source, text);
    return true;
}

std::optional<QString> OVdbHubStore::getOption(const QString& name)
{
    const RecordsetPtr rs = db_->getOption(name);
    if (!hasRow(rs))
        return std::nullopt;
    return text(rs, u"oOPtion"_s);
}

bool OVdbHubStore::setOption(const QString& name, const QString& value)
{
    const RecordsetPtr rs = db_->getOption(name);
    if (!rs || !rs->isOpen())
        return false;
    if (rs->eof() && !(rs->addNew() && rs->setValue(u"oOptionName"_s, Variant(name))))
        return false;
    return rs->setValue(u"oOPtion"_s, Variant(value)) && rs->update();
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
    bool ok = rs->setValue(u"wsName"_s, Variant(row.wsName)) && rs->setValue(u"wsWinVersion"_s, Variant(row.wsWinVersion))
              && rs->setValue(u"wsVirtual"_s, Variant(row.wsVirtual ? FlagTrue : FlagFalse));
    if (ok && row.wsGroup)
        ok = rs->setValue(u"wsGroup"_s, Variant(*row.wsGroup));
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
        rows.push_back(EmployeeRow{text(rs, u"empID"_s), optionalText(rs, u"Password"_s)});
    return rows;
}

bool OVdbHubStore::setEmployeePassword(const QString& empID, const QString& stored)
{
    const RecordsetPtr rs = db_->Employee(empID);
    return hasRow(rs) && rs->setValue(u"Password"_s, Variant(stored)) && rs->update();
}

std::vector<QString> OVdbHubStore::Employees()
{
    std::vector<QString> ids;
    const RecordsetPtr rs = db_->Employees();
    for (bool more = hasRow(rs); more; more = rs->moveNext() && !rs->eof())
        ids.push_back(text(rs, u"empID"_s));
    return ids;
}

std::optional<ShiftRow> OVdbHubStore::ActiveShift(std::int32_t sID)
{
    const RecordsetPtr rs = db_->ActiveShift(sID);
    if (!hasRow(rs))
        return std::nullopt;
    ShiftRow row;
    row.sID = toLong(rs->value(u"sID"_s)).value_or(0);
    row.sNumber = toInteger(rs->value(u"sNumber"_s)).value_or(0);
    row.sEmploy = text(rs, u"sEmploy"_s);
    row.sFrom = dateOf(rs, u"sFrom"_s).value_or(QDateTime());
    row.sTo = dateOf(rs, u"sTo"_s);
    row.sOpen = flag(rs, u"sOpen"_s);
    return row;
}

std::optional<std::int32_t> OVdbHubStore::addShift(std::int16_t number, const QString& employee, const QDateTime& from)
{
    const RecordsetPtr rs = db_->Shifts();
    if (!rs || !rs->isOpen() || !rs->addNew())
        return std::nullopt;
    const bool written = rs->setValue(u"sNumber"_s, Variant(number)) && rs->setValue(u"sEmploy"_s, Variant(employee))
                         && rs->setValue(u"sFrom"_s, dateValue(from)) && rs->update();
    if (!written) {
        rs->cancelUpdate();
        return std::nullopt;
    }
    return toLong(rs->value(u"sID"_s));
}

bool OVdbHubStore::updateShift(const ShiftRow& row)
{
    const RecordsetPtr rs = db_->ActiveShift(row.sID);
    if (!hasRow(rs))
        return false;
    const Variant to = row.sTo ? dateValue(*row.sTo) : Variant::null();
    return rs->setValue(u"sTo"_s, to) && rs->setValue(u"sOpen"_s, Variant(row.sOpen ? FlagTrue : FlagFalse))
           && rs->update();
}

bool OVdbHubStore::CloseAllOpenShifts()
{
    db_->CloseAllOpenShifts();
    return true;
}

bool OVdbHubStore::AddNewServerSession(std::int32_t shiftId, const QString& employee)
{
    db_->AddNewServerSession(shiftId, employee);
    return true;
}

bool OVdbHubStore::CloseServerSession()
{
    db_->CloseServerSession();
    return true;
}

bool OVdbHubStore::toNewShift(std::int32_t shiftId)
{
    db_->toNewShift(shiftId);
    return true;
}

std::optional<StatusFieldRow> OVdbHubStore::getFieldSetting(const QString& id)
{
    const RecordsetPtr rs = db_->getFieldSetting(id);
    if (!hasRow(rs))
        return std::nullopt;
    StatusFieldRow row;
    row.wsfDisplayed = optionalValue(rs, u"wsfDisplayed"_s, [](const Variant& v) { return toInteger(v); });
    row.wsfPosition = optionalValue(rs, u"wsfPosition"_s, [](const Variant& v) { return toLong(v); });
    row.wsfWidth = optionalValue(rs, u"wsfWidth"_s, [](const Variant& v) { return toDouble(v); });
    return row;
}

bool OVdbHubStore::setFieldWidth(const QString& id, double width)
{
    const RecordsetPtr rs = db_->getFieldSetting(id);
    return hasRow(rs) && rs->setValue(u"wsfWidth"_s, Variant(width)) && rs->update();
}

} // namespace ov
