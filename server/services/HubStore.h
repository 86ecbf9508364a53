#pragma once

#include "common/automation/Expected.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ov {

struct WorkstationRow {
    QString wsName;
    QString wsWinVersion;
    bool wsVirtual = false;
    std::optional<QString> wsGroup;
    QString wsAdProfile;
    QString wsDefaultLanguage;
};

struct WorkstationGroupRow {
    QString wgID;
    std::int16_t wgSecure = 0;
    QString wgSecurityPassword;
    QString wgAdProfile;
    QString wgDefaultLanguage;
    std::int16_t wgEnableMultiLanguage = 0;
};

struct EmployeeRow {
    QString empID;
    std::optional<QString> Password; // Null when none is stored
};

struct ShiftRow {
    std::int32_t sID = 0;
    std::int16_t sNumber = 0;
    QString sEmploy;
    QDateTime sFrom;
    std::optional<QDateTime> sTo;
    bool sOpen = true;
};

struct StatusFieldRow {
    std::optional<std::int16_t> wsfDisplayed;
    std::optional<std::int32_t> wsfPosition;
    std::optional<double> wsfWidth;
};

// The statements the hub and its workstations run. A read gives its row or
// rows (none is a value: nullopt or an empty list) or the failure that kept it
// from reading; a write is done or gives its failure, and then changes nothing.
class HubStore {
public:
    virtual ~HubStore() = default;

    // Event log row stamped with the open shift's id.
    virtual Expected<void> WriteLog(const QString& source, const QString& text, std::int32_t activeShift) = 0;

    virtual Expected<std::optional<QString>> getOption(const QString& name) = 0;
    virtual Expected<void> setOption(const QString& name, const QString& value) = 0;

    virtual Expected<std::optional<WorkstationRow>> Workstation(const QString& name) = 0;
    virtual Expected<void> addWorkstation(const WorkstationRow& row) = 0;
    virtual Expected<std::optional<WorkstationGroupRow>> DefaultWorkstationGroup() = 0;
    virtual Expected<std::optional<WorkstationGroupRow>> WorkstationGroup(const QString& id) = 0;
    virtual Expected<std::vector<WorkstationRow>> VirtualWorkstations() = 0;

    virtual Expected<std::vector<EmployeeRow>> Employee(const QString& empID) = 0;
    virtual Expected<std::vector<QString>> Employees() = 0;
    // Replaces the stored password of an employee (with its hashed form); no
    // such employee is a failure.
    virtual Expected<void> setEmployeePassword(const QString& empID, const QString& stored) = 0;
    virtual Expected<std::optional<ShiftRow>> ActiveShift(std::int32_t sID) = 0;
    // The new row's sID.
    virtual Expected<std::int32_t> addShift(std::int16_t number, const QString& employee, const QDateTime& from) = 0;
    // No row of that sID is a failure.
    virtual Expected<void> updateShift(const ShiftRow& row) = 0;
    virtual Expected<void> CloseAllOpenShifts() = 0;
    virtual Expected<void> AddNewServerSession(std::int32_t shiftId, const QString& employee) = 0;
    virtual Expected<void> CloseServerSession() = 0;
    virtual Expected<void> toNewShift(std::int32_t shiftId) = 0;
    // Runs the steps as one change: what they wrote is kept when they succeed
    // and undone when they fail, with their failure as the answer. A change
    // that cannot begin runs no step and answers why.
    virtual Expected<void> together(const std::function<Expected<void>()>& steps) = 0;

    virtual Expected<std::optional<StatusFieldRow>> getFieldSetting(const QString& id) = 0;
    // No setting of that id is a failure.
    virtual Expected<void> setFieldWidth(const QString& id, double width) = 0;
};

} // namespace ov
