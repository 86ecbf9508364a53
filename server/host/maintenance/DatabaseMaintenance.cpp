#include "server/host/maintenance/DatabaseMaintenance.h"

#include "common/automation/Clock.h"
#include "common/automation/Conversions.h"
#include "common/automation/LaterAnswer.h"
#include "common/settings/ChangeLang.h"
#include "server/datastore/AutoIncrementCounters.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/TableColumns.h"
#include "server/datastore/Transaction.h"
#include "server/host/maintenance/MaintenanceCopy.h"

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

// What the loop's statements are refused with while the copy is made.
const QString WhileCopied = u"The database file is being compacted or restored: the server's connection takes no "
                            "statement until the new file is in place."_s;
const QString OneAtATime = u"A compaction or restore of the database is under way: only one runs at a time. Ask "
                           "again once it has answered."_s;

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

// A copy still under way (the process ends without its orderly stop): its
// thread ends before anything it posts could run, and the call is answered
// with what became of the file; the connection may be gone already.
DatabaseMaintenance::~DatabaseMaintenance()
{
    if (!copy_)
        return;
    copy_->abandon();
    const bool placed = copy_->outcome() && *copy_->outcome();
    copy_.reset();
    later_->settle(placed ? Variant(ChangeLang::GetText(SucceededMessage, u"The database was successfully repaired."_s))
                          : Variant(failedText(u"The server stopped before the copy was in place: the database file "
                                               "is as it was."_s)));
}

DispatchResult DatabaseMaintenance::CompactRepairDatabase()
{
    if (copy_)
        return Variant(failedText(OneAtATime));
    if (const std::optional<QString> away = connection_.fileLeftItsPath())
        return refused(*away);
    const QString copy = besideDatabase(RepairFileName);
    removeLeftoverCopy(copy);
    return begin(copy, QString());
}

// The server makes that file for each compaction and moves it over the live
// file only once it is whole and checked: one found before a compaction is
// what a killed process left, never the database, and would stop every
// compaction after it.
void DatabaseMaintenance::removeLeftoverCopy(const QString& copy)
{
    if (!QFileInfo::exists(copy))
        return;
    DatabaseCopy::discard(copy);
    if (say_)
        say_(u"The copy %1 that an earlier compaction left unfinished was removed; the database file is as it was."_s
                 .arg(copy));
}

DispatchResult DatabaseMaintenance::BackupDatabase(const QString& BackupLocation)
{
    if (copy_)
        return Variant(failedText(OneAtATime));
    if (const std::optional<QString> away = connection_.fileLeftItsPath())
        return refused(*away);
    return answer(backup(BackupLocation));
}

DispatchResult DatabaseMaintenance::RestoreDatabase(const QString& RestoreDB)
{
    if (copy_)
        return Variant(failedText(OneAtATime));
    if (const std::optional<QString> away = connection_.fileLeftItsPath())
        return refused(*away);
    if (const QStringList held = billsInMemory_ ? billsInMemory_() : QStringList(); !held.isEmpty())
        return answer(failure(u"The database cannot be restored while workstations bill: %1."_s.arg(held.join(u", "_s))));
    if (const QStringList waiting = writesWaiting_ ? writesWaiting_() : QStringList(); !waiting.isEmpty())
        return answer(failure(u"The database cannot be restored while money writes wait to be stored: %1. They are "
                              "written as soon as the database takes writes again; restore after that."_s
                                  .arg(waiting.join(u"; "_s))));
    return begin(besideDatabase(RestoreFileName), fromProgramFolder(RestoreDB));
}

DispatchResult DatabaseMaintenance::begin(const QString& copy, const QString& source)
{
    restoring_ = !source.isEmpty();
    if (!restoring_ && compactionCopy_)
        compactionCopy_(true);
    connection_.closeFor(WhileCopied);
    later_ = std::make_shared<LaterAnswer>();
    const std::uint64_t run = ++runs_;
    copy_ = std::make_unique<MaintenanceCopy>(MaintenanceCopy::Job{databaseFile(), copy, source, hook_}, &loop_,
                                              [this, run](const Step& outcome) { finish(run, outcome); });
    return DispatchResult::later(later_);
}

void DatabaseMaintenance::finish(std::uint64_t run, const Step& outcome)
{
    if (run != runs_ || !copy_)
        return;
    copy_.reset();
    settle(answerCopy(outcome));
}

QString DatabaseMaintenance::abandon()
{
    if (!copy_)
        return {};
    copy_->abandon();
    const Step outcome = copy_->outcome().value_or(Step(failure(u"The copy was abandoned."_s)));
    ++runs_;
    copy_.reset();
    return settle(answerCopy(outcome));
}

// Said in the event log as well: a caller may have stopped waiting (a page
// ended by its time limit, a console past its wait) while the copy went on.
QString DatabaseMaintenance::settle(const DispatchResult& answered)
{
    const QString text = answered.ok() && answered.value().type() == Variant::Type::String ? answered.value().asString()
                                                                                           : answered.error().description;
    const QString ended = (restoring_ ? u"The restore of the database ended: %1"_s
                                      : u"The compaction of the database ended: %1"_s)
                              .arg(QString(text).replace(u'\r', u' '));
    if (say_)
        say_(ended);
    const std::shared_ptr<LaterAnswer> later = std::move(later_);
    later->settle(answered);
    return ended;
}

// The money kept while the copy was made goes into the file now at the path
// first: until it is written the connection takes no other write (the bill
// ids' seed, a restored file's running bills settled).
DispatchResult DatabaseMaintenance::answerCopy(const Step& outcome)
{
    if (!restoring_ && compactionCopy_)
        compactionCopy_(false);
    const Step opened = reopen();
    Step done = outcome ? opened : outcome;
    if (connection_.isOpen() && writesResume_)
        writesResume_();
    if (done && !restoring_) {
        if (const Step seeded = seedBills(); !seeded)
            done = failure(u"The compacted file is in place and in use, but the next bill number could not be set "
                           "in it: %1"_s.arg(seeded.error()));
    }
    const DispatchResult answered = answer(done);
    if (outcome && restoring_ && connection_.isOpen() && settleRestored_)
        settleRestored_();
    return answered;
}

Step DatabaseMaintenance::backup(const QString& location)
{
    const auto target = backupTarget(location);
    if (!target)
        return failure(target.error());
    connection_.close();
    return DatabaseCopy::copyInto(databaseFile(), *target);
}

Step DatabaseMaintenance::reopen()
{
    if (connection_.isOpen() || connection_.open())
        return {};
    return failure(connection_.lastError().description);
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
    return Variant(failedText(outcome.error()));
}

QString DatabaseMaintenance::failedText(const QString& why)
{
    return ChangeLang::GetText(FailedMessage, u"The operation failed!"_s) + u'\r' + why;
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
