// A page's connection: what its statements may do, how long a write of it
// may hold the database's write lock, and that it lets the server's own
// writers go first.
#include "tests/support/StoreFixture.h"

#include "server/datastore/StatementStop.h"
#include "server/datastore/StoreError.h"
#include "server/datastore/WriteTurn.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <limits>
#include <functional>
#include <thread>

namespace ov::test {
namespace {

using namespace std::chrono_literals;

class PageConnectionTest : public StoreFixture {
protected:
    ConnectionPtr pageConnection() const
    {
        ConnectionPtr c = otherConnection();
        c->confineToPage();
        return c;
    }

    // The code a statement fails with; 0 when it runs.
    static int outcome(const ConnectionPtr& c, const QString& sql)
    {
        return c->execute(sql)->isOpen() ? 0 : c->lastError().code;
    }

    int count(const QString& sql) { return db->cnn->execute(sql)->value(0).asLong(); }

    // Waits for `event`, seen from another thread, to come about.
    static bool waitFor(const std::function<bool()>& event)
    {
        for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
            if (event())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

// Each statement with the code it fails with on a page's connection and on
// the server's own (0: it runs).
TEST_F(PageConnectionTest, APagesStatementsChangeNoLockingNorWhatLaterStatementsSee)
{
    struct Case {
        const char* sql;
        int onPage;
        int onServer;
    };
    const int tx = StoreErrors::TransactionRefused;
    const int pragma = StoreErrors::PragmaRefused;
    const int trigger = StoreErrors::TriggerRefused;
    const Case cases[] = {
        {"BEGIN", tx, 0},
        {"ROLLBACK", tx, 0},
        {"BEGIN IMMEDIATE", tx, 0},
        {"COMMIT", tx, 0},
        {"SAVEPOINT s", tx, 0},
        {"RELEASE s", tx, 0},
        {"PRAGMA locking_mode = EXCLUSIVE", pragma, 0},
        {"PRAGMA locking_mode = NORMAL", pragma, 0},
        {"PRAGMA query_only = 1", pragma, 0},
        {"PRAGMA query_only = 0", pragma, 0},
        {"PRAGMA journal_mode = WAL", pragma, 0},
        {"PRAGMA busy_timeout = 100000", pragma, 0},
        {"PRAGMA writable_schema = 1", pragma, 0},
        {"PRAGMA writable_schema = 0", pragma, 0},
        {"PRAGMA soft_heap_limit = 1000", pragma, 0},
        {"PRAGMA soft_heap_limit = 0", pragma, 0},
        {"PRAGMA wal_checkpoint(TRUNCATE)", pragma, 0},
        {"PRAGMA optimize", pragma, 0},
        {"PRAGMA table_info(Billing)", 0, 0},
        {"PRAGMA journal_mode", 0, 0},
        {"PRAGMA locking_mode", 0, 0},
        {"PRAGMA quick_check", 0, 0},
        {"CREATE TRIGGER t AFTER INSERT ON EventLog BEGIN SELECT 1; END", trigger, trigger},
        {"CREATE TEMP TRIGGER t AFTER INSERT ON EventLog BEGIN SELECT 1; END", trigger, trigger},
        {"CREATE TEMP TABLE scratch (a)", 0, 0},
        {"DROP TABLE scratch", 0, 0},
    };
    const ConnectionPtr page = pageConnection();
    const ConnectionPtr server = otherConnection();
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(outcome(page, sql), c.onPage) << c.sql << ": " << page->lastError().toString().toStdString();
        EXPECT_EQ(outcome(server, sql), c.onServer) << c.sql << ": " << server->lastError().toString().toStdString();
    }
    // Each refusal says what was refused.
    outcome(page, q("SAVEPOINT s"));
    EXPECT_TRUE(page->lastError().description.contains(q("SAVEPOINT"))) << page->lastError().toString().toStdString();
    outcome(page, q("PRAGMA locking_mode = EXCLUSIVE"));
    EXPECT_TRUE(page->lastError().description.contains(q("locking_mode")));

    // None of it holds the lock: the data store writes beside the page.
    EXPECT_FALSE(page->inTransaction());
    EXPECT_EQ(outcome(page, q("SELECT count(*) FROM Billing")), 0);
    exec(q("INSERT INTO EventLog (elEvent) VALUES ('beside')"));
    EXPECT_EQ(count(q("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'")), 0);
    // The layer's own scripts are not a page's.
    EXPECT_TRUE(page->executeScript(q("PRAGMA query_only = 0")));
}

// Each refusal names the statement by its own first word, as the page wrote
// it, and says what to do instead.
TEST_F(PageConnectionTest, ARefusalNamesTheStatementsOwnWordAndWhatToDoInstead)
{
    struct Case {
        const char* sql;
        int code;
        const char* begins;
        const char* advises;
    };
    const int tx = StoreErrors::TransactionRefused;
    const char* together = "one INSERT with several rows (VALUES (...), (...)) or INSERT ... SELECT is one change.";
    const Case cases[] = {
        {"END", tx, "END is refused on a page's connection: ", together},
        {"end transaction", tx, "END is refused on a page's connection: ", together},
        {"commit", tx, "COMMIT is refused on a page's connection: ", together},
        {" /* first */ -- then\n  Begin Immediate", tx, "BEGIN is refused on a page's connection: ", together},
        {"SAVEPOINT s", tx, "SAVEPOINT is refused on a page's connection: ", together},
        {"RELEASE s", tx, "RELEASE is refused on a page's connection: ", together},
        {"ROLLBACK TO s", tx, "ROLLBACK is refused on a page's connection: ", together},
        {"VACUUM", tx, "VACUUM is refused on a page's connection: ", "compacts the file itself (CompactRepairDatabase)"},
        {"PRAGMA query_only = 1", StoreErrors::PragmaRefused, "PRAGMA query_only is refused on a page's connection: ",
         "A pragma without a value reads its setting (PRAGMA journal_mode)"},
        {"CREATE TRIGGER t AFTER INSERT ON EventLog BEGIN SELECT 1; END", StoreErrors::TriggerRefused,
         "CREATE TRIGGER is refused: ", "with a statement of its own after the one that needs it."},
        {"CREATE TEMP TRIGGER t AFTER INSERT ON EventLog BEGIN SELECT 1; END", StoreErrors::TriggerRefused,
         "CREATE TEMP TRIGGER is refused: ", "with a statement of its own after the one that needs it."},
        {"ATTACH 'a.mdb' || '' AS o", SQLITE_AUTH, "ATTACH is refused: the file is named by an expression, a "
         "parameter or a subquery", "Name it by a plain text ('other.mdb')"},
        {"attach database :name as o", SQLITE_AUTH, "ATTACH is refused: the file is named by an expression",
         "Name it by a plain text"},
        {"ATTACH 'file:x.mdb' AS o", SQLITE_AUTH, "ATTACH is refused: 'file:x.mdb' is a URI", "Name the file by its path"},
        {"ATTACH '/nowhere/x.mdb' AS o", SQLITE_AUTH, "ATTACH is refused: there is no file '/nowhere/x.mdb'",
         "an existing database file inside the program folder"},
        // Whatever file it names, as no file lets it run on a page's connection.
        {"VACUUM INTO '/nowhere/x.mdb'", tx, "VACUUM is refused on a page's connection: ", "copies (BackupDatabase)."},
        {"VACUUM INTO 'new.mdb'", tx, "VACUUM is refused on a page's connection: ", "copies (BackupDatabase)."},
        {"VACUUM INTO 'ov2004.mdb'", tx, "VACUUM is refused on a page's connection: ", "copies (BackupDatabase)."},
    };
    const ConnectionPtr page = pageConnection();
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(page, QString::fromUtf8(c.sql)), c.code) << c.sql;
        const QString text = page->lastError().description;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.begins))) << c.sql << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.advises))) << c.sql << ": " << text.toStdString();
    }
}

