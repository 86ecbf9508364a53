#pragma once

#include "server/datastore/ActiveShiftSource.h"
#include "server/services/HubStore.h"
#include "server/sessions/StoreRound.h"

#include <memory>
#include <vector>

namespace ov {

class OVdb;
struct ServerContext;

// The hub's statements run through the server's database gateway. The event
// log takes the open shift's id from the shared context.
//
// As a round, it gathers the event log rows of one slice of the workstation
// connections' work and writes them at the round's end in one transaction:
// a thousand connects in a burst cost a few commits, not a thousand, and a row
// is durable at most one slice later. Nothing else waits for the round.
class OVdbHubStore : public HubStore, public ActiveShiftSource, public StoreRound {
public:
    OVdbHubStore(std::shared_ptr<OVdb> db, const ServerContext& context);
    ~OVdbHubStore() override;

    std::int32_t ActiveShift() const override;

    Expected<void> WriteLog(const QString& source, const QString& text, std::int32_t activeShift) override;
    void beginRound() override;
    bool endRound() override;
    Expected<std::optional<QString>> getOption(const QString& name) override;
    Expected<void> setOption(const QString& name, const QString& value) override;
    Expected<std::optional<WorkstationRow>> Workstation(const QString& name) override;
    Expected<void> addWorkstation(const WorkstationRow& row) override;
    Expected<std::optional<WorkstationGroupRow>> DefaultWorkstationGroup() override;
    Expected<std::optional<WorkstationGroupRow>> WorkstationGroup(const QString& id) override;
    Expected<std::vector<WorkstationRow>> VirtualWorkstations() override;
    Expected<std::vector<EmployeeRow>> Employee(const QString& empID) override;
    Expected<std::vector<QString>> Employees() override;
    Expected<void> setEmployeePassword(const QString& empID, const QString& stored) override;
    Expected<std::optional<ShiftRow>> ActiveShift(std::int32_t sID) override;
    Expected<std::int32_t> addShift(std::int16_t number, const QString& employee, const QDateTime& from) override;
    Expected<void> updateShift(const ShiftRow& row) override;
    Expected<void> CloseAllOpenShifts() override;
    Expected<void> AddNewServerSession(std::int32_t shiftId, const QString& employee) override;
    Expected<void> CloseServerSession() override;
    Expected<void> toNewShift(std::int32_t shiftId) override;
    Expected<void> together(const std::function<Expected<void>()>& steps) override;
    Expected<std::optional<StatusFieldRow>> getFieldSetting(const QString& id) override;
    Expected<void> setFieldWidth(const QString& id, double width) override;

private:
    struct LogRow {
        QString source;
        QString text;
        std::int32_t shift;
    };

    std::shared_ptr<OVdb> db_;
    const ServerContext& context_;
    bool gatheringLog_ = false;
    std::vector<LogRow> gatheredLog_;
};

} // namespace ov
