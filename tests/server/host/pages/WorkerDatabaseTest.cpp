// A page's data objects end with the page: every connection it had is
// closed, or the data store's kept reset, and a transaction one still held
// is undone and logged.
#include "server/host/pages/engine/WorkerDatabase.h"

#include "server/datastore/DatabaseHold.h"
#include "server/datastore/StoreError.h"
#include "server/datastore/WriteTurn.h"
#include "server/host/maintenance/HeldDatabaseFile.h"
#include "server/host/pages/channel/PageHost.h"

#include "tests/support/EventLoop.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// A stand-in for the published "Orvane": its data store only.
class Store : public Dispatchable<Store> {
public:
    explicit Store(OVdbPtr db) : db_(std::move(db)) {}
    static const MemberTable<Store>& members()
    {
        static const MemberTable<Store> table = MemberTable<Store>(u"Store"_s).method(
            u"OVDatabase"_s, [](Store& s) { return DispatchPtr(s.db_); });
        return table;
    }

private:
    OVdbPtr db_;
};

class WorkerDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useQtApplication();
        const Expected<OVdbPtr> opened = OVdb::openProgramDatabase();
        ASSERT_TRUE(opened) << opened.error().toString().toStdString();
        loop = *opened;
        pages.setHost(std::make_shared<PageHost>(DispatchPtr(std::make_shared<Store>(loop))));
    }

    int count(const QString& sql) { return loop->cnn->execute(sql)->value(0).asLong(); }

    test::TempFolder folder;
    OVdbPtr loop;
    WorkerDatabase pages{LoopSteps::create()};
};

TEST_F(WorkerDatabaseTest, APagesConnectionsCloseWithItAndATransactionLeftIsUndoneAndLogged)
{
    const DispatchPtr store = pages.dataStore();
    ASSERT_TRUE(store);
    const ConnectionPtr storeConnection = std::dynamic_pointer_cast<OVdb>(store)->cnn;
    ASSERT_TRUE(storeConnection->isConfinedToPage());
    ASSERT_TRUE(storeConnection->execute(u"CREATE TEMP TABLE scratch (a)"_s)->isOpen());

    // A connection that comes to the page with a write begun on it.
    const ConnectionPtr own = Connection::create();
    ASSERT_TRUE(own->open(loop->cnn->connectionString()));
    ASSERT_TRUE(own->executeScript(u"BEGIN IMMEDIATE; INSERT INTO Employees (empID) VALUES ('half')"_s));
    pages.adopt(own);
    ASSERT_TRUE(own->isConfinedToPage());

    testing::internal::CaptureStderr();
    pages.endPage(u"html/asp/left.asp"_s);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(storeConnection->isOpen());
    EXPECT_FALSE(own->isOpen());
    EXPECT_NE(said.find("html/asp/left.asp left a transaction open"), std::string::npos) << said;
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM Employees WHERE empID = 'half'"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE 'The page html/asp/left.asp left a transaction open%'"_s), 1);
    // The lock went with it, and the next page's data store is a new connection.
    EXPECT_TRUE(loop->cnn->executeScript(u"INSERT INTO Employees (empID) VALUES ('after')"_s));
    const DispatchPtr next = pages.dataStore();
    ASSERT_TRUE(next);
    const ConnectionPtr nextConnection = std::dynamic_pointer_cast<OVdb>(next)->cnn;
    EXPECT_NE(nextConnection, storeConnection);
    EXPECT_FALSE(nextConnection->execute(u"SELECT * FROM scratch"_s)->isOpen()) << "the temporary table is gone";
    pages.endPage(u"html/asp/next.asp"_s);
}