// The name of an attached file must be a text the check reads: an
// expression, a subquery or a parameter is refused as a file outside is.
TEST_F(PageConnectionTest, AFileIsAttachedOnlyByANameTheCheckReads)
{
    QTemporaryDir outside;
    const QString there = outside.filePath(q("other.mdb"));
    {
        const ConnectionPtr made = Connection::create();
        ASSERT_TRUE(made->create(there));
    }
    const QString inside = databaseFile();
    const QString statements[] = {
        q("ATTACH '%1' AS o").arg(there),
        q("ATTACH '%1' || '' AS o").arg(there),
        q("ATTACH (SELECT '%1') AS o").arg(there),
        q("ATTACH :name AS o"),
        q("ATTACH '%1' || '' AS o").arg(inside),
    };
    for (const ConnectionPtr& c : {pageConnection(), otherConnection()}) {
        for (const QString& sql : statements)
            EXPECT_EQ(outcome(c, sql), SQLITE_AUTH) << sql.toStdString() << ": " << c->lastError().toString().toStdString();
        EXPECT_EQ(outcome(c, q("ATTACH '' AS temporary")), 0) << c->lastError().toString().toStdString();
    }
    // On a page's connection VACUUM INTO is refused before its file is looked at.
    const QString vacuum = q("VACUUM INTO '%1' || '.copy'").arg(there);
    EXPECT_EQ(outcome(otherConnection(), vacuum), SQLITE_AUTH);
    EXPECT_EQ(outcome(pageConnection(), vacuum), StoreErrors::TransactionRefused);
    EXPECT_FALSE(QFileInfo::exists(there + q(".copy")));
}

