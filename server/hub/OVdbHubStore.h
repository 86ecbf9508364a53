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

    bool WriteLog(const QString& source, const QString& text, std::int32_t activeShift) override;
    void beginRound() override;
    bool endRound() override;
    std::optional<QString> getOption(const QString& name) override;
    bool setOption(const QString& name, const QString& value) override;
    std::optional<WorkstationRow> Workstation(const QString& name) override;
    bool addWorkstation(const WorkstationRow& row) override;
    std::optional<WorkstationGroupRow> DefaultWorkstationGroup() override;
    std::optional<WorkstationGroupRow> WorkstationGroup(const QString& id) override;
    std::vector<WorkstationRow> VirtualWorkstations() override;
    std::vector<EmployeeRow> Employee(const QString& empID) override;
    std::vector<QString> Employees() override;
    bool setEmployeePassword(const QString& empID, const QString& stored) override;
    std::optional<ShiftRow> ActiveShift(std::int32_t sID) override;
    std::optional<std::int32_t> addShift(std::int16_t number, const QString& employee, const QDateTime& from) override;
    bool updateShift(const ShiftRow& row) override;
    bool CloseAllOpenShifts() override;
    bool AddNewServerSession(std::int32_t shiftId, const QString& employee) override;
    bool CloseServerSession() override;
    bool takeUpShift(const ShiftRow& row, const QString& employee) override;
    bool toNewShift(std::int32_t shiftId) override;
    std::optional<StatusFieldRow> getFieldSetting(const QString& id) override;
    bool setFieldWidth(const QString& id, double width) override;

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
