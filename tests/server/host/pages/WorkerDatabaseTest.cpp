// A page's data objects end with the page: every connection it had is
// closed, and a transaction one still held is undone and logged.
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

} // namespace
} // namespace ov
