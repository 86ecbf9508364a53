/*
 * Stands in for the hub's database with public vectors and maps that a test fills beforehand and
 * inspects afterwards. Reads return copies of matching rows and first check one shared failure; a
 * few writes have failure switches of their own. Shifts and server sessions are the state that
 * depends on order: a shift's key comes from the last row, and together() can put both lists back.
 * Nothing here resets a failure once it is set, so a test must clear it to let later calls
 * succeed.
 */
#pragma once

#include "server/services/HubStore.h"

#include <QMap>

#include <algorithm>

namespace ov::test {

// The hub's statements over plain in-memory tables, with switches that make
// single statements fail.
class FakeHubStore : public HubStore {
public:
    // One accepted log line, with the active shift that the caller passed in.
    struct LogRow {
        QString source;
        QString text;
        std::int32_t shift;
    };
    // One server session. Closing it clears open and keeps the row, so a test can still see who
    // had it.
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
    // The shift ids given to toNewShift(), in call order; no bills are modelled.
    std::vector<std::int32_t> billsMovedTo;
    QMap<QString, StatusFieldRow> fields;
    bool failAddShift = false;
    bool failToNewShift = false;
    bool failUpdateShift = false;
    // Set: adding a workstation's row gives this failure.
    std::optional<Failure> addWorkstationFailure;
    // Set: every read gives this failure instead of its rows.
    std::optional<Failure> readFailure;

    // Set: the event log refuses every line with this failure.
    std::optional<Failure> logFailure;

    Expected<void> WriteLog(const QString& source, const QString& text, std::int32_t activeShift) override
    {
        // A refused line is not stored, so logTexts() shows only what the log accepted.
        if (logFailure)
            return Unexpected(*logFailure);
        log.push_back({source, text, activeShift});
        return {};
    }
    // Each entry is source, colon, text, such as "Hub:started". The shift is left out; a test that
    // needs it reads log directly.
    QStringList logTexts() const
    {
        QStringList out;
        for (const LogRow& r : log)
            out << r.source + u':' + r.text;
        return out;
    }

    Expected<std::optional<QString>> getOption(const QString& name) override
    {
        if (readFailure)
            return Unexpected(*readFailure);
        // An unknown option is a success holding no value, distinct from a failed read. Both this
        // and setOption() fold the name to lower case, so "Port" and "PORT" are one option. A test
        // that fills options directly must use lower-case keys.
        const auto found = options.constFind(name.toLower());
        return found == options.constEnd() ? std::optional<QString>() : std::optional<QString>(found.value());
    }
    Expected<void> setOption(const QString& name, const QString& value) override
    {
        options[name.toLower()] = value;
        return {};
    }

    Expected<std::optional<WorkstationRow>> Workstation(const QString& name) override
    {
        if (readFailure)
            return Unexpected(*readFailure);
        // Names match without regard to case, and the first match wins. addWorkstation() does not
        // look for duplicates, so a second row of the same name is stored but not found here.
        for (const WorkstationRow& r : workstations)
            if (r.wsName.compare(name, Qt::CaseInsensitive) == 0)
                return std::optional(r);
        return std::optional<WorkstationRow>();
    }
    Expected<void> addWorkstation(const WorkstationRow& row) override
    {
        if (addWorkstationFailure)
            return Unexpected(*addWorkstationFailure);
        workstations.push_back(row);
        return {};
    }
    Expected<std::optional<WorkstationGroupRow>> DefaultWorkstationGroup() override
    {
        if (readFailure)
            return Unexpected(*readFailure);
        // The default is only an id, which is looked up like any other. No default set, or a
        // default naming a group that does not exist, both give success without a row.
        return defaultGroup ? WorkstationGroup(*defaultGroup) : std::optional<WorkstationGroupRow>();
    }
    Expected<std::optional<WorkstationGroupRow>> WorkstationGroup(const QString& id) override
    {
        if (readFailure)
            return Unexpected(*readFailure);
        // Unlike workstation names, group ids must match exactly, including case.
        for (const WorkstationGroupRow& g : groups)
            if (g.wgID == id)
                return std::optional(g);
        return std::optional<WorkstationGroupRow>();
    }
    Expected<std::vector<WorkstationRow>> VirtualWorkstations() override
    {
        if (readFailure)
            return Unexpected(*readFailure);
        std::vector<WorkstationRow> out;
        std::copy_if(workstations.begin(), workstations.end(), std::back_inserter(out),
                     [](const WorkstationRow& r) { return r.wsVirtual; });
        return out;
    }

