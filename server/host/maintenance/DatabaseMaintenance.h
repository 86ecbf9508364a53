#pragma once

#include "common/automation/Dispatch.h"
#include "server/datastore/DatabaseCopy.h"

#include <QString>
#include <QStringList>

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace ov {

class Clock;
class Connection;
class LaterAnswer;
class MaintenanceCopy;
class OVdb;

// Compaction, backup and restore of the server's database file while the
// server runs. Each closes the one connection that every holder shares and
// opens the same connection again, so its holders go on with the new file.
// The live file is never removed or overwritten in place: a new file is made
// beside it, checked, and moved over it in one step, all while the live file
// is held against every other connection (DatabaseHold), so that no change
// of a page or another program commits to it once its copy is begun.
// A compaction and a restore make their copy off the loop (MaintenanceCopy)
// and are answered once it is in place (a later answer): meanwhile the loop
// serves the stations, and every statement of its closed connection is
// refused at once, so a money write is kept in the journal at once and
// written into the new file as soon as it is open. One runs at a time: a
// second call meanwhile, a backup too, is refused.
// The answer is text 6025, or 6026 with the cause; only a connection that
// cannot be opened again is an error of the call. A restore waits until no
// workstation holds a bill in memory and no money write waits in the journal:
// the restored file may not hold that bill, and its later minutes, payments
// and close, or the waiting write, would have no row. The bills a restored
// file holds as running (a backup made while stations billed) are settled at
// once, as a start settles what the last run left: no station runs them.
class DatabaseMaintenance {
public:
    static constexpr std::int16_t SucceededMessage = 6025;
    static constexpr std::int16_t FailedMessage = 6026;
    static constexpr const char* RepairFileName = "ov2004Rep.mdb";
    static constexpr const char* RestoreFileName = "ov2004Restore.mdb";

    // The bills the workstations hold in memory, each named for the operator.
    using BillsInMemory = std::function<QStringList()>;
    // The money writes that wait to be stored (kept in the journal), one line each.
    using WritesWaiting = std::function<QStringList()>;
    // Runs once a restored file is open: settles the bills it holds as
    // running, as a start settles those the last run left.
    using SettleRestored = std::function<void()>;

    // Runs once the connection is open again after a compaction or a
    // restore: the money writes kept meanwhile are written.
    using WritesResume = std::function<void()>;

    // `htmlRoot` is the folder the web host serves: no backup goes there.
    DatabaseMaintenance(OVdb& database, const Clock& clock, QString htmlRoot, BillsInMemory billsInMemory = {});
    ~DatabaseMaintenance();
    DatabaseMaintenance(const DatabaseMaintenance&) = delete;
    DatabaseMaintenance& operator=(const DatabaseMaintenance&) = delete;

    DispatchResult CompactRepairDatabase();
    DispatchResult BackupDatabase(const QString& BackupLocation);
    DispatchResult RestoreDatabase(const QString& RestoreDB);

    // "ov2004_" + year + month + day + ".mdb", the numbers without leading zeros.
    static QString backupName(const QDate& day);

    void setWritesWaiting(WritesWaiting waiting) { writesWaiting_ = std::move(waiting); }
    void setSettleRestored(SettleRestored settle) { settleRestored_ = std::move(settle); }
    void setWritesResume(WritesResume resume) { writesResume_ = std::move(resume); }
    // Told before a compaction's copy closes the connection (true), and once
    // the copy has ended, before the money kept meanwhile is written (false).
    using CompactionCopy = std::function<void(bool copying)>;
    void setCompactionCopy(CompactionCopy told) { compactionCopy_ = std::move(told); }
    // Where what the maintenance did by itself is said (the event log).
    using Say = std::function<void(const QString&)>;
    void setSay(Say say) { say_ = std::move(say); }

    // Whether a compaction or a restore makes its copy now.
    bool copying() const { return copy_ != nullptr; }
    // At the stop: a copy under way is abandoned (removed; the live file as
    // it was), the connection opened again and the call answered.
    // How it ended, as the event log says it; empty when no copy was under way.
    QString abandon();

    // For tests: runs on the copying thread while the live file is held and
    // its copy is made, before the copy replaces it; told when it is abandoned.
    using WhileHeld = std::function<void(const std::atomic<bool>& abandoned)>;
    void setWhileHeld(WhileHeld hook) { hook_ = std::move(hook); }
    void setWhileHeld(std::function<void()> hook)
    {
        hook_ = [hook = std::move(hook)](const std::atomic<bool>&) { hook(); };
    }

private:
    using Step = DatabaseCopy::Step;

    Step backup(const QString& location);
    // A compaction's copy that a killed process or a power cut left behind.
    void removeLeftoverCopy(const QString& copy);
    // Closes the connection and has a MaintenanceCopy make `copy` (from
    // `source` for a restore) and move it over the live file; answered later.
    DispatchResult begin(const QString& copy, const QString& source);
    void finish(std::uint64_t run, const Step& outcome);
    // How it ended, as said.
    QString settle(const DispatchResult& answered);
    // The answer once the connection is open again, after a restore the bills
    // it left running settled.
    DispatchResult answerCopy(const Step& outcome);
    Step reopen();
    Step seedBills();
    Step SetAutoIncrementSeed(const QString& table, const QString& column, std::int32_t seed);
    Expected<QString, QString> backupTarget(const QString& location) const;
    // The text of the outcome, once the connection is open again.
    DispatchResult answer(const Step& outcome);
    static DispatchResult refused(const QString& why);
    static QString failedText(const QString& why);

    QString databaseFile() const;
    QString besideDatabase(const char* name) const;
    QString fromProgramFolder(const QString& path) const;

    OVdb& database_;
    Connection& connection_;
    const Clock& clock_;
    QString htmlRoot_;
    BillsInMemory billsInMemory_;
    WritesWaiting writesWaiting_;
    SettleRestored settleRestored_;
    WritesResume writesResume_;
    CompactionCopy compactionCopy_;
    Say say_;
    WhileHeld hook_;
    // Where the copy's outcome is posted: the loop's thread.
    QObject loop_;
    std::unique_ptr<MaintenanceCopy> copy_;
    std::shared_ptr<LaterAnswer> later_;
    bool restoring_ = false;
    // Numbers the copies, so that an outcome posted before an abandon is not taken for a later copy's.
    std::uint64_t runs_ = 0;
};

} // namespace ov
