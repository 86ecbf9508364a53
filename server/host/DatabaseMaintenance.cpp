/*
 * Compacts, backs up and restores the server's database file while the server's own connection to
 * it is closed. Each public call runs one operation and passes its outcome to answer(), which
 * reopens the connection whether the work succeeded or not and turns the outcome into a message.
 * Compacting and restoring both build a new file beside the live one, and install() puts it in
 * place only after its checks. Compacting also sets the bill counter again, which needs the
 * connection open.
 */
#include "server/host/DatabaseMaintenance.h"

#include "common/automation/Clock.h"
#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/Transaction.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using Step = DatabaseCopy::Step;

const QString BillsTable = u"Billing"_s;
const QString BillKey = u"bID"_s;
const QString BackupSuffix = u".mdb"_s;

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
    // The added slash keeps a sibling out: with the root /srv/html, /srv/html/a is inside and
    // /srv/html2 is not. An empty root, as realFolder() gives for a folder that does not exist,
    // contains nothing.
    return !root.isEmpty() && (path == root || path.startsWith(root + u'/'));
}

Expected<Variant, QString> singleValue(const ConnectionPtr& connection, const QString& sql,
                                       std::initializer_list<Parameter> parameters)
{
    auto command = Command::create(connection, sql);
    if (!command->setParameters(parameters))
        return failure(command->lastError().description);
    auto rows = Recordset::create();
    if (!rows->openReadOnly(command))
        return failure(rows->lastError().description);
    // No row is an empty value and not a failure; seedBills() relies on this when the table has no
    // counter yet.
    return rows->eof() ? Variant() : rows->value(0);
}

Step run(const ConnectionPtr& connection, const QString& sql, std::initializer_list<Parameter> parameters)
{
    auto command = Command::create(connection, sql);
    if (!command->setParameters(parameters) || !command->execute())
        return failure(command->lastError().description);
    return {};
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
    // Month and day are not padded, so 12 January and 2 November 2024 both give
    // ov2004_2024112.mdb; backupTarget() adds the time when the name is taken.
    return u"ov2004_%1%2%3"_s.arg(day.year()).arg(day.month()).arg(day.day()) + BackupSuffix;
}

DispatchResult DatabaseMaintenance::CompactRepairDatabase()
{
    return answer(compact());
}

DispatchResult DatabaseMaintenance::BackupDatabase(const QString& BackupLocation)
{
    return answer(backup(BackupLocation));
}

DispatchResult DatabaseMaintenance::RestoreDatabase(const QString& RestoreDB)
{
    return answer(restore(RestoreDB));
}

Step DatabaseMaintenance::compact()
{
    const QString target = besideDatabase(RepairFileName);
    // The path is worked out from the connection's string, and the connection is closed before the
    // file is copied and replaced, so that it does not go on with the old file.
    closeConnection();
    if (auto compacted = DatabaseCopy::compactInto(databaseFile(), target); !compacted)
        return compacted;
    if (auto installed = install(target); !installed)
        return installed;
    // Opened here and not left to answer(), because seedBills() queries the new file through this
    // connection.
    if (auto opened = reopen(); !opened)
        return opened;
    return seedBills();
}

Step DatabaseMaintenance::backup(const QString& location)
{
    // The target is settled before the connection closes, so a bad folder is refused without
    // interrupting the database.
    const auto target = backupTarget(location);
    if (!target)
        return failure(target.error());
    closeConnection();
    return DatabaseCopy::copyInto(databaseFile(), *target);
}

Step DatabaseMaintenance::restore(const QString& source)
{
    // Asked before anything is closed or copied, so a refusal leaves the database as it was.
    // Without a billsInMemory_ function the list is empty and the restore goes on.
    if (const QStringList held = billsInMemory_ ? billsInMemory_() : QStringList(); !held.isEmpty())
        return failure(u"The database cannot be restored while workstations bill: %1."_s.arg(held.join(u", "_s)));
    const QString copy = besideDatabase(RestoreFileName);
    closeConnection();
    // A copy left by a restore that the process did not live to finish.
    DatabaseCopy::discard(copy);
    // The source is copied beside the live file first, so that the checks and the replacement work
    // on the copy and the user's backup stays where it is.
    if (auto copied = DatabaseCopy::copyInto(source, copy); !copied)
        return copied;
    return install(copy);
}

void DatabaseMaintenance::closeConnection()
{
    connection_.close();
}

Step DatabaseMaintenance::reopen()
{
    // May be called twice in one operation: compact() opens the connection and answer() asks
    // again, which then does nothing.
    if (connection_.isOpen() || connection_.open())
        return {};
    return failure(connection_.lastError().description);
}

