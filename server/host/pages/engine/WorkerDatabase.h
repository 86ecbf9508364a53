#pragma once

#include "common/automation/Dispatch.h"
#include "server/datastore/ActiveShiftSource.h"
#include "server/datastore/Connection.h"
#include "server/datastore/OVdb.h"
#include "server/host/pages/channel/LoopSteps.h"
#include "server/host/pages/engine/KeptConnections.h"
#include "server/host/pages/workers/PageFailureLog.h"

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
// later page or the server.
//
// A worker that answers a hold's ask (keepBetweenPages) keeps its
// connections for its next pages instead: the data store's, and its
// GetConnections' for a few files (KeptConnections), each reset
// (PageConnectionReset) so that again nothing of the page reaches the next;
// one that cannot be reset is closed. A GetConnection takes the one kept for
// its file only after the path rules allowed the file again, and only while
// the path still names the file it opened with the settings it opened with.
// Every kept one is let go when a hold of the file asks (WriteTurn): the idle
// worker's wait sees mustLetGo() and calls letGo(), a page that takes one or
// ends lets them go, and a page that ends while a compaction or a restore
// copies the file keeps none. So no kept connection holds the file open
// against a restore or a compaction.
class WorkerDatabase {
public:
    explicit WorkerDatabase(std::shared_ptr<LoopSteps> steps);
    ~WorkerDatabase();
    WorkerDatabase(const WorkerDatabase&) = delete;
    WorkerDatabase& operator=(const WorkerDatabase&) = delete;

    // From now on the connections are kept between pages; their owner's idle
    // wait must then watch the asks to let them go.
    void keepBetweenPages() { keepsBetweenPages_ = true; }
    // A connection is kept and a hold asked for it since.
    bool mustLetGo() const;
    // Closes every connection kept.
    void letGo();

    // For the page about to run: the server's PageHost (the loop's own, or
    // its proxy in a worker process), reached in steps only.
    void setHost(DispatchPtr host) { host_ = std::move(host); }
    // The data store for one page; null when the server has none.
    DispatchPtr dataStore();
    // Whether the server's database file is known here: OVDatabase then
    // needs no call to the server.
    bool knowsDatabaseFile() const { return !knownFile_.isEmpty(); }
    // A connection opened for the page, made the page's own.
    DispatchPtr adopt(const ConnectionPtr& connection);
    // GetConnection(file) of the page: a connection of its own to `file`, or
    // why the data objects may not open it, in the words of Connection.Open
    // (the server's file while a compaction or restore copies it too),
    // without a call to the server.
    DispatchResult openConnection(const QString& file);
    // Closes the page's connections until it next uses them (a maintenance
    // call of the page's own replaces the file they have open).
    void closeUntilUsed();
    // Closes every connection the page had, or keeps it reset;
    // `page` names it in the log when it left a transaction open, which is
    // undone. Before setHost(nullptr).
    void endPage(const QString& page);
    // A line in the server's event log, written on the loop; nothing when the
    // server has no data store or no longer takes steps.
    void writeLog(const QString& text);
    // A page's failure, handed to the server's bound on the event log.
    void reportFailure(const QString& page, PageFailureLog::Reason reason, const QString& where, const QString& text);

private:
    class LoopShift : public ActiveShiftSource {
    public:
        explicit LoopShift(WorkerDatabase& owner) : owner_(owner) {}
        std::int32_t ActiveShift() const override;

    private:
        WorkerDatabase& owner_;
    };

    // A member of the host, read in a step.
    Variant fromHost(const QString& member, Arguments args = {}) const;
    QString databaseFile();
    bool connectionCurrent(const QString& file) const;
    void close(const ConnectionPtr& connection, const QString& page);
    void logUndone(const QString& page, const QString& file);
    // Whether a connection of the page, opened on `file` with `settings`,
    // is reset for the next page (else it is to be closed).
    bool resetForNextPage(Connection& connection, const QString& file, const QString& settings, const QString& page);
    bool keepsAny() const { return storeKept_ || !keptOwn_.empty(); }
    // Before a kept connection is taken into a page's use: all of them go
    // when a hold asked since they were kept, or a copy is under way.
    void letGoIfAsked();
    // Says on the board whether anything is kept unused.
    void markWhatIsKept();

    std::shared_ptr<LoopSteps> steps_;
    DispatchPtr host_;
    QString knownFile_;
    ConnectionPtr connection_;
    // The data store connection's settings as it was opened (PageConnectionReset).
    QString settings_;
    bool keepsBetweenPages_ = false;
    // Set while the data store's connection is kept unused between pages.
    bool storeKept_ = false;
    // GetConnection's connections kept unused, by file.
    KeptConnections keptOwn_;
    // The asks to let go (WriteTurn) when what is kept was kept.
    std::int32_t asksWhenKept_ = 0;
    // Whether the board says this worker keeps a connection.
    bool marked_ = false;
    // GetConnection's connections in the page's use.
    struct Own {
        QString file;
        ConnectionPtr connection;
        QString settings;
    };
    std::vector<Own> own_;
    std::vector<ConnectionPtr> adopted_;
    LoopShift shift_{*this};
};

} // namespace ov