// A page's data store opened while the maintenance holds the file longer than
// the page's wait: its statement then waits for the file again and says why
// it could not have it, and once the file is free the next one works.
TEST_F(WorkerDatabaseTest, AStoreOpenedWhileTheFileIsHeldOpensAtItsNextStatement)
{
    ASSERT_TRUE(pages.dataStore()); // the database file is known from now on
    pages.endPage(u"html/asp/first.asp"_s);
    const QString file = loop->cnn->connectionString();
    loop->cnn->close();
    ConnectionPtr connection;
    {
        const auto hold = DatabaseHold::take(file);
        ASSERT_TRUE(hold) << hold.error().toStdString();
        const DispatchPtr store = pages.dataStore();
        ASSERT_TRUE(store);
        connection = std::dynamic_pointer_cast<OVdb>(store)->cnn;
        EXPECT_FALSE(connection->execute(u"SELECT COUNT(*) FROM Employees"_s)->isOpen());
        EXPECT_NE(connection->lastError().code, StoreErrors::ObjectClosed)
            << connection->lastError().description.toStdString();
    }
    const RecordsetPtr read = connection->execute(u"SELECT COUNT(*) FROM Employees"_s);
    ASSERT_TRUE(read->isOpen()) << connection->lastError().description.toStdString();
    EXPECT_TRUE(connection->isConfinedToPage());
    pages.endPage(u"html/asp/held.asp"_s);
}

// While the board shows a compaction or restore copying the server's file,
// GetConnection of that file, by any name of it, is refused at once in the
// server's words, without opening it; every refusal of a file stays its own,
// another database file opens, and once the copy has ended so does the
// server's.
TEST_F(WorkerDatabaseTest, GetConnectionRefusesTheServersFileWhileACopyIsUnderWay)
{
    const QString file = loop->cnn->connectionString();
    const QString other = folder.file(u"other.mdb"_s);
    sqlite3* made = nullptr;
    ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &made), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(made, "CREATE TABLE t (a)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(made);

    WriteTurn::copyBegins();
    const std::pair<QString, int> cases[] = {
        {file, StoreErrors::ObjectClosed},
        {QString::fromLatin1(OVdb::DatabaseFileName), StoreErrors::ObjectClosed},
        {folder.file(u"missing.mdb"_s), SQLITE_CANTOPEN},
        {u"/etc/hostname"_s, SQLITE_CANTOPEN},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name.toStdString());
        const DispatchResult refused = pages.openConnection(name);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, code);
        EXPECT_EQ(refused.error().description == HeldDatabaseFile::refusal().description,
                  code == StoreErrors::ObjectClosed)
            << refused.error().description.toStdString();
    }
    const DispatchResult another = pages.openConnection(other);
    EXPECT_TRUE(another.ok()) << another.error().description.toStdString();
    WriteTurn::copyEnds();

    const DispatchResult opened = pages.openConnection(file);
    ASSERT_TRUE(opened.ok()) << opened.error().description.toStdString();
    const auto connection = std::dynamic_pointer_cast<Connection>(opened.value().asObject());
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->isConfinedToPage());
    EXPECT_TRUE(connection->execute(u"SELECT COUNT(*) FROM Employees"_s)->isOpen());
    pages.endPage(u"html/asp/own.asp"_s);
}

// What a page may leave on its data store's connection, and whether the next
// page on the same worker sees it there.
struct LeftBehind {
    const char* what;
    std::function<bool(Connection&, const QString& folder)> leave;
    std::function<bool(Connection&)> seen;
    // Whether the connection is kept for the next page (else closed and a new one opened).
    bool kept;
    // Whether the page's end logs a transaction it left, undone.
    bool logged = false;
};

// A statement as a page runs it (its rows fetched at once): its rows, null
// when it fails.
RecordsetPtr pageRuns(Connection& connection, const QString& sql)
{
    const DispatchResult ran = connection.call(u"Execute"_s, {Variant(sql)});
    return ran.ok() && ran.value().isObject() ? std::dynamic_pointer_cast<Recordset>(ran.value().asObject()) : nullptr;
}

std::int64_t numberOf(Connection& connection, const QString& sql)
{
    const RecordsetPtr rows = pageRuns(connection, sql);
    return rows && !rows->eof() ? rows->value(0).asLong() : -1;
}