// The process's working folder for one test, put back afterwards.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// A database file holding one row, T.v = `text`.
void makeFileHolding(const QString& file, const QString& text)
{
    const ConnectionPtr made = Connection::create();
    ASSERT_TRUE(made->create(file));
    ASSERT_TRUE(made->executeScript(q("CREATE TABLE T (v TEXT); INSERT INTO T VALUES ('%1');").arg(text)));
}

// Every relative name the data objects take (Open, ConnectionString,
// ATTACH) is the program folder's, whatever folder the process was started
// in, even where that folder holds a file of the same name.
TEST_F(PageConnectionTest, ARelativeNameIsTheProgramFoldersWhateverTheWorkingFolder)
{
    QTemporaryDir elsewhere;
    makeFileHolding(folder.file(q("other.mdb")), q("program folder"));
    makeFileHolding(elsewhere.filePath(q("other.mdb")), q("working folder"));
    makeFileHolding(elsewhere.filePath(q("only-there.mdb")), q("working folder"));
    const WorkingFolder working(elsewhere.path());

    for (const ConnectionPtr& c : {pageConnection(), otherConnection()}) {
        ASSERT_EQ(outcome(c, q("ATTACH 'other.mdb' AS o")), 0) << c->lastError().toString().toStdString();
        EXPECT_EQ(c->execute(q("SELECT v FROM o.T"))->value(0).asString(), q("program folder"));
        EXPECT_EQ(outcome(c, q("DETACH o")), 0);
        EXPECT_EQ(outcome(c, q("ATTACH 'only-there.mdb' AS o")), SQLITE_AUTH);
        EXPECT_TRUE(c->lastError().description.contains(q("there is no file 'only-there.mdb'")))
            << c->lastError().toString().toStdString();
    }

    const ConnectionPtr opened = Connection::create();
    ASSERT_TRUE(opened->call(q("Open"), {Variant(q("other.mdb"))}).ok()) << opened->lastError().toString().toStdString();
    EXPECT_EQ(opened->execute(q("SELECT v FROM T"))->value(0).asString(), q("program folder"));
    EXPECT_EQ(opened->get(q("ConnectionString")).value().asString(), q("other.mdb"));
    EXPECT_FALSE(opened->fileLeftItsPath());

    const ConnectionPtr named = Connection::create();
    ASSERT_TRUE(named->let(q("ConnectionString"), Variant(q("other.mdb"))).ok());
    ASSERT_TRUE(named->call(q("Open")).ok()) << named->lastError().toString().toStdString();
    EXPECT_EQ(named->execute(q("SELECT v FROM T"))->value(0).asString(), q("program folder"));

    const DispatchResult missing = Connection::create()->call(q("Open"), {Variant(q("only-there.mdb"))});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description, q("Could not find file 'only-there.mdb'."));
    EXPECT_FALSE(Connection::create()->let(q("ConnectionString"), Variant(q("only-there.mdb"))).ok());
}