Step DatabaseMaintenance::install(const QString& copy)
{
    // Each step runs only if those before it passed, and the live file is touched by the last one
    // alone. Whichever step fails, the copy is discarded and its reason returned.
    Step checked = DatabaseCopy::checkIntegrity(copy);
    if (checked)
        checked = DatabaseCopy::checkSchema(copy);
    // Another connection to the live file would go on with the old data
    // beside the new file: the data would split.
    if (checked && DatabaseCopy::heldOpen(databaseFile()))
        checked = failure(u"The database file '%1' is open in another connection."_s.arg(databaseFile()));
    if (checked)
        checked = DatabaseCopy::replace(copy, databaseFile());
    if (!checked)
        DatabaseCopy::discard(copy);
    return checked;
}

// Bill ids go on from the highest ever handed out, so that an id already
// sent to the central server is never given to another bill.
Step DatabaseMaintenance::seedBills()
{
    const auto issued = singleValue(database_.cnn, u"SELECT seq FROM sqlite_sequence WHERE name = :pTable"_s,
                                    {{u"pTable"_s, ParameterType::Text, BillsTable}});
    if (!issued)
        return failure(issued.error());
    // With a stored counter of 120 and a highest bill of 100, this gives 121, the larger of 101
    // and 121 wins, and SetAutoIncrementSeed() stores 120, so the next bill gets 121. Without a
    // stored counter it gives 1 and the highest bill decides.
    const std::int32_t nextIssued = toLong(*issued).value_or(0) + 1;
    return SetAutoIncrementSeed(BillsTable, BillKey, std::max(database_.MaxBillID() + 1, nextIssued));
}

Step DatabaseMaintenance::SetAutoIncrementSeed(const QString& table, const QString& column, std::int32_t seed)
{
    // The count is 1 only when the column exists and is first in the table's primary key. An
    // unknown table or column gives 0 and is refused before the counter is touched.
    const auto isCounter = singleValue(database_.cnn,
        u"SELECT COUNT(*) FROM pragma_table_info(:pTable) WHERE name = :pColumn COLLATE NOCASE AND pk = 1"_s,
        {{u"pTable"_s, ParameterType::Text, table}, {u"pColumn"_s, ParameterType::Text, column}});
    if (!isCounter)
        return failure(isCounter.error());
    if (toLong(*isCounter).value_or(0) != 1)
        return failure(u"The column '%1' is not the counter of table '%2'."_s.arg(column, table));
    // The sequence table has no unique key on the name, and the row may be missing, so the old row
    // is deleted and a new one inserted. Both belong to one transaction, committed only if both
    // ran.
    Transaction transaction(connection_);
    Step done = run(database_.cnn, u"DELETE FROM sqlite_sequence WHERE name = :pTable"_s,
                    {{u"pTable"_s, ParameterType::Text, table}});
    // SQLite hands out the stored number plus one, so the seed is stored less one.
    if (done)
        done = run(database_.cnn, u"INSERT INTO sqlite_sequence (name, seq) VALUES (:pTable, :pSeq)"_s,
                   {{u"pTable"_s, ParameterType::Text, table}, {u"pSeq"_s, ParameterType::Long, seed - 1}});
    if (done && !transaction.commit())
        done = failure(connection_.lastError().description);
    return done;
}

Expected<QString, QString> DatabaseMaintenance::backupTarget(const QString& location) const
{
    const QString folder = realFolder(location);
    // The real path is empty when the folder does not exist. A path that leads to a file is
    // refused too.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return failure(u"Could not find the folder '%1'."_s.arg(location));
    if (inside(folder, realFolder(htmlRoot_)))
        return failure(u"A backup cannot be kept in the web folder '%1'."_s.arg(location));
    const QDateTime now = clock_.now();
    const QString name = QDir(folder).filePath(backupName(now.date()));
    if (!QFileInfo::exists(name))
        return name;
    // Never over an earlier backup: the time of day tells two of one name apart.
    QString timed = name;
    // Goes in before the suffix: at 14:05:09, ov2004_2024112.mdb becomes
    // ov2004_2024112_140509.mdb.
    timed.insert(timed.size() - BackupSuffix.size(), u'_' + now.toString(u"HHmmss"_s));
    if (QFileInfo::exists(timed))
        return failure(u"The file '%1' already exists."_s.arg(timed));
    return timed;
}

DispatchResult DatabaseMaintenance::answer(const Step& outcome)
{
    // The outcome was computed before this call, so the work on the files is over by now. If the
    // connection cannot be reopened, that error is returned in place of the outcome; a failed
    // operation with an open connection is an ordinary text answer with the reason after a
    // carriage return.
    const Step opened = reopen();
    if (!opened)
        return DispatchResult::failure(connection_.lastError());
    if (outcome)
        return Variant(ChangeLang::GetText(SucceededMessage, u"The database was successfully repaired."_s));
    return Variant(ChangeLang::GetText(FailedMessage, u"The operation failed!"_s) + u'\r' + outcome.error());
}

QString DatabaseMaintenance::databaseFile() const
{
    // The connection string is used as the plain path of the file, so it must hold nothing else.
    return connection_.connectionString();
}

QString DatabaseMaintenance::besideDatabase(const char* name) const
{
    return QFileInfo(databaseFile()).dir().filePath(QString::fromLatin1(name));
}

} // namespace ov