int rowsOf(Connection& connection, const QString& sql)
{
    int rows = 0;
    for (const RecordsetPtr read = pageRuns(connection, sql); read && !read->eof(); read->moveNext())
        ++rows;
    return rows;
}

bool runs(Connection& connection, const QString& sql)
{
    return pageRuns(connection, sql) != nullptr;
}

const std::vector<LeftBehind>& leftBehind()
{
    static const std::vector<LeftBehind> cases = {
        {"a temporary table and its index",
         [](Connection& c, const QString&) {
             return runs(c, u"CREATE TEMP TABLE scratch (a)"_s) && runs(c, u"CREATE INDEX temp.scratch_a ON scratch (a)"_s)
                 && runs(c, u"INSERT INTO scratch VALUES ('page A')"_s);
         },
         [](Connection& c) { return runs(c, u"SELECT * FROM scratch"_s) || numberOf(c, u"SELECT count(*) FROM temp.sqlite_schema"_s) != 0; },
         true},
        {"a temporary view",
         [](Connection& c, const QString&) { return runs(c, u"CREATE TEMP VIEW seen AS SELECT 'page A' AS a"_s); },
         [](Connection& c) { return runs(c, u"SELECT * FROM seen"_s); }, true},
        {"a temporary trigger",
         [](Connection& c, const QString&) {
             return c.executeScript(u"CREATE TEMP TRIGGER noted AFTER INSERT ON EventLog BEGIN "
                                    "UPDATE EventLog SET elEvent = 'page A' WHERE rowid = new.rowid; END"_s);
         },
         [](Connection& c) {
             return runs(c, u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('B', 'page B')"_s)
                 && numberOf(c, u"SELECT count(*) FROM EventLog WHERE rowid = last_insert_rowid() AND elEvent = 'page A'"_s) != 0;
         },
         true},
        {"an open transaction with a write",
         [](Connection& c, const QString&) {
             return c.executeScript(u"BEGIN IMMEDIATE; INSERT INTO Employees (empID) VALUES ('half')"_s);
         },
         [](Connection& c) {
             return c.inTransaction() || numberOf(c, u"SELECT COUNT(*) FROM Employees WHERE empID = 'half'"_s) != 0;
         },
         true, true},
        {"an attached file",
         [](Connection& c, const QString& folder) {
             return runs(c, u"ATTACH DATABASE '%1/other.mdb' AS other"_s.arg(folder));
         },
         [](Connection& c) {
             return runs(c, u"SELECT * FROM other.t"_s) || rowsOf(c, u"PRAGMA database_list"_s) != 2;
         },
         true},
        {"the key of its last insert",
         [](Connection& c, const QString&) {
             return runs(c, u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('A', 'page A')"_s)
                 && numberOf(c, u"SELECT last_insert_rowid()"_s) > 0;
         },
         [](Connection& c) { return numberOf(c, u"SELECT last_insert_rowid()"_s) != 0; }, true},
        // A page's own statements set nothing; a setting changed all the same
        // is not put back by hand: the connection is closed.
        {"a changed setting",
         [](Connection& c, const QString&) { return c.executeScript(u"PRAGMA cache_size = 17"_s); },
         [](Connection& c) { return numberOf(c, u"PRAGMA cache_size"_s) == 17; }, false},
    };
    return cases;
}

ConnectionPtr connectionOf(const DispatchPtr& store)
{
    const auto db = std::dynamic_pointer_cast<OVdb>(store);
    return db ? db->cnn : nullptr;
}

// Page A leaves something on its data store's connection, and page B on the
// same worker finds none of it, whether the connection was kept reset or
// closed; the database takes the server's writes between them. A transaction
// left is undone and logged as when the connection is closed.
TEST_F(WorkerDatabaseTest, NothingAPageLeavesOnAKeptConnectionReachesTheNextPage)
{
    sqlite3* made = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file(u"other.mdb"_s).toUtf8().constData(), &made), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(made, "CREATE TABLE t (a); INSERT INTO t VALUES ('page A')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(made);

    for (const LeftBehind& left : leftBehind()) {
        SCOPED_TRACE(left.what);
        WorkerDatabase worker{LoopSteps::create()};
        worker.keepBetweenPages();
        worker.setHost(std::make_shared<PageHost>(DispatchPtr(std::make_shared<Store>(loop))));
        const ConnectionPtr a = connectionOf(worker.dataStore());
        ASSERT_TRUE(a);
        ASSERT_TRUE(left.leave(*a, folder.path())) << a->lastError().description.toStdString();
        ASSERT_TRUE(left.seen(*a)) << "page A sees what it left";
        testing::internal::CaptureStderr();
        worker.endPage(u"html/asp/a.asp"_s);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("html/asp/a.asp left a transaction open") != std::string::npos, left.logged) << said;
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE 'The page html/asp/a.asp left a transaction open%'"_s),
                  left.logged ? 1 : 0);
        EXPECT_TRUE(loop->cnn->executeScript(u"INSERT INTO Employees (empID) VALUES ('between')"_s))
            << loop->cnn->lastError().description.toStdString();

        const ConnectionPtr b = connectionOf(worker.dataStore());
        ASSERT_TRUE(b);
        EXPECT_EQ(b == a, left.kept);
        EXPECT_TRUE(b->isConfinedToPage());
        EXPECT_FALSE(left.seen(*b));
        EXPECT_EQ(numberOf(*b, u"SELECT COUNT(*) FROM Employees WHERE empID = 'between'"_s), 1);
        worker.endPage(u"html/asp/b.asp"_s);
        ASSERT_TRUE(loop->cnn->executeScript(u"DELETE FROM Employees WHERE empID = 'between'; "
                                             "DELETE FROM EventLog WHERE elEvent LIKE 'The page html/asp/a.asp%'"_s));
    }
}