// A write of a page holds the lock at most PageWriteHoldMs: past it the
// statement is stopped and undone whole; a short one is written.
TEST_F(PageConnectionTest, APagesWriteHoldsTheLockForABoundedTimeOrIsUndone)
{
    const ConnectionPtr page = pageConnection();
    EXPECT_EQ(outcome(page, q("INSERT INTO EventLog (elEvent) VALUES ('short')")), 0);
    const QString endless = q("INSERT INTO EventLog (elEvent) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                              "SELECT i + 1 FROM n) SELECT 'endless' FROM n");
    EXPECT_EQ(outcome(page, endless), StoreErrors::ChangeTookTooLong);
    EXPECT_TRUE(page->lastError().description.contains(q("write lock"))) << page->lastError().toString().toStdString();
    EXPECT_EQ(count(q("SELECT count(*) FROM EventLog WHERE elEvent = 'endless'")), 0);
    EXPECT_EQ(count(q("SELECT count(*) FROM EventLog WHERE elEvent = 'short'")), 1);
    // The server writes at once after it, and a read of the page is not bound.
    exec(q("INSERT INTO EventLog (elEvent) VALUES ('after')"));
    EXPECT_EQ(outcome(page, q("SELECT count(*) FROM EventLog")), 0);
}

// A function for the statements below: it waits the given milliseconds, so
// that a statement holds the write lock past the bound before it commits.
void pauseFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(sqlite3_value_int(values[0])));
    sqlite3_result_int(context, 0);
}

// A write that passed the bound is stopped only before its commit: the
// engine's last look after the commit does not turn a written change into a
// 3712 that says it was undone. The statement below runs well over a
// thousand engine steps in one stretch, so that its first look comes after
// its commit.
TEST_F(PageConnectionTest, AWriteCommittedPastTheBoundIsAnsweredAsWritten)
{
    const ConnectionPtr page = pageConnection();
    ASSERT_EQ(sqlite3_create_function(page->handle(), "pause_ms", 1, SQLITE_UTF8, nullptr, &pauseFunction, nullptr,
                                      nullptr),
              SQLITE_OK);
    QString sum = q("pause_ms(%1)").arg(Connection::PageWriteHoldMs + 50);
    for (int i = 0; i < 800; ++i)
        sum += q(" + pause_ms(0)");
    for (int run = 0; run < 3; ++run) {
        const int before = count(q("SELECT count(*) FROM EventLog WHERE elEvent LIKE 'slow%'"));
        const int code = outcome(page, q("INSERT INTO EventLog (elEvent) VALUES ('slow' || (%1))").arg(sum));
        const int after = count(q("SELECT count(*) FROM EventLog WHERE elEvent LIKE 'slow%'"));
        EXPECT_EQ(code == 0, after == before + 1) << run << ": " << page->lastError().toString().toStdString();
        EXPECT_TRUE(code != StoreErrors::ChangeTookTooLong || after == before) << run;
        EXPECT_EQ(code, 0) << run << ": " << page->lastError().toString().toStdString();
    }
}

