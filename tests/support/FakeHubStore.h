#pragma once

#include "server/services/HubStore.h"

#include <QMap>

#include <algorithm>

namespace ov::test {

// The hub's statements over plain in-memory tables, with switches that make
// single statements fail.
class FakeHubStore : public HubStore {
public:
    struct LogRow {
        QString source;
        QString text;
        std::int32_t shift;
    };
    struct SessionRow {
        std::int32_t shiftId;
        QString employee;
        bool open;
    };

    std::vector<LogRow> log;
    QMap<QString, QString> options; // keys folded to lower case
    std::vector<WorkstationRow> workstations;
    std::vector<WorkstationGroupRow> groups;
    std::optional<QString> defaultGroup;
    std::vector<EmployeeRow> employees;
    std::vector<ShiftRow> shifts;
    std::vector<SessionRow> sessions;
    std::vector<std::int32_t> billsMovedTo;
    QMap<QString, StatusFieldRow> fields;
    bool failAddShift = false;
    bool failToNewShift = false;
    bool failUpdateShift = false;

    bool WriteLog(const QString& source, const QString& text, std::int32_t activeShift) override
    {
        log.push_back({source, text, activeShift});
        return true;
    }
    QStringList logTexts() const
    {
        QStringList out;
        for (const LogRow& r : log)
            out << r.source + u':' + r.text;
        return out;
    }

    std::optional<QString> getOption(const QString& name) override
    {
        const auto found = options.constFind(name.toLower());
        return found == options.constEnd() ? std::nullopt : std::optional<QString>(found.value());
    }
    bool setOption(const QString& name, const QString& value) override
    {
        options[name.toLower()] = value;
        return true;
    }

    std::optional<WorkstationRow> Workstation(const QString& name) override
    {
        for (const WorkstationRow& r : workstations)
            if (r.wsName.compare(name, Qt::CaseInsensitive) == 0)
                return r;
        return std::nullopt;
    }
    bool addWorkstation(const WorkstationRow& row) override
    {
        workstations.push_back(row);
        return true;
    }
    std::optional<WorkstationGroupRow> DefaultWorkstationGroup() override
    {
        return defaultGroup ? WorkstationGroup(*defaultGroup) : std::nullopt;
    }
    std::optional<WorkstationGroupRow> WorkstationGroup(const QString& id) override
    {
        for (const WorkstationGroupRow& g : groups)
            if (g.wgID == id)
                return g;
        return std::nullopt;
    }
    std::vector<WorkstationRow> VirtualWorkstations() override
    {
        std::vector<WorkstationRow> out;
        std::copy_if(workstations.begin(), workstations.end(), std::back_inserter(out),
                     [](const WorkstationRow& r) { return r.wsVirtual; });
        return out;
    }

    std::vector<EmployeeRow> Employee(const QString& empID) override
    {
        std::vector<EmployeeRow> out;
        std::copy_if(employees.begin(), employees.end(), std::back_inserter(out),
                     [&empID](const EmployeeRow& e) { return e.empID.compare(empID, Qt::CaseInsensitive) == 0; });
        return out;
    }
    bool setEmployeePassword(const QString& empID, const QString& stored) override
    {
        for (EmployeeRow& e : employees)
            if (e.empID.compare(empID, Qt::CaseInsensitive) == 0)
                e.Password = stored;
        return true;
    }
    std::vector<QString> Employees() override
    {
        std::vector<QString> out;
        for (const EmployeeRow& e : employees)
            out.push_back(e.empID);
        return out;
    }
    std::optional<ShiftRow> ActiveShift(std::int32_t sID) override
    {
        for (const ShiftRow& s : shifts)
            if (s.sID == sID)
                return s;
        return std::nullopt;
    }
    std::optional<std::int32_t> addShift(std::int16_t number, const QString& employee, const QDateTime& from) override
    {
        if (failAddShift)
            return std::nullopt;
        ShiftRow row;
        row.sID = shifts.empty() ? 1 : shifts.back().sID + 1;
        row.sNumber = number;
        row.sEmploy = employee;
        row.sFrom = from;
        shifts.push_back(row);
        return row.sID;
    }
    bool updateShift(const ShiftRow& row) override
    {
        if (failUpdateShift)
            return false;
        for (ShiftRow& s : shifts)
            if (s.sID == row.sID) {
                s = row;
                return true;
            }
        return false;
    }
    bool CloseAllOpenShifts() override
    {
        for (ShiftRow& s : shifts) {
            if (!s.sTo)
                s.sTo = s.sFrom;
            s.sOpen = false;
        }
        return true;
    }
    bool AddNewServerSession(std::int32_t shiftId, const QString& employee) override
    {
        sessions.push_back({shiftId, employee, true});
        return true;
    }
    bool CloseServerSession() override
    {
        for (SessionRow& s : sessions)
            s.open = false;
        return true;
    }
    // All or none, as the database does it in one transaction.
    bool takeUpShift(const ShiftRow& row, const QString& employee) override
    {
        if (failUpdateShift || !updateShift(row))
            return false;
        CloseServerSession();
        return AddNewServerSession(row.sID, employee);
    }
    bool toNewShift(std::int32_t shiftId) override
    {
        if (failToNewShift)
            return false;
        billsMovedTo.push_back(shiftId);
        return true;
    }
    int openSessions() const
    {
        return static_cast<int>(std::count_if(sessions.begin(), sessions.end(), [](const SessionRow& s) { return s.open; }));
    }

    std::optional<StatusFieldRow> getFieldSetting(const QString& id) override
    {
        const auto found = fields.constFind(id);
        return found == fields.constEnd() ? std::nullopt : std::optional<StatusFieldRow>(found.value());
    }
    bool setFieldWidth(const QString& id, double width) override
    {
        fields[id].wsfWidth = width;
        return true;
    }
};

} // namespace ov::test
