// A separate process for the socket tests: an object server with test classes,
// or a client that is killed while its call is in progress.
//   rpc_test_peer server <socket> [outgoing limit in bytes]
//   rpc_test_peer client <socket>

#include "common/automation/Conversions.h"
#include "common/automation/LaterAnswer.h"
#include "common/automation/MemberTable.h"
#include "common/rpc/ObjectClient.h"
#include "common/rpc/ObjectServer.h"
#include "tests/rpc/PeerAccessCode.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

using namespace ov;

// How long the killed client's last call keeps the server busy.
constexpr int ClientCallMs = 500;

// Points at the local object in runServer, which sets it before listening, so the Handles and
// Clients members find it set when a client calls them.
rpc::ObjectServer* server = nullptr;
// Nothing here removes an entry or looks for duplicates: a callback registered twice is counted
// twice and receives each tick twice.
std::vector<DispatchPtr> callbacks; // every registered callback, as the hub keeps them
// The calls answered later, in the order they came, until settled.
std::vector<std::shared_ptr<LaterAnswer>> laterAnswers;

Variant number(std::size_t n)
{
    return Variant(static_cast<std::int32_t>(n));
}

// Sends Tick(1..n) to each registered callback; the number of calls that went out.
int broadcast(const Variant& first, int count)
{
    // With an empty first value and a count of 3, each callback gets 1, 2, 3 before the next one's
    // turn; two callbacks that both accept give 6. A first value of 7 would send 7 three times
    // instead. A failed call adds 0 and does not stop the rest, and a count of zero or less sends
    // nothing.
    int delivered = 0;
    // Loops over a copy, because a Register carried out during one of the calls would append to
    // callbacks and could invalidate the iteration.
    for (const DispatchPtr& callback : std::vector<DispatchPtr>(callbacks))
        for (int i = 0; i < count; ++i)
            delivered += callback->call(QStringLiteral("Tick"), {first.isEmpty() ? Variant(i + 1) : first}).ok();
    return delivered;
}

// The object that NewChild hands out. It has no state; a client creates several just to hold
// handles on the server.
class Child : public Dispatchable<Child> {
public:
    static const MemberTable<Child>& members()
    {
        static const MemberTable<Child> table = MemberTable<Child>(QStringLiteral("Child"))
            .get(QStringLiteral("Name"), [](Child&, Arguments&) { return DispatchResult(Variant("child")); });
        return table;
    }
};

// The class that clients create and call. Only the label belongs to the single object; callbacks
// and waiting answers are kept per process, so one client's call can reach a callback or settle an
// answer that came from another.
class TestObject : public Dispatchable<TestObject> {
public:
    static const MemberTable<TestObject>& members()
    {
        static const MemberTable<TestObject> table = MemberTable<TestObject>(QStringLiteral("TestObject"))
            .method(QStringLiteral("Echo"), [](TestObject&, Arguments& a) { return DispatchResult(argumentAt(a, 0)); })
            .method(QStringLiteral("Swap"), [](TestObject&, Arguments& a) {
                // Makes sure both places exist before the swap, whatever the caller passed. The
                // result travels in the arguments, not in the return value: (1, 2) becomes (2, 1),
                // and a single 1 becomes a default value followed by 1.
                a.resize(2);
                std::swap(a[0], a[1]);
                return DispatchResult();
            })
            .get(QStringLiteral("Label"), [](TestObject& t, Arguments&) { return DispatchResult(Variant(t.label)); })
            .let(QStringLiteral("Label"), [](TestObject& t, Arguments& a) {
                t.label = textOf(argumentAt(a, 0));
                return DispatchResult();
            })
            .method(QStringLiteral("NewChild"), [](TestObject&, Arguments&) {
                // The returned value holds the only reference, so the child lives just as long as
                // whoever receives that value keeps it.
                return DispatchResult(Variant(DispatchPtr(std::make_shared<Child>())));
            })
            .method(QStringLiteral("Register"), [](TestObject&, Arguments& a) {
                callbacks.push_back(argumentAt(a, 0).asObject());
                return DispatchResult(number(callbacks.size()));
            })
            .get(QStringLiteral("Registered"), [](TestObject&, Arguments&) { return DispatchResult(number(callbacks.size())); })
            .method(QStringLiteral("Adopt"), [](TestObject&, Arguments& a) {
                // Name the callback, then read the name back from it.
                const DispatchPtr callback = argumentAt(a, 0).asObject();
                // Calls back into the passed object while the Adopt call itself is still
                // unanswered. The name is written as csName and read as CSNAME, so only a lookup
                // that ignores case yields the "1" again.
                callback->let(QStringLiteral("csName"), Variant("1"));
                return callback->get(QStringLiteral("CSNAME"));
            })
            .method(QStringLiteral("Broadcast"), [](TestObject&, Arguments& a) {
                // A count that is no number becomes 1 here, whereas BroadcastLater takes 0 and
                // sends nothing.
                return DispatchResult(Variant(broadcast(argumentAt(a, 0), toLong(argumentAt(a, 1)).value_or(1))));
            })
            .method(QStringLiteral("BroadcastLater"), [](TestObject&, Arguments& a) {
                const int count = toLong(argumentAt(a, 0)).value_or(0);
                // The timer fires from the event loop after this handler has returned, so the
                // ticks go out without a Broadcast call waiting for them. The count is captured by
                // value because the arguments belong to the call and may be gone by then.
                QTimer::singleShot(0, [count] { broadcast(Variant(), count); });
                return DispatchResult();
            })
            .method(QStringLiteral("AnswerLater"), [](TestObject&, Arguments&) {
                // The list and the returned result share one LaterAnswer; settling it through the
                // list is what completes the call.
                laterAnswers.push_back(std::make_shared<LaterAnswer>());
                return DispatchResult::later(laterAnswers.back());
            })
            .get(QStringLiteral("WaitingLater"), [](TestObject&, Arguments&) { return DispatchResult(number(laterAnswers.size())); })
            // Answers the first call waiting for its answer with the value, or with an error for none given.
            .method(QStringLiteral("Settle"), [](TestObject&, Arguments& a) {
                if (laterAnswers.empty())
                    return DispatchResult(Variant(false));
                // The copy keeps the answer alive once it has left the list. It leaves before it
                // is settled, so WaitingLater no longer counts it and a further Settle takes the
                // next one.
                const std::shared_ptr<LaterAnswer> first = laterAnswers.front();
                laterAnswers.erase(laterAnswers.begin());
                // Only a missing argument gives the failure with code 5; an argument that is
                // present is passed on as the answer.
                first->settle(argumentAt(a, 0).isMissing() ? DispatchResult::failure(5, QStringLiteral("settled as failed"))
                                                           : DispatchResult(argumentAt(a, 0)));
                return DispatchResult(Variant(true));
            })
            .method(QStringLiteral("Sleep"), [](TestObject&, Arguments& a) {
                // Keeps a call in progress so that a test can kill its caller meanwhile.
                QThread::msleep(static_cast<unsigned long>(toLong(argumentAt(a, 0)).value_or(0)));
                return DispatchResult();
            })
            .get(QStringLiteral("Handles"), [](TestObject&, Arguments&) { return DispatchResult(number(server->handleCount())); })
            .get(QStringLiteral("Clients"), [](TestObject&, Arguments&) { return DispatchResult(number(server->connectionCount())); });
        return table;
    }

