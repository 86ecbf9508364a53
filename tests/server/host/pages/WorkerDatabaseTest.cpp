// A page's data objects end with the page: every connection it had is
// closed, or kept reset for the worker's next pages, and a transaction one
// still held is undone and logged.
#include "server/host/pages/engine/WorkerDatabase.h"

#include "server/host/pages/engine/KeptConnections.h"

#include "server/datastore/DatabaseHold.h"
#include "server/datastore/StoreError.h"
#include "server/datastore/WriteTurn.h"
#include "server/host/maintenance/HeldDatabaseFile.h"
#include "server/host/pages/channel/PageHost.h"

#include "tests/support/EventLoop.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <unistd.h>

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

bool runs(Connection& connection, const QString& sql)
{
    return pageRuns(connection, sql) != nullptr;
}

// The files attached to the connection besides main and temp.
int attachedNames(Connection& connection)
{
    int names = 0;
    for (const RecordsetPtr read = pageRuns(connection, u"PRAGMA database_list"_s); read && !read->eof(); read->moveNext())
        names += read->value(1).asString() != u"main"_s && read->value(1).asString() != u"temp"_s ? 1 : 0;
    return names;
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
         [](Connection& c) { return runs(c, u"SELECT * FROM other.t"_s) || attachedNames(c) != 0; },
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

ConnectionPtr ownConnection(const DispatchResult& opened)
{
    return opened.ok() && opened.value().isObject() ? std::dynamic_pointer_cast<Connection>(opened.value().asObject())
                                                    : nullptr;
}

// How a page reaches a connection to the server's database file.
struct Reach {
    const char* how;
    std::function<ConnectionPtr(WorkerDatabase&, const QString& file)> connection;
};

const std::vector<Reach>& reaches()
{
    static const std::vector<Reach> ways = {
        {"its data store", [](WorkerDatabase& w, const QString&) { return connectionOf(w.dataStore()); }},
        {"GetConnection", [](WorkerDatabase& w, const QString& file) { return ownConnection(w.openConnection(file)); }},
    };
    return ways;
}

// Page A leaves something on its connection (its data store's, or one of
// GetConnection), and page B on the same worker finds none of it, whether
// the connection was kept reset or closed; the database takes the server's
// writes between them. A transaction left is undone and logged as when the
// connection is closed.
TEST_F(WorkerDatabaseTest, NothingAPageLeavesOnAKeptConnectionReachesTheNextPage)
{
    sqlite3* made = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file(u"other.mdb"_s).toUtf8().constData(), &made), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(made, "CREATE TABLE t (a); INSERT INTO t VALUES ('page A')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(made);
    const QString file = loop->cnn->connectionString();

    for (const Reach& reach : reaches()) {
        for (const LeftBehind& left : leftBehind()) {
            SCOPED_TRACE(std::string(reach.how) + ": " + left.what);
            WorkerDatabase worker{LoopSteps::create()};
            worker.keepBetweenPages();
            worker.setHost(std::make_shared<PageHost>(DispatchPtr(std::make_shared<Store>(loop))));
            const ConnectionPtr a = reach.connection(worker, file);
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

            const ConnectionPtr b = reach.connection(worker, file);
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
}

// A database file of the program folder whose table t holds one row, `a`.
void makeDatabase(const QString& file, const char* a)
{
    sqlite3* made = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &made), SQLITE_OK);
    const QByteArray sql = QByteArray("CREATE TABLE t (a); INSERT INTO t VALUES ('") + a + "')";
    ASSERT_EQ(sqlite3_exec(made, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(made);
}

QString rowOf(Connection& connection)
{
    const RecordsetPtr rows = pageRuns(connection, u"SELECT a FROM t"_s);
    return rows && !rows->eof() ? rows->value(0).asString() : QString();
}

// What becomes of a file between two pages that open it with GetConnection.
struct Between {
    const char* what;
    std::function<void(const QString& file, const QString& fresh, const QString& outside)> change;
    // The row the second page reads; empty when its GetConnection is refused.
    const char* reads;
    // Whether it gets the first page's connection again.
    bool kept;
    // The refusal's number and a part of its text, when refused.
    int code = 0;
    const char* refusal = "";
};

// A worker keeps a page's GetConnection for the next page of the same file
// only while the path still names the file it opened, as an open would give
// it: a file replaced, moved or removed between the pages is opened anew or
// refused, as the path rules say now, and the old connection is closed,
// never served.
TEST_F(WorkerDatabaseTest, AGetConnectionsFileReplacedMovedOrRemovedBetweenPagesIsNeverServedAgain)
{
    const QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(u"outside.mdb"_s);
    makeDatabase(outside, "outside");
    const auto rename = [](const QString& from, const QString& to) { ASSERT_TRUE(QFile::rename(from, to)); };
    const std::vector<Between> cases = {
        {"nothing", [](const QString&, const QString&, const QString&) {}, "old", true},
        {"another file moved over it",
         [&](const QString& file, const QString& fresh, const QString&) {
             QFile::remove(file);
             rename(fresh, file);
         },
         "new", false},
        {"moved away", [&](const QString& file, const QString&, const QString&) { rename(file, file + u".away"_s); },
         "", false, SQLITE_CANTOPEN, "Could not find file"},
        {"moved away and another put in its place",
         [&](const QString& file, const QString& fresh, const QString&) {
             rename(file, file + u".away"_s);
             rename(fresh, file);
         },
         "new", false},
        {"removed", [](const QString& file, const QString&, const QString&) { ASSERT_TRUE(QFile::remove(file)); }, "",
         false, SQLITE_CANTOPEN, "Could not find file"},
        {"a link to another file in its place",
         [](const QString& file, const QString& fresh, const QString&) {
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QFile::link(fresh, file));
         },
         "new", false},
        {"a link out of the program folder in its place",
         [](const QString& file, const QString&, const QString& out) {
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QFile::link(out, file));
         },
         "", false, SQLITE_CANTOPEN, "is not inside the program folder"},
        // The same file, now one of the server's own by a second name.
        {"hard-linked as one of the server's own files",
         [](const QString& file, const QString&, const QString&) {
             ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                              QFile::encodeName(QFileInfo(file).dir().filePath(u"ov2004.mdb-spare"_s)).constData()),
                       0);
         },
         "", false, SQLITE_CANTOPEN, "is one of the server's own"},
    };
    pages.keepBetweenPages();
    int n = 0;
    for (const Between& between : cases) {
        SCOPED_TRACE(between.what);
        const QString file = folder.file(u"kept%1.mdb"_s.arg(++n));
        const QString fresh = folder.file(u"fresh%1.mdb"_s.arg(n));
        makeDatabase(file, "old");
        makeDatabase(fresh, "new");
        const ConnectionPtr a = ownConnection(pages.openConnection(file));
        ASSERT_TRUE(a);
        ASSERT_EQ(rowOf(*a), u"old"_s);
        pages.endPage(u"html/asp/a.asp"_s);

        between.change(file, fresh, outside);

        const DispatchResult second = pages.openConnection(file);
        const ConnectionPtr b = ownConnection(second);
        EXPECT_EQ(second.ok(), between.code == 0);
        if (b) {
            EXPECT_EQ(b == a, between.kept);
            EXPECT_EQ(rowOf(*b), QString::fromLatin1(between.reads));
        } else {
            EXPECT_EQ(second.error().code, between.code);
            EXPECT_TRUE(second.error().description.contains(QString::fromLatin1(between.refusal)))
                << second.error().description.toStdString();
        }
        if (!between.kept)
            EXPECT_EQ(a->handle(), nullptr) << "the first page's connection is closed";
        pages.endPage(u"html/asp/b.asp"_s);
        QFile::remove(folder.file(u"ov2004.mdb-spare"_s));
    }
}

