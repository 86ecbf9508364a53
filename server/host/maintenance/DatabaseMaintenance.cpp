#include "server/host/maintenance/DatabaseMaintenance.h"

#include "common/automation/Clock.h"
#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "server/datastore/AutoIncrementCounters.h"
#include "server/datastore/DatabaseHold.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/TableColumns.h"
#include "server/datastore/Transaction.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using Step = DatabaseCopy::Step;

const QString BackupSuffix = u".mdb"_s;
// More backups within one second than anyone takes by hand.
constexpr int MaxBackupsPerSecond = 999;

Unexpected<QString> failure(const QString& description)
{
    return Unexpected<QString>(description);
}

// A folder as its real path, so that links and ".." cannot hide where it is.
QString realFolder(const QString& folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

bool inside(const QString& path, const QString& root)
{
    return !root.isEmpty() && (path == root || path.startsWith(root + u'/'));
}

} // namespace

DatabaseMaintenance::DatabaseMaintenance(OVdb& database, const Clock& clock, QString htmlRoot,
                                         BillsInMemory billsInMemory)
    : database_(database), connection_(*database.cnn), clock_(clock), htmlRoot_(std::move(htmlRoot)),
      billsInMemory_(std::move(billsInMemory))
{
}

QString DatabaseMaintenance::backupName(const QDate& day)
{
    return u"ov2004_%1%2%3"_s.arg(day.year()).arg(day.month()).arg(day.day()) + BackupSuffix;
}

DispatchResult DatabaseMaintenance::CompactRepairDatabase()
{
    if (const std::optional<QString> away = connection_.fileLeftItsPath())
        return refused(*away);
    return answer(compact());
}

DispatchResult DatabaseMaintenance::BackupDatabase(const QString& BackupLocation)
{
    if (const std::optional<QString> away = connection_.fileLeftItsPath())
        return refused(*away);
    return answer(backup(BackupLocation));
}

DispatchResult DatabaseMaintenance::RestoreDatabase(const QString& RestoreDB)
{
    if (const std::optional<QString> away = connection_.fileLeftItsPath())
        return refused(*away);
    const Step restored = restore(RestoreDB);
    DispatchResult answered = answer(restored);
    if (restored && connection_.isOpen() && settleRestored_)
        settleRestored_();
    return answered;
}

Step DatabaseMaintenance::compact()
{
    const QString target = besideDatabase(RepairFileName);
    closeConnection();
    Step replaced = replaceHeld([&target](DatabaseHold& hold) -> Expected<QString, QString> {
        if (Step compacted = hold.compactInto(target); !compacted)
            return Unexpected<QString>(compacted.error());
        return target;
    });
    if (!replaced)
        return replaced;
    if (auto opened = reopen(); !opened)
        return opened;
    return seedBills();
}

Step DatabaseMaintenance::backup(const QString& location)
{
    const auto target = backupTarget(location);
    if (!target)
        return failure(target.error());
    closeConnection();
    return DatabaseCopy::copyInto(databaseFile(), *target);
}

Step DatabaseMaintenance::restore(const QString& source)
{
    if (const QStringList held = billsInMemory_ ? billsInMemory_() : QStringList(); !held.isEmpty())
        return failure(u"The database cannot be restored while workstations bill: %1."_s.arg(held.join(u", "_s)));
    if (const QStringList waiting = writesWaiting_ ? writesWaiting_() : QStringList(); !waiting.isEmpty())
        return failure(u"The database cannot be restored while money writes wait to be stored: %1. They are written "
                       "as soon as the database takes writes again; restore after that."_s.arg(waiting.join(u"; "_s)));
    const QString copy = besideDatabase(RestoreFileName);
    closeConnection();
    // A copy left by a restore that the process did not live to finish.
    DatabaseCopy::discard(copy);
    // The source is copied before the live file is held: it may be that file.
    if (auto copied = DatabaseCopy::copyInto(fromProgramFolder(source), copy); !copied)
        return copied;
    return replaceHeld([&copy](DatabaseHold&) -> Expected<QString, QString> { return copy; });
}

void DatabaseMaintenance::closeConnection()
{
    connection_.close();
}

Step DatabaseMaintenance::reopen()
{
    if (connection_.isOpen() || connection_.open())
        return {};
    return failure(connection_.lastError().description);
}

