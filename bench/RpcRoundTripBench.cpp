// Small round-trip calls from one client to an object server on loopback.
// The server runs its own event loop on a second thread, as it would in its own process.

#include "common/automation/MemberTable.h"
#include "common/rpc/ObjectClient.h"
#include "common/rpc/ObjectServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <future>

namespace {

using namespace ov;

constexpr const char* BenchAccessCode = "bench";

class Counter : public Dispatchable<Counter> {
public:
    static const MemberTable<Counter>& members()
    {
        static const MemberTable<Counter> table = MemberTable<Counter>(QStringLiteral("Counter"))
            .method(QStringLiteral("Add"), [](Counter& c, Arguments& a) {
                c.total += argumentAt(a, 0).asLong();
                return DispatchResult(Variant(c.total));
            })
            .method(QStringLiteral("Describe"), [](Counter&, Arguments& a) {
                a.resize(1);
                a[0] = Variant(QStringLiteral("PC07 is billing"));
                return DispatchResult(Variant(true));
            });
        return table;
    }
    std::int32_t total = 0;
};

class ServerThread : public QThread {
public:
    explicit ServerThread(QString path) : path_(std::move(path)) {}
    std::future<bool> ready() { return listening_.get_future(); }

protected:
    void run() override
    {
        rpc::ObjectServer server(path_);
        server.setAccessCheck([](const QString& code) { return code == QLatin1String(BenchAccessCode); });
        server.registerClass(QStringLiteral("Bench.Counter"), [] { return std::make_shared<Counter>(); });
        listening_.set_value(server.listen());
        exec();
    }

private:
    QString path_;
    std::promise<bool> listening_;
};

struct Loopback {
    Loopback() : server(dir.filePath(QStringLiteral("bench.sock")))
    {
        std::future<bool> ready = server.ready();
        server.start();
        if (ready.get() && client.connectToServer(server_path(), QString::fromLatin1(BenchAccessCode)))
            counter = client.create(QStringLiteral("Bench.Counter")).value().asObject();
    }
    ~Loopback()
    {
        counter.reset();
        client.disconnectFromServer();
        server.quit();
        server.wait();
    }
    QString server_path() const { return dir.filePath(QStringLiteral("bench.sock")); }

    QTemporaryDir dir;
    ServerThread server;
    rpc::ObjectClient client;
    DispatchPtr counter;
};

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_rpc";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void BM_RpcSmallCall(benchmark::State& state)
{
    ensureApplication();
    Loopback loop;
    if (!loop.counter) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        DispatchResult result = loop.counter->call(QStringLiteral("add"), {Variant(1)});
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RpcSmallCall)->UseRealTime();

void BM_RpcByReferenceCall(benchmark::State& state)
{
    ensureApplication();
    Loopback loop;
    if (!loop.counter) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        Arguments args{Variant()};
        DispatchResult result = loop.counter->invoke(QStringLiteral("Describe"), CallKind::Method, args);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RpcByReferenceCall)->UseRealTime();

} // namespace
