// A worker keeps its data store's connection between pages: a hold of the
// database file (a compaction's, a restore's) asked while the worker is idle
// gets the file, and asked while its page runs fails as it always did,
// waiting for nobody.
#include "tests/server/host/pages/StorePages.h"

#include "common/settings/RegistryModule.h"
#include "server/datastore/DatabaseHold.h"
#include "server/datastore/WriteTurn.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

const QByteArray Reads =
    "<% var db = Orvane.OVDatabase();\n"
    "Response.Write(db.cnn.Execute('SELECT COUNT(*) AS n FROM Employees')('n')); %>";

class KeptConnectionPages : public test::StorePages {
protected:
    void SetUp() override
    {
        StorePages::SetUp();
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
    ASSERT_EQ(run(u"ovm/reads.asp"_s, Reads), 200) << said;
    const QByteArray employees = body;
    ASSERT_TRUE(WriteTurn::anyKeepsConnection()) << "the idle worker keeps its connection";
    {
        const auto hold = holdWithoutTheLoop();
        ASSERT_TRUE(hold) << hold.error().toStdString();
        EXPECT_FALSE(WriteTurn::anyKeepsConnection());
    }
    ASSERT_TRUE(db->cnn->open(file));
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(run(u"ovm/reads.asp"_s, Reads), 200) << said;
        EXPECT_EQ(body, employees);
    }
}

TEST_F(KeptConnectionPages, AHoldAskedWhileThePageRunsFailsAsBeforeAndTheNextGetsTheFile)
{
    const WebResponsePtr page = start(u"ovm/waits.asp"_s,
                                      "<% var db = Orvane.OVDatabase();\n"
                                      "db.cnn.Execute(\"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('page', 'runs')\");\n"
                                      "while (db.cnn.Execute(\"SELECT COUNT(*) AS n FROM EventLog WHERE elEvent = 'go'\")('n') == 0) {}\n"
                                      "Response.Write('done'); %>");
    ASSERT_TRUE(test::runEventsUntil([&] { return eventLog().contains(u"runs"_s); }, PageWaitMs));
    EXPECT_FALSE(WriteTurn::anyKeepsConnection()) << "a page's connection in use is no idle worker's";
    {
        const auto hold = holdWithoutTheLoop();
        ASSERT_FALSE(hold);
        EXPECT_TRUE(hold.error().contains(u"open in another connection"_s)) << hold.error().toStdString();
    }
    ASSERT_TRUE(db->cnn->open(file));
    ASSERT_TRUE(db->cnn->executeScript(u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('test', 'go')"_s));
    ASSERT_TRUE(test::runEventsUntil([&] { return page->isEnded(); }, PageWaitMs));
    EXPECT_EQ(page->body(), "done");
    const auto hold = holdWithoutTheLoop();
    EXPECT_TRUE(hold) << hold.error().toStdString();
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