    QString label;
};

// The callback that runClient registers: it accepts every Tick and drops it, so a broadcast to
// that client counts as delivered.
class Quiet : public Dispatchable<Quiet> {
public:
    static const MemberTable<Quiet>& members()
    {
        static const MemberTable<Quiet> table = MemberTable<Quiet>(QStringLiteral("Quiet"))
            .method(QStringLiteral("Tick"), [](Quiet&, Arguments&) { return DispatchResult(); });
        return table;
    }
};

int runServer(const QString& path, qint64 outgoingLimit)
{
    rpc::ObjectServer objects(path);
    server = &objects;
    if (outgoingLimit > 0)
        objects.setOutgoingLimit(outgoingLimit);
    // The check and both classes are in place before listen, so no client can connect to a half
    // prepared server.
    objects.setAccessCheck([](const QString& code) { return code == QLatin1String(test::PeerAccessCode); });
    objects.registerClass(QStringLiteral("OVTest.TestObject"), [] { return std::make_shared<TestObject>(); });
    // Creates the same type as the name above; the two registrations differ only in who may create
    // the object.
    objects.registerClass(QStringLiteral("OVTest.OwnUserObject"), [] { return std::make_shared<TestObject>(); },
                          rpc::ClassRegistry::Creators::OwnUser);
    if (!objects.listen()) {
        // Goes to stderr because the starting test reads the first line of stdout and compares it
        // with "ready".
        std::fprintf(stderr, "listen failed: %s\n", qPrintable(objects.errorString()));
        return 1;
    }
    std::printf("ready\n");
    // Stdout into a pipe is buffered in full, so without the flush the line would stay in the
    // buffer while exec runs, and the starter would time out.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Holds handles and a registered callback, then waits in a long call until killed.
int runClient(const QString& path)
{
    rpc::ObjectClient client;
    if (!client.connectToServer(path, QString::fromLatin1(test::PeerAccessCode)))
        return 1;
    const DispatchPtr object = client.create(QStringLiteral("OVTest.TestObject")).value().asObject();
    // Keeps the three children referenced until the function ends, so their handles are still held
    // during the long call.
    std::vector<DispatchPtr> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(object->call(QStringLiteral("NewChild")).value().asObject());
    object->call(QStringLiteral("Register"), {Variant(DispatchPtr(std::make_shared<Quiet>()))});
    // Printed after the handles and the callback are in place and right before the long call. A
    // test that has read this line can kill the process at its busiest, within about ClientCallMs.
    std::printf("calling\n");
    std::fflush(stdout);
    object->call(QStringLiteral("Sleep"), {Variant(ClientCallMs)});
    // Reached only when nobody killed the process during the sleep.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Text that is no number turns into 0 in toLongLong, which runServer treats like an absent
    // limit.
    if (args.size() >= 3 && args[1] == QLatin1String("server"))
        return runServer(args[2], args.size() > 3 ? args[3].toLongLong() : 0);
    if (args.size() >= 3 && args[1] == QLatin1String("client"))
        return runClient(args[2]);
    std::fprintf(stderr, "usage: rpc_test_peer server|client <socket> [outgoing limit]\n");
    // Differs from the 1 that a failed listen or connect returns, so a wrong command line can be
    // told apart.
    return 2;
}
