// Statements that keep the server's running record: shifts, runs of the server
// within a shift, minute counters, operators, options, stored pages and the
// console's status columns.
#include "server/datastore/OVdb.h"
#include "common/automation/MemberTable.h"

#include <vector>

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {
// The engine's clock, in the stored date form.
constexpr auto EngineNow = u"strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')";
} // namespace

// Each statement runs on its own: filling the end times must not depend on
// clearing the flags, nor the other way round.
Expected<int> OVdb::CloseAllOpenShifts()
{
    const Expected<int> ends = runWriter(u"UPDATE Shifts SET sTo = sFrom WHERE sTo IS NULL"_s);
    const Expected<int> flags = runWriter(u"UPDATE Shifts SET sOpen = 0 WHERE sOpen = -1"_s);
    if (!ends)
        return ends;
    if (!flags)
        return flags;
    return *ends + *flags;
}

// The hub adds the new shift through it and closes the previous one, so the
// last row must be the newest shift.
RecordsetPtr OVdb::Shifts()
{
    return runReader(u"SELECT * FROM Shifts ORDER BY sID"_s);
}

RecordsetPtr OVdb::Employee(const QString& pID)
{
    return readPerson(PeopleTable::Employees, u"SELECT * FROM Employees WHERE empID = :pID"_s, pID);
}

RecordsetPtr OVdb::Employees()
{
    return runReader(u"SELECT * FROM Employees ORDER BY rowid"_s);
}

RecordsetPtr OVdb::getOption(const QString& pOptionName)
{
    return runReader(u"SELECT * FROM Options WHERE oOptionName = :pOptionName"_s,
                     {{u"pOptionName"_s, ParameterType::Text, pOptionName}});
}

RecordsetPtr OVdb::Usage(std::int32_t pShift, const QString& pWSName)
{
    return runReader(u"SELECT * FROM wsUsage WHERE shiftID = :pShift AND wsName = :pWsName"_s,
                     {{u"pShift"_s, ParameterType::Long, pShift}, {u"pWsName"_s, ParameterType::Text, pWSName}});
}

RecordsetPtr OVdb::ActiveShift(std::int32_t pID)
{
    return runReader(u"SELECT * FROM Shifts WHERE sID = :pID"_s, {{u"pID"_s, ParameterType::Long, pID}});
}

RecordsetPtr OVdb::PrivilegedUser(const QString& pID)
{
    return readPerson(PeopleTable::PrivilegedUsers, u"SELECT * FROM PrivilegedUsers WHERE empID = :pID"_s, pID);
}

Expected<int> OVdb::AddNewServerSession(std::int32_t pID, const QString& pEmployee)
{
    return runWriter(u"INSERT INTO ServerSessions (ssShiftID, ssEmployee, ssOpen) VALUES (:pID, :pEmployee, -1)"_s,
              {{u"pID"_s, ParameterType::Long, pID}, {u"pEmployee"_s, ParameterType::Text, pEmployee}});
}

Expected<int> OVdb::CloseServerSession()
{
    return runWriter(u"UPDATE ServerSessions SET ssTo = "_s + QString::fromUtf16(EngineNow)
              + u", ssOpen = 0 WHERE ssOpen = -1"_s);
}

RecordsetPtr OVdb::ActiveSession(std::int32_t pID)
{
    return runReader(u"SELECT * FROM ServerSessions WHERE ssShiftID = :pID AND ssOpen = -1"_s,
                     {{u"pID"_s, ParameterType::Long, pID}});
}

// The pages' form: a writer reports nothing. Each step goes on without the
// other; a session left open is closed at the next start or shift change.
void OVdb::CloseAllOpenSessions()
{
    (void)runWriter(u"UPDATE ServerSessions SET ssTo = ssFrom WHERE ssTo IS NULL"_s);
    (void)runWriter(u"UPDATE ServerSessions SET ssOpen = 0 WHERE ssOpen = -1"_s);
}

RecordsetPtr OVdb::getFieldSetting(const QString& pSettingID)
{
    return runReader(u"SELECT * FROM WorkstationStatusFields WHERE wsfName = :pSettingID"_s,
                     {{u"pSettingID"_s, ParameterType::Text, pSettingID}});
}

RecordsetPtr OVdb::wsUsage()
{
    return runReader(u"SELECT * FROM wsUsage"_s);
}

// Each name is a parameter of its own.
Expected<int> OVdb::addUsageMinute(Column counter, std::int32_t shift, const QStringList& wsNames)
{
    std::vector<Parameter> parameters{{u"pShift"_s, ParameterType::Long, shift}};
    QStringList placeholders;
    for (qsizetype i = 0; i < wsNames.size(); ++i) {
        placeholders << u":pWs"_s + QString::number(i);
        parameters.push_back({u"pWs"_s + QString::number(i), ParameterType::Text, wsNames[i]});
    }
    return runWriter(u"UPDATE %1 SET %2 = %2 + 1 WHERE %3 = :pShift AND %4 IN (%5)"_s.arg(
                         wsUsage::table, counter, wsUsage::shiftID, wsUsage::wsName, placeholders.join(u", "_s)),
                     parameters);
}

RecordsetPtr OVdb::htmlPages()
{
    return runReader(u"SELECT * FROM htmlPages"_s, {}, {}, true);
}

RecordsetPtr OVdb::htmlPage(const QString& pageName)
{
    return runReader(u"SELECT * FROM htmlPages WHERE hpName = :pName"_s,
                     {{u"pName"_s, ParameterType::Text, pageName}}, {}, true);
}

void OVdb::addShiftMembers(MemberTable<OVdb>& table)
{
    table.method(u"CloseAllOpenShifts"_s, asSub<&OVdb::CloseAllOpenShifts>);
    table.method(u"Shifts"_s, &OVdb::Shifts);
    table.method(u"Employee"_s, &OVdb::Employee);
    table.method(u"Employees"_s, &OVdb::Employees);
    table.method(u"getOption"_s, &OVdb::getOption);
    table.method(u"Usage"_s, &OVdb::Usage);
    table.method(u"ActiveShift"_s, &OVdb::ActiveShift);
    table.method(u"PrivilegedUser"_s, &OVdb::PrivilegedUser);
    table.method(u"AddNewServerSession"_s, asSub<&OVdb::AddNewServerSession>);
    table.method(u"CloseServerSession"_s, asSub<&OVdb::CloseServerSession>);
    table.method(u"ActiveSession"_s, &OVdb::ActiveSession);
    table.method(u"CloseAllOpenSessions"_s, &OVdb::CloseAllOpenSessions);
    table.method(u"getFieldSetting"_s, &OVdb::getFieldSetting);
    table.method(u"wsUsage"_s, &OVdb::wsUsage);
    table.method(u"htmlPages"_s, &OVdb::htmlPages);
    table.method(u"htmlPage"_s, &OVdb::htmlPage);
}

} // namespace ov