// Once the lock is free, a server connection that waited for it gets it
// before a page's write that came later: the page waits for its turn.
TEST_F(PageConnectionTest, TheServersWriterGoesBeforeAPagesWrite)
{
    const ConnectionPtr holder = otherConnection();
    ASSERT_TRUE(holder->executeScript(q("BEGIN IMMEDIATE")));
    const ConnectionPtr server = otherConnection();
    server->setBusyTimeout(60000);
    const ConnectionPtr page = pageConnection();
    page->setBusyTimeout(60000);

    std::thread serverWriter([&] { EXPECT_EQ(outcome(server, q("INSERT INTO EventLog (elEvent) VALUES ('server')")), 0); });
    ASSERT_TRUE(waitFor([] { return WriteTurn::serversWaiting() == 1; }));
    std::thread pageWriter([&] { EXPECT_EQ(outcome(page, q("INSERT INTO EventLog (elEvent) VALUES ('page')")), 0); });
    ASSERT_TRUE(waitFor([] { return WriteTurn::pagesWaiting() == 1; }));
    ASSERT_TRUE(holder->executeScript(q("ROLLBACK")));
    serverWriter.join();
    pageWriter.join();
    EXPECT_EQ(rowsOf(q("SELECT elEvent FROM EventLog WHERE elEvent IN ('server', 'page') ORDER BY rowid")), "server;page");
    EXPECT_EQ(WriteTurn::serversWaiting(), 0);
}

// A page's write already waiting for the lock when a server's writer begins
// to wait lets the server go first as well, however long each has waited
// when the lock is let go.
TEST_F(PageConnectionTest, APageAlreadyWaitingForTheLockLetsAServerThatCameLaterGoFirst)
{
    for (const auto release : {0ms, 3ms, 20ms, 60ms, 150ms, 400ms}) {
        SCOPED_TRACE(release.count());
        const ConnectionPtr holder = otherConnection();
        ASSERT_TRUE(holder->executeScript(q("BEGIN IMMEDIATE")));
        const ConnectionPtr page = pageConnection();
        page->setBusyTimeout(60000);
        const ConnectionPtr server = otherConnection();
        server->setBusyTimeout(60000);
        const QString tag = QString::number(release.count());

        std::thread pageWriter([&] { EXPECT_EQ(outcome(page, QStringLiteral("INSERT INTO EventLog (elEvent) VALUES ('page%1')").arg(tag)), 0); });
        std::this_thread::sleep_for(30ms); // the page is in its wait for the lock; it goes second either way
        std::thread serverWriter([&] { EXPECT_EQ(outcome(server, QStringLiteral("INSERT INTO EventLog (elEvent) VALUES ('server%1')").arg(tag)), 0); });
        ASSERT_TRUE(waitFor([] { return WriteTurn::serversWaiting() == 1; }));
        std::this_thread::sleep_for(release);
        ASSERT_TRUE(holder->executeScript(q("ROLLBACK")));
        serverWriter.join();
        pageWriter.join();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT elEvent FROM EventLog WHERE elEvent IN ('server%1', 'page%1') ORDER BY rowid").arg(tag)),
                  (QStringLiteral("server%1;page%1").arg(tag)).toStdString());
    }
}