// Two GetConnections of one file in a page are two connections, each with
// its own transaction; one of them is kept for the next page, whose second
// GetConnection of the file is a new one.
TEST_F(WorkerDatabaseTest, TwoGetConnectionsOfAFileInAPageAreTwoAndOneIsKept)
{
    const QString file = folder.file(u"twice.mdb"_s);
    makeDatabase(file, "old");
    pages.keepBetweenPages();
    const ConnectionPtr first = ownConnection(pages.openConnection(file));
    const ConnectionPtr second = ownConnection(pages.openConnection(file));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    ASSERT_TRUE(first->executeScript(u"BEGIN IMMEDIATE; INSERT INTO t VALUES ('first')"_s));
    EXPECT_TRUE(first->inTransaction());
    EXPECT_FALSE(second->inTransaction());
    EXPECT_EQ(numberOf(*second, u"SELECT COUNT(*) FROM t WHERE a = 'first'"_s), 0);
    testing::internal::CaptureStderr();
    pages.endPage(u"html/asp/twice.asp"_s);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("html/asp/twice.asp left a transaction open"), std::string::npos) << said;
    EXPECT_TRUE((first->handle() == nullptr) != (second->handle() == nullptr)) << "one of them is kept";

    const ConnectionPtr again = ownConnection(pages.openConnection(file));
    const ConnectionPtr another = ownConnection(pages.openConnection(file));
    ASSERT_TRUE(again && another);
    EXPECT_TRUE(again == first || again == second);
    EXPECT_NE(another, first);
    EXPECT_NE(another, second);
    EXPECT_EQ(numberOf(*again, u"SELECT COUNT(*) FROM t WHERE a = 'first'"_s), 0);
    pages.endPage(u"html/asp/again.asp"_s);
}

