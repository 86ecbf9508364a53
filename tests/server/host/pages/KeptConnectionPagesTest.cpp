// A worker keeps its connections between pages (its data store's, its
// GetConnections'): a hold of the database file (a compaction's, a
// restore's) asked while the worker is idle gets the file, and asked while
// its page runs fails as it always did, waiting for nobody.
#include "tests/server/host/pages/StorePages.h"

#include "common/settings/RegistryModule.h"
#include "server/datastore/DatabaseHold.h"
#include "server/datastore/WriteTurn.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// "Orvane" as a page's worker has it: its data store, and GetConnection,
// which the worker checks and opens itself.
class StoreAndConnections : public Dispatchable<StoreAndConnections> {
public:
    explicit StoreAndConnections(OVdbPtr db) : db_(std::move(db)) {}
    static const MemberTable<StoreAndConnections>& members()
    {
        static const MemberTable<StoreAndConnections> table =
            MemberTable<StoreAndConnections>(u"OVConnection"_s)
                .method(u"OVDatabase"_s, [](StoreAndConnections& s) { return DispatchPtr(s.db_); })
                .method(u"GetConnection"_s, [](StoreAndConnections&, const QString&) {
                    return DispatchResult::failure(Failure{1, u"Orvane"_s, u"Not opened by the worker"_s});
                });
        return table;
    }

private:
    OVdbPtr db_;
};

// How a page reaches the server's database file: `cnn` is the connection.
const char* const Reaches[] = {
    "var cnn = Orvane.OVDatabase().cnn;\n",
    "var cnn = Orvane.GetConnection('ov2004.mdb');\n",
};

QByteArray page(const char* reach, const QByteArray& script)
{
    return "<% " + QByteArray(reach) + script + " %>";
}

const QByteArray Reads = "Response.Write(cnn.Execute('SELECT COUNT(*) AS n FROM Employees')('n'));";

class KeptConnectionPages : public test::StorePages {
protected:
    void SetUp() override
    {
        StorePages::SetUp();
        host.publishObject(u"Orvane"_s, std::make_shared<StoreAndConnections>(db));
        RegistryModule::SaveRegSetting(u"WebHost"_s, u"PageWorkers"_s, u"1"_s);
        startEngine();
        file = db->cnn->connectionString();
    }

    // Nothing of the loop's own keeps the file open meanwhile.
    Expected<std::unique_ptr<DatabaseHold>, QString> holdWithoutTheLoop()
    {
        db->cnn->close();
        auto hold = DatabaseHold::take(file);
        return hold;
    }

    QString file;
};

TEST_F(KeptConnectionPages, AHoldGetsTheFileWhileTheIdleWorkerKeepsItsConnection)
{
    for (const char* reach : Reaches) {
        SCOPED_TRACE(reach);
        startEngine(); // a worker that keeps nothing yet
        ASSERT_EQ(run(u"ovm/reads.asp"_s, page(reach, Reads)), 200) << said;
        const QByteArray employees = body;
        ASSERT_TRUE(WriteTurn::anyKeepsConnection()) << "the idle worker keeps its connection";
        {
            const auto hold = holdWithoutTheLoop();
            ASSERT_TRUE(hold) << hold.error().toStdString();
            // The worker takes its mark down just after it has closed what it kept.
            EXPECT_TRUE(test::runEventsUntil([] { return !WriteTurn::anyKeepsConnection(); }, PageWaitMs));
        }
        ASSERT_TRUE(db->cnn->open(file));
        for (int next = 0; next < 2; ++next) {
            EXPECT_EQ(run(u"ovm/reads.asp"_s, page(reach, Reads)), 200) << said;
            EXPECT_EQ(body, employees);
        }
    }
}

TEST_F(KeptConnectionPages, AHoldAskedWhileThePageRunsFailsAsBeforeAndTheNextGetsTheFile)
{
    for (const char* reach : Reaches) {
        SCOPED_TRACE(reach);
        startEngine();
        // Kept from a page before.
        ASSERT_EQ(run(u"ovm/reads.asp"_s, page(reach, Reads)), 200) << said;
        const WebResponsePtr waits = start(
            u"ovm/waits.asp"_s,
            page(reach, "cnn.Execute(\"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('page', 'runs')\");\n"
                        "while (cnn.Execute(\"SELECT COUNT(*) AS n FROM EventLog WHERE elEvent = 'go'\")('n') == 0) {}\n"
                        "Response.Write('done');"));
        ASSERT_TRUE(test::runEventsUntil([&] { return eventLog().contains(u"runs"_s); }, PageWaitMs));
        EXPECT_FALSE(WriteTurn::anyKeepsConnection()) << "a page's connection in use is no idle worker's";
        {
            const auto hold = holdWithoutTheLoop();
            ASSERT_FALSE(hold);
            EXPECT_TRUE(hold.error().contains(u"open in another connection"_s)) << hold.error().toStdString();
        }
        ASSERT_TRUE(db->cnn->open(file));
        ASSERT_TRUE(db->cnn->executeScript(u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('test', 'go')"_s));
        ASSERT_TRUE(test::runEventsUntil([&] { return waits->isEnded(); }, PageWaitMs));
        EXPECT_EQ(waits->body(), "done");
        {
            const auto hold = holdWithoutTheLoop();
            EXPECT_TRUE(hold) << hold.error().toStdString();
        }
        ASSERT_TRUE(db->cnn->open(file));
        ASSERT_TRUE(db->cnn->executeScript(u"DELETE FROM EventLog WHERE elEvent IN ('runs', 'go')"_s));
    }
}

// A page's write held past the pages' bound is undone whole, and a page
// stopped at its time limit inside a statement ends there; either way the
// next page on the worker reads and writes as any other.
TEST_F(KeptConnectionPages, AfterAWriteUndoneForItsHoldOrAPageStoppedMidStatementTheNextPageWorks)
{
    // Ample for the pages that end by themselves, on a loaded machine too.
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"10"_s);
    startEngine();
    const QByteArray longWrite =
        "<% var db = Orvane.OVDatabase(); var said = 'written';\n"
        "try { db.cnn.Execute(\"INSERT INTO EventLog (elWorkstation, elEvent) WITH RECURSIVE n(i) AS (SELECT 1 "
        "UNION ALL SELECT i + 1 FROM n WHERE i < 1000000000) SELECT 'page', 'long' FROM n\"); } "
        "catch (e) { said = e.description; }\n"
        "Response.Write(said); %>";
    const QByteArray endless = "<% var db = Orvane.OVDatabase();\n"
                               "db.cnn.Execute('WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                               "SELECT COUNT(*) AS c FROM n'); %>";
    const QByteArray writes = "<% var db = Orvane.OVDatabase();\n"
                              "db.cnn.Execute(\"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('page', 'next')\");\n"
                              "Response.Write(db.cnn.Execute(\"SELECT COUNT(*) AS n FROM EventLog WHERE elEvent = 'long'\")('n')); %>";

    ASSERT_EQ(run(u"ovm/long.asp"_s, longWrite), 200) << said;
    EXPECT_TRUE(body.contains("undone whole")) << body.constData();
    ASSERT_EQ(run(u"ovm/writes.asp"_s, writes), 200) << said;
    EXPECT_EQ(body, "0");

    EXPECT_EQ(run(u"ovm/endless.asp"_s, endless), 500);
    EXPECT_NE(said.find("time-out"), std::string::npos) << said;
    ASSERT_EQ(run(u"ovm/writes.asp"_s, writes), 200) << said;
    EXPECT_EQ(body, "0");
    EXPECT_EQ(eventLog().count(u"next"_s), 2);
}

} // namespace
} // namespace ov
