#pragma once

#include "common/automation/Dispatch.h"
#include "server/datastore/DatabaseCopy.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace ov {

class Clock;
class Connection;
class DatabaseHold;
class OVdb;

// Compaction, backup and restore of the server's database file while the
// server runs. Each closes the one connection that every holder shares and
// opens the same connection again, so its holders go on with the new file.
// The live file is never removed or overwritten in place: a new file is made
// beside it, checked, and moved over it in one step, all while the live file
// is held against every other connection (DatabaseHold), so that no change
// of a page or another program commits to it once its copy is begun.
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

    // `htmlRoot` is the folder the web host serves: no backup goes there.
    DatabaseMaintenance(OVdb& database, const Clock& clock, QString htmlRoot, BillsInMemory billsInMemory = {});

    DispatchResult CompactRepairDatabase();
    DispatchResult BackupDatabase(const QString& BackupLocation);
    DispatchResult RestoreDatabase(const QString& RestoreDB);

    // "ov2004_" + year + month + day + ".mdb", the numbers without leading zeros.
    static QString backupName(const QDate& day);

    void setWritesWaiting(WritesWaiting waiting) { writesWaiting_ = std::move(waiting); }
    void setSettleRestored(SettleRestored settle) { settleRestored_ = std::move(settle); }

    // For tests: runs while the live file is held and its copy is made, before
    // the copy replaces it.
    void setWhileHeld(std::function<void()> hook) { hook_ = std::move(hook); }

private:
    using Step = DatabaseCopy::Step;

    Step compact();
    Step backup(const QString& location);
    Step restore(const QString& source);
    void closeConnection();
    Step reopen();
    // Holds the live file, has `makeCopy` name the checked copy's file, and
    // moves that over the live file.
    Step replaceHeld(const std::function<Expected<QString, QString>(DatabaseHold&)>& makeCopy);
    // Checks `copy` and moves it over the held file; removes it when it fails.
    Step install(DatabaseHold& hold, const QString& copy);
    Step seedBills();
    Step SetAutoIncrementSeed(const QString& table, const QString& column, std::int32_t seed);
    Expected<QString, QString> backupTarget(const QString& location) const;
    // The text of the outcome, once the connection is open again.
    DispatchResult answer(const Step& outcome);
    static DispatchResult refused(const QString& why);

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
    std::function<void()> hook_;
};

} // namespace ov
