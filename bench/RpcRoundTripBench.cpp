// Small round-trip calls from one client to an object server on loopback.
// The server runs its own event loop on a second thread, as it would in its own process.
//
// The anchor, taken in turns with the calls in the same run: a bare request
// and answer over a Unix stream socket pair, with an answering thread, in
// frames of the sizes the small call's request and result have. "ratio" is
// call / bare round trip.

#include "common/automation/MemberTable.h"
#include "bench/AnchorTimer.h"
#include "common/rpc/FrameCodec.h"
#include "common/rpc/Message.h"
#include "common/rpc/ObjectClient.h"
#include "common/rpc/ObjectServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <future>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace ov;

constexpr const char* BenchAccessCode = "bench";

class Counter : public Dispatchable<Counter> {
public:
    static const MemberTable<Counter>& members()
    {
        // Built on the first call and then shared by all Counter objects; the handlers get the
        // object they act on as their first parameter, so the table itself holds no state of a
        // counter.
        static const MemberTable<Counter> table = MemberTable<Counter>(QStringLiteral("Counter"))
            .method(QStringLiteral("Add"), [](Counter& c, Arguments& a) {
                // The sum lives in the object and carries over between calls: from 0, a hundred
                // add(1) calls leave it at 100, and each answer is the total so far.
                c.total += argumentAt(a, 0).asLong();
                return DispatchResult(Variant(c.total));
            })
            .method(QStringLiteral("Describe"), [](Counter&, Arguments& a) {
                // Makes sure slot 0 exists however many arguments came in. The text goes back
                // through that slot; the return value is only true.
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
    // May be called once per thread object, since a promise hands out its future a single time and
    // throws on a second request.
    std::future<bool> ready() { return listening_.get_future(); }

protected:
    void run() override
    {
        // Built inside run() so that the server is created, served by exec() and destroyed on this
        // thread; the QThread object itself belongs to the thread that made it.
        rpc::ObjectServer server(path_);
        server.setAccessCheck([](const QString& code) { return code == QLatin1String(BenchAccessCode); });
        server.registerClass(QStringLiteral("Bench.Counter"), [] { return std::make_shared<Counter>(); });
        // Set on failure as well as success, since the Loopback constructor blocks on it.
        listening_.set_value(server.listen());
        exec();
    }

private:
    QString path_;
    std::promise<bool> listening_;
};

struct Loopback {
    // The counter stays null if listening or connecting fails, which is what the benchmarks test
    // before they measure.
    Loopback() : server(dir.filePath(QStringLiteral("bench.sock")))
    {
        std::future<bool> ready = server.ready();
        server.start();
        if (ready.get() && client.connectToServer(server_path(), QString::fromLatin1(BenchAccessCode)))
            counter = client.create(QStringLiteral("Bench.Counter")).value().asObject();
    }
    ~Loopback()
    {
        // The remote object is let go while the connection is still up. The thread must then have
        // finished before its QThread is destroyed, hence quit() and wait().
        counter.reset();
        client.disconnectFromServer();
        server.quit();
        server.wait();
    }
    QString server_path() const { return dir.filePath(QStringLiteral("bench.sock")); }

    // Declared before the server, whose initializer takes its path from it, and so also removed
    // after it.
    QTemporaryDir dir;
    ServerThread server;
    rpc::ObjectClient client;
    DispatchPtr counter;
};

void ensureApplication()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so they are static.
    // The application is made once and left in place for later benchmarks.
    static int argc = 1;
    static char name[] = "bench_rpc";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The frames of "add(1)" and of its answer, as the protocol writes them.
QByteArray smallCallFrame()
{
    return rpc::FrameCodec::encode(rpc::Message::call(1, 1, QStringLiteral("add"), CallKind::Method,
                                                      QCborArray{QCborArray{3, 1}}).toCbor());
}
QByteArray smallResultFrame()
{
    return rpc::FrameCodec::encode(rpc::Message::result(1, QCborArray{3, 1}, QCborArray{QCborArray{3, 1}}).toCbor());
}

// A stream socket may deliver a frame in pieces: 40 bytes arriving as 30 and 10 take size from 40
// to 10 to 0. End of stream and errors both give false.
bool readExactly(int fd, char* into, qsizetype size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, into, static_cast<size_t>(size));
        if (got <= 0)
            return false;
        into += got;
        size -= got;
    }
    return true;
}

// A request and its answer over a bare socket pair: the floor of a round trip.
class BareRoundTrip {
public:
    BareRoundTrip() : request_(smallCallFrame()), answer_(smallResultFrame())
    {
        int ends[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
        client_ = ends[0];
        server_ = ends[1];
        // Started last, once both frames and both descriptors it uses are set.
        answering_ = std::thread([this] {
            QByteArray in(request_.size(), Qt::Uninitialized);
            while (readExactly(server_, in.data(), in.size()))
                if (::write(server_, answer_.constData(), static_cast<size_t>(answer_.size())) != answer_.size())
                    return;
        });
    }
    ~BareRoundTrip()
    {
        ::shutdown(client_, SHUT_RDWR);
        // The shutdown ends the thread's blocked read, so the join returns; the descriptors are
        // closed only after that, when no thread uses them.
        answering_.join();
        ::close(client_);
        ::close(server_);
    }
    void once()
    {
        QByteArray in(answer_.size(), Qt::Uninitialized);
        if (::write(client_, request_.constData(), static_cast<size_t>(request_.size())) == request_.size())
            readExactly(client_, in.data(), in.size());
    }

private:
    QByteArray request_;
    QByteArray answer_;
    int client_ = -1;
    int server_ = -1;
    std::thread answering_;
};

void BM_RpcSmallCall(benchmark::State& state)
{
    ensureApplication();
    Loopback loop;
    if (!loop.counter) {
        state.SkipWithError("no server");
        return;
    }
    BareRoundTrip bare;
    constexpr int Batch = 100;
    bench::AnchorTimer timer(Batch);
    for (auto _ : state) {
        timer.subject([&] {
            for (int i = 0; i < Batch; ++i) {
                DispatchResult result = loop.counter->call(QStringLiteral("add"), {Variant(1)});
                benchmark::DoNotOptimize(result);
            }
        });
        // The bare round trips run with the benchmark's clock stopped, so they count in the ratio
        // but not in the reported call time.
        state.PauseTiming();
        timer.anchor([&] {
            for (int i = 0; i < Batch; ++i)
                bare.once();
        });
        state.ResumeTiming();
    }
    // One iteration is a whole batch: 50 iterations count as 5000 calls.
    state.SetItemsProcessed(state.iterations() * Batch);
    timer.report(state);
}
// Wall time, because the work done on the server's thread would be missing from this thread's CPU
// time.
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
        // A fresh list with one empty slot for each call, so that no call starts with text left by
        // an earlier one.
        Arguments args{Variant()};
        DispatchResult result = loop.counter->invoke(QStringLiteral("Describe"), CallKind::Method, args);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RpcByReferenceCall)->UseRealTime();

} // namespace
