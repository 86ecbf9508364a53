#pragma once

// Pages run by a page engine whose "Orvane" hands out a real data store on a
// fresh program folder's database: for tests of what pages leave in the
// database and what they cost.
#include "common/automation/MemberTable.h"
#include "server/datastore/OVdb.h"
#include "server/host/pages/workers/PageEngine.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace ov::test {

// A stand-in for the published "Orvane": its data store only.
class StoreOnly : public Dispatchable<StoreOnly> {
public:
    explicit StoreOnly(OVdbPtr db) : db_(std::move(db)) {}
    static const MemberTable<StoreOnly>& members()
    {
        static const MemberTable<StoreOnly> table = MemberTable<StoreOnly>(QStringLiteral("Store"))
                                                        .method(QStringLiteral("OVDatabase"),
                                                                [](StoreOnly& s) { return DispatchPtr(s.db_); });
        return table;
    }

private:
    OVdbPtr db_;
};

class StorePages : public ::testing::Test {
protected:
    // How long a test waits for a page's answer: far beyond any page's limit here.
    static constexpr int PageWaitMs = 120000;

    void SetUp() override
    {
        useQtApplication();
        const Expected<OVdbPtr> opened = OVdb::openProgramDatabase();
        ASSERT_TRUE(opened) << opened.error().toString().toStdString();
        db = *opened;
        QDir(folder.path()).mkpath(QStringLiteral("html/ovm"));
        host.setRoot(folder.file(QStringLiteral("html")));
        host.publishObject(QStringLiteral("Orvane"), std::make_shared<StoreOnly>(db));
        startEngine();
    }

    // A new engine, taking the settings as they are now.
    void startEngine() { engine = std::make_unique<PageEngine>(host); }

    // Writes the page (a path from the html folder) and runs it: its status.
    int run(const QString& relative, const QByteArray& source)
    {
        testing::internal::CaptureStderr();
        const WebResponsePtr response = start(relative, source);
        EXPECT_TRUE(runEventsUntil([&] { return response->isEnded(); }, PageWaitMs));
        said = testing::internal::GetCapturedStderr();
        body = response->body();
        return response->status();
    }

    // Writes the page and starts it, its answer to come.
    WebResponsePtr start(const QString& relative, const QByteArray& source)
    {
        QFile file(QDir(folder.file(QStringLiteral("html"))).filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(source);
        file.close();
        const auto request = std::make_shared<WebRequest>(
            WebRequest::Parts{QStringLiteral("GET"), "/" + relative.toUtf8(), {}, {}, QHostAddress::LocalHost});
        auto response = std::make_shared<WebResponse>();
        engine->runPage(QFileInfo(file).canonicalFilePath(), request, response);
        return response;
    }

    QStringList eventLog()
    {
        QStringList lines;
        for (auto rs = db->cnn->execute(QStringLiteral("SELECT elEvent FROM EventLog ORDER BY rowid")); !rs->eof();
             rs->moveNext())
            lines << rs->value(0).asString();
        return lines;
    }

    TempFolder folder;
    OVdbPtr db;
    WebHost host;
    std::unique_ptr<PageEngine> engine;
    std::string said;   // the last page's standard error
    QByteArray body;    // the last page's answer
};

} // namespace ov::test