    // Returns a list, so an unknown id gives an empty one and ids that differ only in case all
    // appear.
    Expected<std::vector<EmployeeRow>> Employee(const QString& empID) override
    {
        if (readFailure)
            return Unexpected(*readFailure);
        std::vector<EmployeeRow> out;
        std::copy_if(employees.begin(), employees.end(), std::back_inserter(out),
                     [&empID](const EmployeeRow& e) { return e.empID.compare(empID, Qt::CaseInsensitive) == 0; });
        return out;
    }
    Expected<void> setEmployeePassword(const QString& empID, const QString& stored) override
    {
        // Every row with a matching id is changed, and an unknown id still succeeds without
        // changing anything. The value is kept exactly as given, with no hashing here.
        for (EmployeeRow& e : employees)
            if (e.empID.compare(empID, Qt::CaseInsensitive) == 0)
                e.Password = stored;
        return {};
    }
    Expected<std::vector<QString>> Employees() override
    {
        if (readFailure)
            return Unexpected(*readFailure);
        std::vector<QString> out;
        for (const EmployeeRow& e : employees)
            out.push_back(e.empID);
        return out;
    }
    // Looks the shift up by key alone: whether it is still open is not checked, so a closed shift
    // is returned too.
    Expected<std::optional<ShiftRow>> ActiveShift(std::int32_t sID) override
    {
        if (readFailure)
            return Unexpected(*readFailure);
        for (const ShiftRow& s : shifts)
            if (s.sID == sID)
                return std::optional(s);
        return std::optional<ShiftRow>();
    }
    Expected<std::int32_t> addShift(std::int16_t number, const QString& employee, const QDateTime& from) override
    {
        if (failAddShift)
            return Unexpected(writeFailure());
        ShiftRow row;
        // The key follows the last row, not the highest one: after keys 1 and 2 comes 3, and an
        // empty table starts at 1. A test that fills shifts by hand should keep them in rising
        // order, or a key could repeat.
        row.sID = shifts.empty() ? 1 : shifts.back().sID + 1;
        row.sNumber = number;
        row.sEmploy = employee;
        row.sFrom = from;
        shifts.push_back(row);
        return row.sID;
    }
    Expected<void> updateShift(const ShiftRow& row) override
    {
        // The switch is checked before the search, so an unknown key also gives the write failure
        // while it is on.
        if (failUpdateShift)
            return Unexpected(writeFailure());
        for (ShiftRow& s : shifts)
            if (s.sID == row.sID) {
                // The whole row is replaced, so the caller must pass a complete row and not just
                // the changed fields.
                s = row;
                return {};
            }
        // A missing row is a failure here, whereas the reads treat it as a success without a
        // value.
        return Unexpected(Failure{3021, QStringLiteral("Shifts"), QStringLiteral("No row of that key.")});
    }
    Expected<void> CloseAllOpenShifts() override
    {
        for (ShiftRow& s : shifts) {
            // A shift without an end time gets its own start time as the end, giving it zero
            // length. An end time that is already set is kept.
            if (!s.sTo)
                s.sTo = s.sFrom;
            s.sOpen = false;
        }
        return {};
    }
    Expected<void> AddNewServerSession(std::int32_t shiftId, const QString& employee) override
    {
        sessions.push_back({shiftId, employee, true});
        return {};
    }
    Expected<void> CloseServerSession() override
    {
        // Closes every session, not just the newest, so openSessions() is 0 afterwards.
        for (SessionRow& s : sessions)
            s.open = false;
        return {};
    }
    // All or none, as the database does it in one transaction.
    Expected<void> together(const std::function<Expected<void>()>& steps) override
    {
        // The copies are taken before the steps run and put back only if they report a failure. If
        // the steps add shift 3 and then fail, shift 3 is gone and the next addShift() hands out 3
        // again. The snapshot covers shifts and sessions only.
        const auto keptShifts = shifts;
        const auto keptSessions = sessions;
        const Expected<void> done = steps();
        if (!done) {
            shifts = keptShifts;
            sessions = keptSessions;
        }
        // The failure of the steps is passed on unchanged, so the caller sees what stopped them.
        return done;
    }
    Expected<void> toNewShift(std::int32_t shiftId) override
    {
        if (failToNewShift)
            return Unexpected(writeFailure());
        // Recorded only on success, so a refused call leaves no entry.
        billsMovedTo.push_back(shiftId);
        return {};
    }
    int openSessions() const
    {
        return static_cast<int>(std::count_if(sessions.begin(), sessions.end(), [](const SessionRow& s) { return s.open; }));
    }

    Expected<std::optional<StatusFieldRow>> getFieldSetting(const QString& id) override
    {
        if (readFailure)
            return Unexpected(*readFailure);
        // Field ids are used as given, without the case folding that options have.
        const auto found = fields.constFind(id);
        return found == fields.constEnd() ? std::optional<StatusFieldRow>() : std::optional<StatusFieldRow>(found.value());
    }
    Expected<void> setFieldWidth(const QString& id, double width) override
    {
        // Indexing creates the row when the id is new, so setting a width never fails for an
        // unknown field. Other members of an existing row stay as they were.
        fields[id].wsfWidth = width;
        return {};
    }

private:
    // The failure shared by the three bool switches, so a test tells them apart by which call it
    // made, not by the error.
    static Failure writeFailure() { return Failure{-2147467259, QStringLiteral("FakeHubStore"), QStringLiteral("disk full")}; }
};

} // namespace ov::test
