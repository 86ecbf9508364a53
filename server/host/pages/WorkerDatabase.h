#pragma once

#include "common/automation/Dispatch.h"
#include "server/datastore/ActiveShiftSource.h"
#include "server/datastore/Connection.h"
#include "server/datastore/OVdb.h"
#include "server/host/pages/LoopSteps.h"

#include <memory>
#include <vector>

namespace ov {

// The data objects as a page's worker has them, the page's alone. The data
// store (OVDatabase) is a gateway of the page's own on a connection opened
// for the page to the server's database file, and the connections
// GetConnection opens become the page's own. Each is a page's connection
// (Connection::confineToPage): it reads and writes on the worker, beside the
// loop, its writes going after the server's own and holding the write lock
// a short bound at most. When the page ends, however it ends, every one of
// them is closed: nothing the page did on them (a temporary table, view or
// trigger, a setting, a transaction, which is undone and logged) reaches a
// later page or the server, and no connection outlives its page to keep the
// database file open against a restore or a compaction.
class WorkerDatabase {
public:
    explicit WorkerDatabase(std::shared_ptr<LoopSteps> steps);

    // For the page about to run: `published` is the loop's own object, reached in steps only.
    void setPublished(DispatchPtr published) { published_ = std::move(published); }
    // The data store for one page; null when the server has none.
    DispatchPtr dataStore();
    // A connection opened for the page, made the page's own.
    DispatchPtr adopt(const ConnectionPtr& connection);
    // Closes every connection the page had; `page` names it in the log when
    // it left a transaction open. Before setPublished(nullptr).
    void endPage(const QString& page);
    // A line in the server's event log, written on the loop; nothing when the
    // server has no data store or no longer takes steps.
    void writeLog(const QString& text);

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
    bool connectionCurrent(const QString& file) const;
    void close(const ConnectionPtr& connection, const QString& page);

    std::shared_ptr<LoopSteps> steps_;
    DispatchPtr published_;
    ConnectionPtr connection_;
    std::vector<ConnectionPtr> adopted_;
    LoopShift shift_{*this};
};

} // namespace ov