// A kept connection is let go when a hold of the file asks, and is said to
// be kept once however many pages pass without using it; none is kept at the
// end of a page while a copy of the file is under way.
TEST_F(WorkerDatabaseTest, AKeptConnectionGoesWhenAHoldAsksAndIsNotKeptDuringACopy)
{
    pages.keepBetweenPages();
    const ConnectionPtr a = connectionOf(pages.dataStore());
    ASSERT_TRUE(a);
    ASSERT_TRUE(runs(*a, u"SELECT COUNT(*) FROM Employees"_s));
    pages.endPage(u"html/asp/a.asp"_s);
    // Pages that never use the data store leave it kept as it was.
    pages.endPage(u"html/asp/without.asp"_s);
    pages.endPage(u"html/asp/without.asp"_s);
    ASSERT_TRUE(a->isOpen());
    EXPECT_TRUE(WriteTurn::anyKeepsConnection());
    EXPECT_FALSE(pages.mustLetGo());

    WriteTurn::askToLetGo();
    EXPECT_TRUE(pages.mustLetGo());
    pages.letGo();
    EXPECT_FALSE(a->isOpen());
    EXPECT_FALSE(WriteTurn::anyKeepsConnection());

    WriteTurn::copyBegins();
    const ConnectionPtr during = connectionOf(pages.dataStore());
    ASSERT_TRUE(during);
    ASSERT_TRUE(runs(*during, u"SELECT COUNT(*) FROM Employees"_s));
    pages.endPage(u"html/asp/during.asp"_s);
    WriteTurn::copyEnds();
    EXPECT_FALSE(during->isOpen());
    EXPECT_FALSE(WriteTurn::anyKeepsConnection());

    // Kept, then a copy begins while a page that does not use it runs.
    const ConnectionPtr before = connectionOf(pages.dataStore());
    ASSERT_TRUE(before);
    pages.endPage(u"html/asp/before.asp"_s);
    ASSERT_TRUE(before->isOpen());
    WriteTurn::copyBegins();
    pages.endPage(u"html/asp/without.asp"_s);
    WriteTurn::copyEnds();
    EXPECT_FALSE(before->isOpen());
    EXPECT_FALSE(WriteTurn::anyKeepsConnection());
}

} // namespace
} // namespace ov