// From the hold until the copy has replaced the file nothing commits to it,
// so no change answered as done is left behind in the replaced file.
Step DatabaseMaintenance::replaceHeld(const std::function<Expected<QString, QString>(DatabaseHold&)>& makeCopy)
{
    auto hold = DatabaseHold::take(databaseFile());
    if (!hold)
        return failure(hold.error());
    const Expected<QString, QString> copy = makeCopy(**hold);
    if (!copy)
        return failure(copy.error());
    if (hook_)
        hook_();
    Step installed = install(**hold, *copy);
    if (installed)
        DatabaseHold::keepRetired(std::move(hold.value()));
    return installed;
}

Step DatabaseMaintenance::install(DatabaseHold& hold, const QString& copy)
{
    Step checked = DatabaseCopy::checkIntegrity(copy);
    if (checked)
        checked = DatabaseCopy::checkSchema(copy);
    if (checked)
        checked = hold.replaceBy(copy);
    if (!checked)
        DatabaseCopy::discard(copy);
    return checked;
}

// Bill ids go on from the highest ever handed out, so that an id already
// sent to the central server is never given to another bill.
Step DatabaseMaintenance::seedBills()
{
    const QString table(Billing::table);
    const auto issued = AutoIncrementCounters::lastIssued(database_.cnn, table);
    if (!issued)
        return failure(issued.error());
    const std::int32_t nextIssued = toLong(*issued).value_or(0) + 1;
    return SetAutoIncrementSeed(table, QString(Billing::bID), std::max(database_.MaxBillID() + 1, nextIssued));
}

Step DatabaseMaintenance::SetAutoIncrementSeed(const QString& table, const QString& column, std::int32_t seed)
{
    const auto isCounter = AutoIncrementCounters::isCounter(database_.cnn, table, column);
    if (!isCounter)
        return failure(isCounter.error());
    if (!*isCounter)
        return failure(u"The column '%1' is not the counter of table '%2'."_s.arg(column, table));
    Transaction transaction(connection_);
    Step done = AutoIncrementCounters::forget(database_.cnn, table);
    if (done)
        done = AutoIncrementCounters::setLastIssued(database_.cnn, table, seed - 1);
    if (done && !transaction.commit())
        done = failure(connection_.lastError().description);
    return done;
}

Expected<QString, QString> DatabaseMaintenance::backupTarget(const QString& location) const
{
    const QString asked = location.isEmpty() ? location : fromProgramFolder(location);
    const QString folder = asked.isEmpty() ? QString() : realFolder(asked);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return failure(u"Could not find the folder '%1'."_s.arg(asked));
    if (inside(folder, realFolder(htmlRoot_)))
        return failure(u"A backup cannot be kept in the web folder '%1'."_s.arg(location));
    const QDateTime now = clock_.now();
    const QString name = QDir(folder).filePath(backupName(now.date()));
    if (!QFileInfo::exists(name))
        return name;
    // Never over an earlier backup: the time of day tells two of one name
    // apart, and a number two of one second.
    QString timed = name;
    timed.insert(timed.size() - BackupSuffix.size(), u'_' + now.toString(u"HHmmss"_s));
    for (int n = 2; QFileInfo::exists(timed) && n <= MaxBackupsPerSecond; ++n) {
        timed = name;
        timed.insert(timed.size() - BackupSuffix.size(), u'_' + now.toString(u"HHmmss"_s) + u'_' + QString::number(n));
    }
    if (QFileInfo::exists(timed))
        return failure(u"The file '%1' already exists."_s.arg(timed));
    return timed;
}

// A relative path names a place in the program folder, the database file's
// folder, whatever folder the server was started from.
QString DatabaseMaintenance::fromProgramFolder(const QString& path) const
{
    return QFileInfo(databaseFile()).dir().absoluteFilePath(path);
}

// The file at the path is not the server's: nothing is closed, copied or
// opened, and the call fails as for a connection that cannot be opened again.
DispatchResult DatabaseMaintenance::refused(const QString& why)
{
    return DispatchResult::failure(Failure{StoreErrors::NotADatabase, u"OVConnection"_s, why});
}

DispatchResult DatabaseMaintenance::answer(const Step& outcome)
{
    const Step opened = reopen();
    if (!opened)
        return DispatchResult::failure(connection_.lastError());
    if (outcome)
        return Variant(ChangeLang::GetText(SucceededMessage, u"The database was successfully repaired."_s));
    return Variant(ChangeLang::GetText(FailedMessage, u"The operation failed!"_s) + u'\r' + outcome.error());
}

QString DatabaseMaintenance::databaseFile() const
{
    return connection_.connectionString();
}

QString DatabaseMaintenance::besideDatabase(const char* name) const
{
    return QFileInfo(databaseFile()).dir().filePath(QString::fromLatin1(name));
}

} // namespace ov