// A worker keeps the GetConnections of a few files, one page's or many
// pages', and closes the one least recently used past that.
TEST_F(WorkerDatabaseTest, AWorkerKeepsTheGetConnectionsOfAFewFilesTheLeastRecentlyUsedClosedFirst)
{
    pages.keepBetweenPages();
    std::vector<QString> files;
    std::vector<ConnectionPtr> opened;
    for (int i = 0; i <= KeptConnections::Bound; ++i) {
        files.push_back(folder.file(u"file%1.mdb"_s.arg(i)));
        makeDatabase(files.back(), "old");
        opened.push_back(ownConnection(pages.openConnection(files.back())));
        ASSERT_TRUE(opened.back());
        pages.endPage(u"html/asp/one.asp"_s);
    }
    EXPECT_EQ(opened.front()->handle(), nullptr) << "the least recently used is closed";
    // The one used again becomes the most recently used.
    EXPECT_EQ(ownConnection(pages.openConnection(files[1])), opened[1]);
    pages.endPage(u"html/asp/one.asp"_s);
    const ConnectionPtr reopened = ownConnection(pages.openConnection(files[0]));
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, opened[0]);
    pages.endPage(u"html/asp/one.asp"_s);
    EXPECT_EQ(opened[2]->handle(), nullptr);
    for (const std::size_t i : {std::size_t{1}, std::size_t{3}, std::size_t{4}}) {
        SCOPED_TRACE(i);
        EXPECT_NE(opened[i]->handle(), nullptr);
        EXPECT_EQ(ownConnection(pages.openConnection(files[i])), opened[i]);
    }
    pages.endPage(u"html/asp/all.asp"_s);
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

// A GetConnection kept is let go as the data store's is: when a hold asks,
// idle or at the end of a page that did not take it, and never kept while a
// copy of the server's file is under way; a page that takes every kept
// connection into its use is no longer said to keep one.
TEST_F(WorkerDatabaseTest, AKeptGetConnectionGoesWhenAHoldAsksAndIsNotKeptDuringACopy)
{
    const QString file = loop->cnn->connectionString();
    const QString other = folder.file(u"other.mdb"_s);
    makeDatabase(other, "other");
    pages.keepBetweenPages();
    const ConnectionPtr a = ownConnection(pages.openConnection(file));
    ASSERT_TRUE(a);
    pages.endPage(u"html/asp/a.asp"_s);
    ASSERT_NE(a->handle(), nullptr);
    EXPECT_TRUE(WriteTurn::anyKeepsConnection());
    EXPECT_FALSE(pages.mustLetGo());
    WriteTurn::askToLetGo();
    EXPECT_TRUE(pages.mustLetGo());
    pages.letGo();
    EXPECT_EQ(a->handle(), nullptr);
    EXPECT_FALSE(WriteTurn::anyKeepsConnection());

    // Taken into a page's use, it is no idle worker's; one left unused is.
    const ConnectionPtr own = ownConnection(pages.openConnection(file));
    ASSERT_TRUE(connectionOf(pages.dataStore()));
    pages.endPage(u"html/asp/both.asp"_s);
    EXPECT_TRUE(WriteTurn::anyKeepsConnection());
    ASSERT_EQ(ownConnection(pages.openConnection(file)), own);
    EXPECT_TRUE(WriteTurn::anyKeepsConnection()) << "the data store's is still kept unused";
    ASSERT_TRUE(connectionOf(pages.dataStore()));
    EXPECT_FALSE(WriteTurn::anyKeepsConnection());
    pages.endPage(u"html/asp/both.asp"_s);

    // A hold asks while a page that does not take it runs: gone at that page's end.
    WriteTurn::askToLetGo();
    pages.endPage(u"html/asp/without.asp"_s);
    EXPECT_EQ(own->handle(), nullptr);
    EXPECT_FALSE(WriteTurn::anyKeepsConnection());

    WriteTurn::copyBegins();
    const ConnectionPtr during = ownConnection(pages.openConnection(other));
    ASSERT_TRUE(during);
    pages.endPage(u"html/asp/during.asp"_s);
    WriteTurn::copyEnds();
    EXPECT_EQ(during->handle(), nullptr);
    EXPECT_FALSE(WriteTurn::anyKeepsConnection());
}

} // namespace
} // namespace ov
