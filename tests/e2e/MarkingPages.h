#pragma once

// Pages a test writes into the server's html folder that mark in the event
// log what they do, so that the test acts on what a page is doing, never on
// the speed of the machine.
#include "tests/e2e/BillingServer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RawHttpClient.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace ov::test {

// A page's own connection to the server's database, as docs/console-pages.md
// writes it, with a mark of its own and a count of marks. A page holds every
// recordset it was handed until it ends, so a page that waits for a mark asks
// at most about once in 2 ms: asked as fast as statements run, a wait of some
// seconds would reach the page's memory limit.
inline const QByteArray MarkingConnection = R"js(var cn = Orvane.GetConnection(Server.MapPath("/") + "/../ov2004.mdb");
function mark(text) { cn.Execute("INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('page', '" + text + "')"); }
var marksAsked = 0;
function marks(text) {
    while (Date.now() - marksAsked < 2) {}
    marksAsked = Date.now();
    return cn.Execute("SELECT COUNT(*) AS n FROM EventLog WHERE elEvent = '" + text + "'")("n");
}
)js";

// html/asp/<name>: the marking connection, then the script.
inline void writeMarkingPage(const BillingServer& s, const QString& name, const QByteArray& script)
{
    QDir().mkpath(s.server.file(QStringLiteral("html/asp")));
    QFile file(s.server.file(QStringLiteral("html/asp/") + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<% " + MarkingConnection + script + " %>");
}

// How long a test waits for a page's mark: far beyond what a page takes.
constexpr int MarkWaitMs = 30000;

// Whether the event log holds the mark count times within the wait.
inline ::testing::AssertionResult marked(const BillingServer& s, const QString& text, int count = 1,
                                         int timeoutMs = MarkWaitMs)
{
    const QString query = QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE elEvent = '%1'")
                              .arg(QString(text).replace(QStringLiteral("'"), QStringLiteral("''")));
    if (runEventsUntil([&] { return s.one(query).toInt() >= count; }, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not marked: " << text.toStdString();
}

// A request sent on a connection of its own, its answer read later.
inline std::unique_ptr<RawHttpClient> ask(const BillingServer& s, const QByteArray& target)
{
    auto client = std::make_unique<RawHttpClient>(s.server.httpPort());
    EXPECT_TRUE(client->connectToServer());
    client->send("GET", target);
    return client;
}

// The page worker processes of the server, with the processor time each has used.
inline std::vector<std::pair<pid_t, long long>> pageWorkersOf(qint64 server)
{
    std::vector<std::pair<pid_t, long long>> workers;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        if (!command.readAll().contains("--page-worker"))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12 && fields[1].toLongLong() == server)
            workers.emplace_back(pid, fields[11].toLongLong() + fields[12].toLongLong());
    }
    return workers;
}

} // namespace ov::test