// A page's write waiting for the lock, or for its turn, ends as soon as the
// page is stopped, and writes nothing.
TEST_F(PageConnectionTest, AStoppedPagesWriteEndsWhileItWaits)
{
    const ConnectionPtr holder = otherConnection();
    ASSERT_TRUE(holder->executeScript(q("BEGIN IMMEDIATE")));
    const ConnectionPtr page = pageConnection();
    page->setBusyTimeout(600000);
    StatementStop::Flag stop{false};
    int code = -1;
    std::thread pageWriter([&] {
        StatementStop::Scope follow(stop);
        code = outcome(page, q("INSERT INTO EventLog (elEvent) VALUES ('stopped')"));
    });
    std::this_thread::sleep_for(50ms); // let it begin to wait; it ends either way
    stop.store(true);
    pageWriter.join();
    EXPECT_EQ(code, SQLITE_BUSY);

    // Waiting for its turn behind a server's writer.
    const ConnectionPtr server = otherConnection();
    server->setBusyTimeout(600000);
    std::thread serverWriter([&] { EXPECT_EQ(outcome(server, q("INSERT INTO EventLog (elEvent) VALUES ('server')")), 0); });
    ASSERT_TRUE(waitFor([] { return WriteTurn::serversWaiting() == 1; }));
    stop.store(false);
    std::thread turnWriter([&] {
        StatementStop::Scope follow(stop);
        code = outcome(page, q("INSERT INTO EventLog (elEvent) VALUES ('stopped')"));
    });
    ASSERT_TRUE(waitFor([] { return WriteTurn::pagesWaiting() == 1; }));
    stop.store(true);
    turnWriter.join();
    EXPECT_EQ(code, SQLITE_INTERRUPT);
    ASSERT_TRUE(holder->executeScript(q("ROLLBACK")));
    serverWriter.join();
    EXPECT_EQ(count(q("SELECT count(*) FROM EventLog WHERE elEvent = 'stopped'")), 0);
    EXPECT_EQ(count(q("SELECT count(*) FROM EventLog WHERE elEvent = 'server'")), 1);
}

// Every field kind refuses a value it cannot hold: 6 for one out of range
// (NaN, an infinity, a date beyond the years 100 to 9999), 13 for a text that
// is no value of its kind, each naming the field; nothing is written.
TEST_F(PageConnectionTest, AFieldRefusesAValueItCannotHold)
{
    exec(q("INSERT INTO Customers (cID) VALUES ('ann')"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Variant outOfRange[] = {Variant(nan), Variant(inf), Variant(-inf), Variant(AutomationDate(1e9)),
                                  Variant(AutomationDate(-1e7)), Variant(AutomationDate(nan))};
    const char* fields[] = {"cExpirationDate", "cAwardedPoints", "cUsedPoints", "cTotalPayment",
                            "cExpirationDays", "cType", "cEnabled", "CGroup"};
    const RecordsetPtr rs = read(q("SELECT * FROM Customers WHERE cID = 'ann'"));
    ASSERT_FALSE(rs->eof());
    for (const char* field : fields) {
        for (std::size_t i = 0; i < std::size(outOfRange); ++i) {
            EXPECT_FALSE(rs->setValue(q(field), outOfRange[i])) << field << " value " << i;
            EXPECT_EQ(rs->lastError().code, StoreErrors::Overflow) << field;
            EXPECT_TRUE(rs->lastError().description.contains(q("(field %1)").arg(q(field))))
                << rs->lastError().toString().toStdString();
        }
        if (q(field) != q("CGroup")) {
            EXPECT_FALSE(rs->setValue(q(field), Variant(q("no value"))));
            EXPECT_EQ(rs->lastError().code, StoreErrors::TypeMismatch) << field;
        }
    }
    // The edges of the date range are taken.
    EXPECT_TRUE(rs->setValue(q("cExpirationDate"), Variant(*AutomationDate::fromCivil(9999, 12, 31, 23, 59, 59))));
    EXPECT_TRUE(rs->setValue(q("cActivationDate"), Variant(*AutomationDate::fromCivil(100, 1, 1))));
    ASSERT_TRUE(rs->update()) << rs->lastError().toString().toStdString();
    EXPECT_EQ(rowsOf(q("SELECT cExpirationDate || '', cActivationDate || '', cAwardedPoints + 0, cUsedPoints + 0 FROM Customers")),
              "9999-12-31 23:59:59,0100-01-01 00:00:00,0,0");
}

} // namespace
} // namespace ov::test
