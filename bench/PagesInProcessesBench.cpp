// Pages in worker processes beside pages on worker threads, the same pages on
// the real server over loopback, each figure beside the anchor measured in
// the same run: the server built before pages left the process (the program
// OV_TODAY_SERVER names, built from the same tree without them), started over
// the same database in alternating rounds. Pages: one without data objects,
// one reading one customer through the data store and one through a
// connection of its own (GetConnection), a total over 100,000 bills and one
// making 100 calls into the hub's objects, each at 1, 4 and 16 connections;
// pages per second (aim: each at least the anchor's), and the resident size
// of the server and of each of its workers after the rounds.
#include "bench/MonthOfBills.h"
#include "bench/PagesPerSecond.h"
#include "bench/ProcessStatus.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;
using test::RawHttpClient;
using test::ServerUnderTest;

constexpr int Rounds = 3;
constexpr int PagesPerRound = 48;
constexpr int ConnectionCounts[] = {1, 4, 16};

struct Page {
    const char* name;
    QByteArray script;
};

const std::vector<Page>& pages()
{
    static const std::vector<Page> list{
        {"empty", "Response.Write('ok');"},
        {"customer",
         "var rs = Orvane.OVDatabase().cnn.Execute(\"SELECT cID, cCredit FROM Customers WHERE cID = 'c1'\");"
         "Response.Write(rs('cID') + ' ' + rs('cCredit'));"},
        {"own",
         "var rs = Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb')"
         ".Execute(\"SELECT cID, cCredit FROM Customers WHERE cID = 'c1'\");"
         "Response.Write(rs('cID') + ' ' + rs('cCredit'));"},
        {"total", "Response.Write(Orvane.OVDatabase().cnn.Execute('SELECT SUM(bAmount) AS t FROM Billing')('t'));"},
        {"hub", "var hub = Orvane.Workstations(OVAccessCode); var n = 0;"
                "for (var i = 0; i < 100; ++i) n += hub.Count; Response.Write(n);"},
    };
    return list;
}

// A server of the given program over a database of 100,000 bills and 50 customers.
std::unique_ptr<ServerUnderTest> serverOf(const QString& program)
{
    auto server = std::make_unique<ServerUnderTest>(program);
    QDir().mkpath(server->file(u"html/asp"_s));
    for (const Page& page : pages()) {
        QFile file(server->file(u"html/asp/%1.asp"_s.arg(QString::fromLatin1(page.name))));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("<% " + page.script + " %>");
    }
    if (!server->start())
        return nullptr;
    server->runSql(bench::monthOfBills(100000)
                   + u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
                     "INSERT INTO Customers (cID, cCredit) SELECT 'c' || i, i FROM n;"_s);
    return server;
}

// Pages per second of `page` over `count` asks on `connections` connections at once.
double pagesPerSecond(const ServerUnderTest& server, const Page& page, int connections, int count)
{
    return bench::pagesPerSecond(server.httpPort(), "/asp/" + QByteArray(page.name) + ".asp", connections, count, 60000);
}

std::vector<qint64> workersOf(qint64 server)
{
    std::vector<qint64> workers;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        QFile command(u"/proc/%1/cmdline"_s.arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (command.readAll().contains("--page-worker") && fields.size() > 1 && fields[1].toLongLong() == server)
            workers.push_back(pid);
    }
    return workers;
}

void PagesInProcesses(benchmark::State& state)
{
    const QString today = qEnvironmentVariable("OV_TODAY_SERVER");
    if (today.isEmpty()) {
        state.SkipWithError("OV_TODAY_SERVER names no server built before pages left the process");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<ServerUnderTest> anchor = serverOf(today);
        std::unique_ptr<ServerUnderTest> workers = serverOf(QStringLiteral(OV_SERVER_PROGRAM));
        if (!anchor || !workers) {
            state.SkipWithError("a server did not start");
            return;
        }
        std::printf("%-12s %11s %14s %14s %8s\n", "page", "connections", "threads p/s", "processes p/s", "ratio");
        for (const Page& page : pages()) {
            for (const int connections : ConnectionCounts) {
                // Warm: the page compiled before the rounds.
                pagesPerSecond(*anchor, page, connections, connections);
                pagesPerSecond(*workers, page, connections, connections);
                std::vector<double> old, now;
                for (int round = 0; round < Rounds; ++round) {
                    old.push_back(pagesPerSecond(*anchor, page, connections, PagesPerRound));
                    now.push_back(pagesPerSecond(*workers, page, connections, PagesPerRound));
                }
                std::sort(old.begin(), old.end());
                std::sort(now.begin(), now.end());
                const double o = old[old.size() / 2], n = now[now.size() / 2];
                std::printf("%-12s %11d %14.1f %14.1f %8.2f\n", page.name, connections, o, n, o > 0 ? n / o : 0.0);
                state.counters[std::string(page.name) + '_' + std::to_string(connections) + "_ratio"] =
                    o > 0 ? n / o : 0.0;
            }
        }
        std::printf("server resident: threads %lld kB, processes %lld kB\n", bench::processStatusKb(anchor->processId()),
                    bench::processStatusKb(workers->processId()));
        for (const qint64 worker : workersOf(workers->processId()))
            std::printf("  worker %lld resident %lld kB\n", worker, bench::processStatusKb(worker));
        anchor->terminate();
        workers->terminate();
    }
}

BENCHMARK(PagesInProcesses)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
