#pragma once

#include "common/automation/Dispatch.h"
#include "server/datastore/ActiveShiftSource.h"
#include "server/datastore/Connection.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/StatementStop.h"
#include "server/host/pages/LoopSteps.h"

#include <memory>

namespace ov {

// The data objects as a page's worker has them. The data store (OVDatabase)
// is a gateway of the page's own on a connection the worker keeps to the
// server's database file, and the connections GetConnection opens become the
// page's own: their reads run on the worker, beside the loop, and each statement
// that changes data runs as one step on the loop (the connection's write
// gate), so that the server's money writes never wait for a page's lock. A
// statement that a page's limit stops, on the worker or in its step, is
// undone whole by the engine.
class WorkerDatabase {
public:
    WorkerDatabase(std::shared_ptr<LoopSteps> steps, StatementStop::Flag& stop);

    // For the page about to run: `published` is the loop's own object, reached in steps only.
    void setPublished(DispatchPtr published) { published_ = std::move(published); }
    // The data store for one page; null when the server has none.
    DispatchPtr dataStore();
    // A connection opened for the page, made the page's own: its writes go
    // through the loop from now on.
    DispatchPtr adopt(const ConnectionPtr& connection);

private:
    class LoopShift : public ActiveShiftSource {
    public:
        explicit LoopShift(WorkerDatabase& owner) : owner_(owner) {}
        std::int32_t ActiveShift() const override;

    private:
        WorkerDatabase& owner_;
    };

    // The loop's data store, read in a step.
    OVdbPtr loopDataStore() const;
    QString databaseFile() const;
    Connection::WriteGate writeGate() const;
    bool connectionCurrent(const QString& file) const;

    std::shared_ptr<LoopSteps> steps_;
    StatementStop::Flag& stop_;
    DispatchPtr published_;
    ConnectionPtr connection_;
    LoopShift shift_{*this};
};

} // namespace ov
