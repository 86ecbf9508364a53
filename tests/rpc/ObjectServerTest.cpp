/*
 * Exercises the object server over a real local socket, from the creation of an object to calls,
 * callbacks, late answers and refusals. Most tests use a Session, a library client that connects
 * with the access code, creates one test object and reads the server's counters through it. Tests
 * about malformed input use RawPeer instead, which can send bytes that the library client would
 * not produce. Notifications reach a client's callbacks when its event loop runs, so tests wait
 * with runEventsUntil instead of checking right after a call. Calls that block until another
 * client acts are made on a second thread, whose results are read after it has been joined.
 */
#include "common/rpc/ObjectClient.h"
#include "common/rpc/ObjectServer.h"
#include "common/rpc/Protocol.h"
#include "common/rpc/SendTime.h"
#include "tests/rpc/RpcTestSupport.h"

#include <QCborArray>
#include <QElapsedTimer>
#include <QtNumeric>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

const QString TestProgId = QStringLiteral("OVTest.TestObject");

// A connected client and its TestObject in the peer server.
struct Session {
    explicit Session(const QString& socketPath)
    {
        connected = client.connectToServer(socketPath, peerCode());
        // The name is spelled in a different case from TestProgId, so every Session also relies on
        // class names being matched without regard to case.
        const DispatchResult created = client.create(QStringLiteral("ovtest.TESTOBJECT"));
        if (created.ok() && created.value().isObject())
            object = created.value().asObject();
    }

    // Each reading is itself a call to the server, answered on the same connection as the other
    // calls of this session. The object must not be null.
    std::int32_t count(const char* member) { return object->get(QString::fromLatin1(member)).value().asLong(); }

    // The order matters: object is declared last and so is destroyed first, while the client it
    // was obtained from still exists.
    rpc::ObjectClient client;
    bool connected = false;
    DispatchPtr object;
};

// Gives each test a fresh server and one connected session, so counters such as Clients start from
// a known state. The session is declared after the server and is therefore destroyed before it.
class ObjectServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        session = std::make_unique<Session>(server.socketPath());
        ASSERT_TRUE(session->connected);
        ASSERT_TRUE(session->object);
    }

    PeerServer server;
    std::unique_ptr<Session> session;
};

Variant sampleGrid()
{
    // The shape of the ordered-services array: (0 to 12, 0 to 3), mixed kinds.
    VariantArray grid = VariantArray::twoDimensional(0, 12, 0, 3);
    // Row 0 and the columns not named here stay Empty, so the grid also carries unset elements.
    // After the loop the Null at (12, 3) is replaced by an array, which puts an array inside an
    // array.
    for (int row = 1; row <= 3; ++row) {
        *grid.at({1, row}) = Variant(static_cast<std::int32_t>(1000 + row));
        *grid.at({2, row}) = Variant(QStringLiteral("PC%1").arg(row));
        *grid.at({6, row}) = Variant(row * 0.5);
        *grid.at({7, row}) = Variant(static_cast<std::int16_t>(row));
        *grid.at({9, row}) = Variant(Currency::fromRaw(12345 * row));
        *grid.at({12, row}) = Variant::null();
    }
    *grid.at({12, 3}) = Variant(VariantArray::fromList({Variant(1), Variant("nested")}, 1));
    return Variant(std::move(grid));
}

TEST_F(ObjectServerTest, EveryKindOfValueCrossesExactlyBothWays)
{
    // The values sit at the edges of their kinds. 1.1f and 0.1 have no exact binary form, so a
    // detour through another width or through decimal text could change them. The currency maximum
    // is 2^63 - 1 in units of a ten-thousandth, and raw -1 is -0.0001. In Automation dates the
    // fraction counts forward even before the epoch, so -1.25 is 06:00 on 29 December 1899.
    const std::vector<std::pair<const char*, Variant>> cases = {
        {"Empty", Variant()},
        {"Null", Variant::null()},
        {"Missing", Variant::missing()},
        {"True", Variant(true)},
        {"False", Variant(false)},
        {"Integer", Variant(static_cast<std::int16_t>(-32768))},
        {"Long", Variant(static_cast<std::int32_t>(INT32_MIN))},
        {"Single", Variant(1.1f)},
        {"Double", Variant(0.1)},
        {"Currency max", Variant(Currency::fromText(QStringLiteral("922337203685477.5807")).value())},
        {"Currency min", Variant(Currency::min())},
        {"Currency cent", Variant(Currency::fromRaw(-1))},
        {"Date", Variant(AutomationDate::fromCivil(2004, 2, 29, 23, 59, 58).value())},
        {"Date before epoch", Variant(AutomationDate(-1.25))},
        {"String", Variant(QStringLiteral("Zoë's café | 1;2"))},
        {"Empty string", Variant(QString())},
        {"Nothing", Variant(DispatchPtr())},
        {"Grid 0..12 x 0..3", sampleGrid()},
        {"One-based list", Variant(VariantArray::fromList({Variant("a"), Variant()}, 1))},
        {"Empty array", Variant(VariantArray::oneDimensional(0, -1))},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        // The arguments live in a named variable because invoke writes them back into it, which is
        // checked after the call.
        Arguments args{value};
        const DispatchResult result = session->object->invoke(QStringLiteral("eChO"), CallKind::Method, args);
        ASSERT_TRUE(result.ok()) << result.error().description.toStdString();
        EXPECT_EQ(result.value(), value);
        EXPECT_EQ(args[0], value); // and written back as the callee left it
    }
    const Variant grid = session->object->call(QStringLiteral("Echo"), {sampleGrid()}).value();
    ASSERT_TRUE(grid.isArray());
    EXPECT_EQ(grid.asArray().upperBound(1), 12);
    EXPECT_EQ(grid.asArray().upperBound(2), 3);
    // Column 9 holds 12345 times the row, so row 2 has to arrive as 24690. This would catch
    // swapped indexes, which the bounds alone might not.
    EXPECT_EQ(grid.asArray().at({9, 2})->asCurrency(), Currency::fromRaw(24690));
}

// A text crosses whole whatever its first character; a lone surrogate, which
// has no UTF-8 form, crosses as U+FFFD, as it reads in any UTF-8 text.
TEST_F(ObjectServerTest, EveryTextCrossesWholeWhateverItsFirstCharacter)
{
    // Many UTF-8 decoders take a leading U+FEFF for a byte order mark and drop it, which would
    // shorten the text by one character.
    const QString bom(QChar(0xfeff));
    const QString replacement(QChar::ReplacementCharacter);
    // Each entry gives a name, the text sent and the text expected. U+1F600 takes two UTF-16 units
    // that form a valid pair, so it has to arrive unchanged, while either half alone is replaced.
    const std::vector<std::tuple<const char*, QString, QString>> cases = {
        {"leading U+FEFF", bom + u"pad"_s, bom + u"pad"_s},
        {"U+FEFF only", bom, bom},
        {"two U+FEFF", bom + bom + u"x"_s, bom + bom + u"x"_s},
        {"U+FEFF then ASCII only", bom + u"abc"_s, bom + u"abc"_s},
        {"U+FEFF inside", u"a"_s + bom + u"b"_s, u"a"_s + bom + u"b"_s},
        {"leading U+200B", QString(QChar(0x200b)) + u"pad"_s, QString(QChar(0x200b)) + u"pad"_s},
        {"leading U+FFFD", replacement + u"pad"_s, replacement + u"pad"_s},
        {"lone high surrogate", QString(QChar(0xd800)) + u"pad"_s, replacement + u"pad"_s},
        {"lone low surrogate at the end", u"pad"_s + QChar(0xdc00), u"pad"_s + replacement},
        {"a pair", QString::fromUcs4(U"\U0001F600x"), QString::fromUcs4(U"\U0001F600x")},
        {"leading NUL", QString(QChar(0)) + u"pad"_s, QString(QChar(0)) + u"pad"_s},
        {"NUL inside", u"p"_s + QChar(0) + u"ad"_s, u"p"_s + QChar(0) + u"ad"_s},
    };
    for (const auto& [name, sent, arrives] : cases) {
        SCOPED_TRACE(name);
        Arguments args{Variant(sent)};
        const DispatchResult result = session->object->invoke(QStringLiteral("Echo"), CallKind::Method, args);
        ASSERT_TRUE(result.ok()) << result.error().description.toStdString();
        EXPECT_EQ(result.value().asString(), arrives);
        EXPECT_EQ(args[0].asString(), arrives);
        // The same text is sent once more as an array element, since a text nested in an array has
        // to be carried with the same care as a plain argument.
        const Variant inArray(VariantArray::fromList({Variant(sent)}, 0));
        const DispatchResult array = session->object->call(QStringLiteral("Echo"), {inArray});
        ASSERT_TRUE(array.ok() && array.value().isArray());
        EXPECT_EQ(array.value().asArray().at({0})->asString(), arrives);
    }
}

TEST_F(ObjectServerTest, MembersAreCalledByNameInAnyCaseAndReferencesAreWrittenBack)
{
    EXPECT_TRUE(session->object->let(QStringLiteral("LABEL"), Variant("Desk")).ok());
    EXPECT_EQ(session->object->get(QStringLiteral("label")).value(), Variant("Desk"));
    EXPECT_EQ(session->object->typeName(), QStringLiteral("TestObject"));
    EXPECT_TRUE(session->object->memberNames().contains(QStringLiteral("Swap")));

    // The two arguments differ in kind as well as in value, so the write-back has to replace the
    // whole Variant and not just convert into the old kind.
    Arguments args{Variant("left"), Variant(Currency::fromRaw(5))};
    ASSERT_TRUE(session->object->invoke(QStringLiteral("sWaP"), CallKind::Method, args).ok());
    EXPECT_EQ(args[0], Variant(Currency::fromRaw(5)));
    EXPECT_EQ(args[1], Variant("left"));
}

TEST_F(ObjectServerTest, ObjectsKeepTheirIdentityAndHandlesAreReleased)
{
    // The session's own object may already be counted, so the test compares with this starting
    // value instead of a fixed number.
    const std::int32_t before = session->count("Handles");
    DispatchPtr child = session->object->call(QStringLiteral("NewChild")).value().asObject();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->get(QStringLiteral("name")).value(), Variant("child"));
    EXPECT_EQ(session->count("Handles"), before + 1);

    // A server object and a client object each come back as themselves.
    EXPECT_EQ(session->object->call(QStringLiteral("Echo"), {Variant(child)}).value().asObject(), child);
    // The recorder lives in this client. When its reference comes back, the client has to find the
    // original object again instead of wrapping it in a new one, and the pointers are compared to
    // show that.
    auto recorder = std::make_shared<Recorder>();
    EXPECT_EQ(session->object->call(QStringLiteral("Echo"), {Variant(DispatchPtr(recorder))}).value().asObject(),
              recorder);

    // Drops the last reference this test holds. The count is read right afterwards without
    // waiting, so the release has to reach the server ahead of that next call.
    child.reset();
    EXPECT_EQ(session->count("Handles"), before);
}

TEST_F(ObjectServerTest, CallbackReceivesNotificationsInOrderAfterTheCallThatWaited)
{
    auto recorder = std::make_shared<Recorder>();
    ASSERT_TRUE(session->object->call(QStringLiteral("Register"), {Variant(DispatchPtr(recorder))}).ok());

    // The server notifies while this client waits for the answer.
    EXPECT_EQ(session->object->call(QStringLiteral("Broadcast"), {Variant(), Variant(50)}).value(), Variant(50));
    // Notifications that arrive while a call waits are kept until the event loop runs. Client code
    // can therefore make a call without its callbacks being entered in the middle of it.
    EXPECT_TRUE(recorder->ticks.empty()) << "delivered inside the waiting call";
    ASSERT_TRUE(runEventsUntil([&] { return recorder->ticks.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(recorder->ticks[i], Variant(i + 1));

    // And while it is idle.
    recorder->ticks.clear();
    // The list was emptied first, so the 20 counted here are all new ones, numbered from 1 again.
    ASSERT_TRUE(session->object->call(QStringLiteral("BroadcastLater"), {Variant(20)}).ok());
    ASSERT_TRUE(runEventsUntil([&] { return recorder->ticks.size() == 20; }));
    EXPECT_EQ(recorder->ticks.front(), Variant(1));
    EXPECT_EQ(recorder->ticks.back(), Variant(20));
}

TEST_F(ObjectServerTest, PropertyWrittenToACallbackReadsBackOnTheServer)
{
    auto recorder = std::make_shared<Recorder>();
    const DispatchResult adopted = session->object->call(QStringLiteral("Adopt"), {Variant(DispatchPtr(recorder))});
    EXPECT_TRUE(adopted.ok()) << adopted.error().description.toStdString();
    // The answer already holds the value as seen by the server, whether or not the recorder here
    // has received it yet. The wait below covers its arrival on the client's side.
    EXPECT_EQ(adopted.value(), Variant("1"));
    ASSERT_TRUE(runEventsUntil([&] { return recorder->csName == QStringLiteral("1"); }));
}

TEST_F(ObjectServerTest, NotificationToAGoneClientIsSkipped)
{
    auto leaving = std::make_unique<Session>(server.socketPath());
    auto gone = std::make_shared<Recorder>();
    ASSERT_TRUE(leaving->object->call(QStringLiteral("Register"), {Variant(DispatchPtr(gone))}).ok());
    auto staying = std::make_shared<Recorder>();
    ASSERT_TRUE(session->object->call(QStringLiteral("Register"), {Variant(DispatchPtr(staying))}).ok());
    // Destroying the session closes its connection without first unregistering the callback. The
    // wait on Clients makes sure the server has noticed before the broadcast is made.
    leaving.reset();
    ASSERT_TRUE(runEventsUntil([&] { return session->count("Clients") == 1; }));

    // Two callbacks were registered but the answer is 1, so the one whose client has gone is not
    // counted as notified.
    EXPECT_EQ(session->object->call(QStringLiteral("Broadcast"), {Variant("hello")}).value(), Variant(1));
    ASSERT_TRUE(runEventsUntil([&] { return staying->ticks.size() == 1; }));
    EXPECT_EQ(staying->ticks[0], Variant("hello"));
}

TEST_F(ObjectServerTest, ClientKilledMidCallLeavesTheServerServingWithItsHandlesReleased)
{
    const std::int32_t before = session->count("Handles");
    QProcess victim;
    victim.start(QStringLiteral(OV_RPC_PEER), {QStringLiteral("client"), server.socketPath()});
    // The client process prints a line before its last call. Reading it shows that its objects
    // exist, so the higher handle count checked next is not a matter of timing.
    ASSERT_TRUE(victim.waitForReadyRead(10000));
    ASSERT_EQ(victim.readLine().trimmed(), "calling");
    EXPECT_GT(session->count("Handles"), before); // its object and children, held for it
    // The line is printed before the call goes out, so a short pause gives the call time to reach
    // the server and be running when the process is killed.
    QThread::msleep(50); // its last call is now running in the server
    // On Unix this sends SIGKILL, so the process cannot release its handles or say goodbye. The
    // server has only the closed connection to go by.
    victim.kill();
    victim.waitForFinished();

    EXPECT_TRUE(runEventsUntil([&] { return session->count("Clients") == 1 && session->count("Handles") == before; }));
    EXPECT_EQ(session->object->call(QStringLiteral("Echo"), {Variant(7)}).value(), Variant(7));
    // An answer of 0 means that no callback is left to notify after the client's death.
    EXPECT_EQ(session->object->call(QStringLiteral("Broadcast"), {Variant("x")}).value(), Variant(0));
}

// A call answered later is answered under its own number once settled,
// while the server serves other calls, this client's too; an answer whose
// client has gone is dropped and the server goes on.
TEST_F(ObjectServerTest, ACallAnsweredLaterIsAnsweredOnceSettledWhileOtherCallsAreServed)
{
    // A missing settled value stands for the failing case: Settle is then called without an
    // argument, and the waiting call has to end in an error.
    struct Case {
        Variant settled;
        bool ok;
    };
    for (const Case& c : {Case{Variant(QStringLiteral("done")), true}, Case{Variant::missing(), false}}) {
        DispatchResult answer;
        // The call blocks until it is settled, and it is this thread that settles it, so the call
        // needs a thread of its own. It also gets its own Session instead of sharing the
        // fixture's.
        std::thread waiting([&] {
            Session other(server.socketPath());
            answer = other.object->call(QStringLiteral("AnswerLater"));
        });
        // Settle would have nothing to act on if it came before the waiting call had reached the
        // server.
        ASSERT_TRUE(runEventsUntil([&] { return session->count("WaitingLater") == 1; }, 10000));
        EXPECT_EQ(session->object->call(QStringLiteral("Echo"), {Variant(7)}).value(), Variant(7));
        Arguments settle;
        if (!c.settled.isMissing())
            settle.push_back(c.settled);
        EXPECT_EQ(session->object->call(QStringLiteral("Settle"), settle).value(), Variant(true));
        // The other thread writes answer, so it may be read only after the join.
        waiting.join();
        EXPECT_EQ(answer.ok(), c.ok);
        if (c.ok)
            EXPECT_EQ(answer.value(), c.settled);
        else
            EXPECT_EQ(answer.error().description, QStringLiteral("settled as failed"));
    }

    // A client that gives up waiting leaves.
    std::thread leaving([&] {
        Session gone(server.socketPath());
        gone.client.setCallTimeout(200);
        (void)gone.object->call(QStringLiteral("AnswerLater"));
    });
    leaving.join();
    // The client has stopped waiting, but the server still holds the unanswered call. A client's
    // timeout does not cancel the work on the server.
    EXPECT_EQ(session->count("WaitingLater"), 1);
    ASSERT_TRUE(runEventsUntil([&] { return session->count("Clients") == 1; }, 10000));
    // Settling still succeeds although nobody is there to receive the answer; the Echo after it
    // shows that the server survived dropping it.
    EXPECT_EQ(session->object->call(QStringLiteral("Settle"), {Variant(1)}).value(), Variant(true));
    EXPECT_EQ(session->object->call(QStringLiteral("Echo"), {Variant(8)}).value(), Variant(8));
}

// A client whose calls look for their answers without sleeping first gets
// the same answers, whether they come within the spin or long after it, and
// its call's time still bounds the wait, however long the spin.
TEST_F(ObjectServerTest, ACallThatSpinsBeforeItSleepsGetsTheSameAnswersWithinItsTime)
{
    using std::chrono::microseconds;
    // Zero means going to sleep at once, 50 microseconds is likely to end before a late answer
    // comes, and 30 seconds outlasts every wait in this test. The answers have to be the same in
    // all three.
    for (const microseconds spin : {microseconds(0), microseconds(50), microseconds(30'000'000)}) {
        std::vector<Variant> echoed;
        DispatchResult later;
        std::thread waiting([&] {
            Session spinning(server.socketPath());
            if (!spinning.object)
                return;
            // Set after the Session has been built, so connecting and creating still use the
            // default and just the calls below spin.
            spinning.client.setSpinBeforeWait(spin);
            echoed.push_back(spinning.object->call(QStringLiteral("Echo"), {Variant(7)}).value());
            later = spinning.object->call(QStringLiteral("AnswerLater"));
            // A plain call after the late one shows that the connection is still in step, with no
            // answer left over to be taken for this one.
            echoed.push_back(spinning.object->call(QStringLiteral("Echo"), {Variant(8)}).value());
        });
        ASSERT_TRUE(runEventsUntil([&] { return session->count("WaitingLater") == 1; }, 10000));
        EXPECT_EQ(session->object->call(QStringLiteral("Settle"), {Variant(QStringLiteral("late"))}).value(), Variant(true));
        waiting.join();
        EXPECT_EQ(later.value(), Variant(QStringLiteral("late")));
        EXPECT_EQ(echoed, (std::vector<Variant>{Variant(7), Variant(8)}));

        // The second half lets the call run out of time. Nobody settles it while the client waits.
        DispatchResult unanswered;
        qint64 waitedMs = 0;
        std::thread giving([&] {
            Session gone(server.socketPath());
            if (!gone.object)
                return;
            gone.client.setSpinBeforeWait(spin);
            gone.client.setCallTimeout(200);
            QElapsedTimer waited;
            waited.start();
            unanswered = gone.object->call(QStringLiteral("AnswerLater"));
            waitedMs = waited.elapsed();
        });
        giving.join();
        // The bound lies between the 200 ms allowed for the call and the longest spin of 30,000
        // ms. A spin that ignored the call's time would take 30 seconds and fail here, while a
        // slow machine has ample room.
        EXPECT_LT(waitedMs, 20000) << "the spin goes no further than the call's time";
        EXPECT_EQ(unanswered.error().description, QStringLiteral("The server did not answer in time"));
        // The abandoned call is settled before the next round. Otherwise WaitingLater would start
        // at 1 there, and the wait at the top of the loop could end before the new call had
        // arrived.
        ASSERT_TRUE(runEventsUntil([&] { return session->count("WaitingLater") == 1; }, 10000));
        EXPECT_EQ(session->object->call(QStringLiteral("Settle"), {Variant(1)}).value(), Variant(true));
    }
}

TEST_F(ObjectServerTest, ErrorsComeBackAsErrorResults)
{
    // An unknown member and an unknown class are reported by different codes, and neither ends the
    // connection, as the last check shows.
    const DispatchResult unknownMember = session->object->call(QStringLiteral("NoSuchMember"));
    EXPECT_EQ(unknownMember.error().code, DispatchErrors::UnknownMember);
    const DispatchResult unknownClass = session->client.create(QStringLiteral("OVTest.Nothing"));
    EXPECT_EQ(unknownClass.error().code, rpc::Errors::UnknownProgId);
    EXPECT_TRUE(session->client.isConnected());
}

TEST(ObjectServerSocket, SocketFileIsOwnerAndGroupOnly)
{
    PeerServer server;
    ASSERT_TRUE(server.started());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(server.socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask keeps the nine permission bits and drops the file type, which is part of the same
    // field. 0660 lets owner and group read and write and leaves others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0660u);
}

TEST(ObjectServerSocket, StaleSocketFileIsReplacedButALiveServerIsNot)
{
    useQtApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ov.sock"));
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); // left behind by a server that died
    }
    // Listening has to clear away the leftover file first, since a local socket cannot be bound to
    // a path that already exists.
    rpc::ObjectServer first(path);
    ASSERT_TRUE(first.listen()) << first.errorString().toStdString();
    // The path exists in this case too, but a server answers on it. Removing it would cut the
    // first server off from new clients, so the second has to fail instead.
    rpc::ObjectServer second(path);
    EXPECT_FALSE(second.listen());
    RawPeer peer(path, QString());
    EXPECT_TRUE(peer.connected()); // the first server still owns the socket
    // The connection has to show up at the first server, which proves that the path still leads
    // there and not merely that something accepted it.
    EXPECT_TRUE(runEventsUntil([&] { return first.connectionCount() == 1; }));
}

TEST(ObjectServerSocket, NothingIsCreatedOrReachedWithoutTheAccessCode)
{
    PeerServer server;
    ASSERT_TRUE(server.started());
    // A complete and valid request, which succeeds for an admitted peer at the end of this test.
    // Its failure in the cases is therefore due to the missing admission alone.
    const QByteArray create = rpc::FrameCodec::encode(
        QCborMap{{QStringLiteral("op"), QStringLiteral("create")}, {QStringLiteral("id"), 1},
                 {QStringLiteral("progId"), TestProgId}});
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The create follows the bad access in the same bytes, so it may already be waiting in the
    // server when the refusal is made. The code with one character added guards against comparing
    // just the beginning.
    const std::vector<Case> cases = {
        {"a create without the code", create},
        {"a wrong code", rpc::FrameCodec::encode(accessMessage(1, QStringLiteral("wrong"))) + create},
        {"an empty code", rpc::FrameCodec::encode(accessMessage(1, QString())) + create},
        {"the code with one more character", rpc::FrameCodec::encode(accessMessage(1, peerCode() + u'x')) + create},
        {"a frame that is not CBOR", lengthPrefix(2) + QByteArray::fromHex("ffff") + create},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer(server.socketPath(), QString());
        ASSERT_TRUE(peer.connected());
        peer.sendBytes(c.bytes);
        const QCborMap reply = peer.readMessage();
        EXPECT_EQ(reply.value(QStringLiteral("op")).toString(), QStringLiteral("error"));
        // Before admission even bytes that are not CBOR are answered with AccessDenied, whereas an
        // admitted peer gets Malformed for them.
        EXPECT_EQ(reply.value(QStringLiteral("code")).toInteger(), rpc::Errors::AccessDenied);
        EXPECT_TRUE(peer.waitClosed()) << "the create after the refusal was read";
    }

    rpc::ObjectClient refused;
    EXPECT_FALSE(refused.connectToServer(server.socketPath(), QStringLiteral("wrong")));
    EXPECT_FALSE(refused.isConnected());
    // After a refusal the client object stays usable: a create on it returns an error result
    // instead of waiting for a server.
    EXPECT_EQ(refused.create(TestProgId).error().code, rpc::Errors::PeerUnavailable);

    RawPeer admitted(server.socketPath(), peerCode());
    EXPECT_EQ(admitted.accessAnswer().value(QStringLiteral("op")).toString(), QStringLiteral("result"));
    EXPECT_EQ(admitted.accessAnswer().value(QStringLiteral("value")), QCborValue(QCborArray{11, true}));
    admitted.sendBytes(create);
    EXPECT_EQ(admitted.readMessage().value(QStringLiteral("op")).toString(), QStringLiteral("result"));
}

// Builds the map by hand instead of through Message, so that tests can give handles and arguments
// which do not fit and then change single fields.
QCborMap callMessage(qint64 id, qint64 handle, const QString& member, QCborArray args = {})
{
    return QCborMap{{QStringLiteral("op"), QStringLiteral("call")},   {QStringLiteral("id"), id},
                    {QStringLiteral("handle"), handle},              {QStringLiteral("member"), member},
                    {QStringLiteral("kind"), 1},                     {QStringLiteral("args"), args}};
}

// An array of `count` Empty values as CBOR, in an array of unknown length.
QByteArray emptyValues(qint64 count)
{
    // 9f opens an array of unstated length and ff closes it. Each 8100 is an array holding the
    // integer 0, so a count of 2 gives 9f 8100 8100 ff.
    QByteArray bytes = QByteArray::fromHex("9f");
    for (qint64 i = 0; i < count; ++i)
        bytes += QByteArray::fromHex("8100");
    return bytes + QByteArray::fromHex("ff");
}

// Puts the length in front without looking at the content. FrameCodec::encode gives an empty frame
// for anything past the limits, so such frames have to be made here.
QByteArray framed(const QByteArray& cbor)
{
    return lengthPrefix(static_cast<quint32>(cbor.size())) + cbor;
}

TEST_F(ObjectServerTest, BadInputIsAnsweredOrClosedAndTheServerGoesOn)
{
    // Besides the expected error code, a case says whether the server ends the connection. Content
    // that is merely wrong leaves it open; a frame past the limits closes it.
    struct Case {
        const char* name;
        QByteArray bytes;
        int expectedCode; // 0: no answer
        bool closes = false;
    };
    const QByteArray garbage = QByteArray::fromHex("ffffff");
    const QByteArray create = rpc::FrameCodec::encode(
        QCborMap{{QStringLiteral("op"), QStringLiteral("create")}, {QStringLiteral("id"), 1},
                 {QStringLiteral("progId"), TestProgId}});
    // The two bytes 0101 are two complete integers where a frame holds one. The nine-byte frame
    // declares 2^63 - 1 items and contains none, so it has to be refused from the declaration,
    // before any space is set aside. In the next case the inner arrays alone number
    // MaxItemsPerFrame, and the integers inside them come on top.
    const std::vector<Case> cases = {
        {"garbage CBOR", lengthPrefix(3) + garbage, rpc::Errors::Malformed},
        {"two items in one frame", lengthPrefix(2) + QByteArray::fromHex("0101"), rpc::Errors::Malformed},
        {"not a message", rpc::FrameCodec::encode(QCborValue(42)), rpc::Errors::Malformed},
        {"unknown op", rpc::FrameCodec::encode(QCborMap{{QStringLiteral("op"), QStringLiteral("dance")}}),
         rpc::Errors::Malformed},
        {"unknown handle", rpc::FrameCodec::encode(callMessage(5, 999, QStringLiteral("Echo"))),
         rpc::Errors::UnknownHandle},
        {"malformed argument",
         create + rpc::FrameCodec::encode(callMessage(2, 1, QStringLiteral("Echo"), {QCborArray{2, 70000}})),
         rpc::Errors::Malformed},
        {"object the server never gave",
         create + rpc::FrameCodec::encode(callMessage(2, 1, QStringLiteral("Echo"),
             {QCborArray{9, QCborMap{{QStringLiteral("owner"), QStringLiteral("server")},
                                     {QStringLiteral("handle"), 77}}}})),
         rpc::Errors::UnknownHandle},
        {"array declaring more items than any frame holds", lengthPrefix(9) + QByteArray::fromHex("9b7fffffffffffffff"),
         rpc::Errors::Malformed, true},
        {"more values than a frame may hold", framed(emptyValues(rpc::MaxItemsPerFrame)), rpc::Errors::Malformed, true},
        {"length over the limit", lengthPrefix(rpc::MaxFrameSize + 1) + QByteArray(64, 'x'), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh peer for each case, since some cases end the connection and handles start anew
        // with it.
        RawPeer peer(server.socketPath(), peerCode());
        ASSERT_TRUE(peer.connected());
        peer.sendBytes(c.bytes);
        if (c.expectedCode != 0) {
            QCborMap reply = peer.readMessage();
            // Cases that begin with a create get its result first. Others get their error at once,
            // so a message is skipped only if it is a result.
            if (reply.value(QStringLiteral("op")).toString() == QStringLiteral("result"))
                reply = peer.readMessage(); // the answer to the create that set the case up
            EXPECT_EQ(reply.value(QStringLiteral("op")).toString(), QStringLiteral("error"));
            EXPECT_EQ(reply.value(QStringLiteral("code")).toInteger(), c.expectedCode);
        }
        if (c.closes)
            EXPECT_TRUE(peer.waitClosed());
        else
            EXPECT_TRUE(peer.connected());
    }
    {
        // Announces 100 bytes and sends 10. At the end of the block the peer is destroyed, leaving
        // the server with a frame that will never be complete.
        RawPeer truncated(server.socketPath(), peerCode());
        truncated.sendBytes(lengthPrefix(100) + QByteArray(10, 'x')); // and then the peer goes away
    }
    // This session has been connected through all the cases, so its answer shows that bad input on
    // one connection does not disturb another.
    EXPECT_EQ(session->object->call(QStringLiteral("Echo"), {Variant("still here")}).value(), Variant("still here"));
    EXPECT_TRUE(runEventsUntil([&] { return session->count("Clients") == 1; }));
}

// `message` as a frame with `key` added or replaced, its value given as CBOR
// bytes: it may hold what no QCborValue holds (an integer past 64 bits of sign).
QByteArray frameWith(QCborMap message, const QString& key, const QByteArray& value)
{
    // Removing the key first keeps the pair count right whether or not the message had it. A call
    // with eight fields drops to seven and the head becomes a0 + 7 + 1 = a8; with the old pair
    // left in, the key would appear twice.
    message.remove(key);
    QByteArray body(1, static_cast<char>(0xa0 + message.size() + 1)); // a map of fewer than 24 pairs
    for (auto it = message.constBegin(); it != message.constEnd(); ++it)
        body += it.key().toCbor() + it.value().toCbor();
    body += QCborValue(key).toCbor() + value;
    return framed(body);
}

// An empty good value marks the field whose valid value is known only at run time; each test fills
// in its own.
struct IntegerFieldCase {
    const char* field;
    QByteArray good;         // an integer in the field's range
    QByteArray outOfRange;   // empty where the field takes every 64-bit integer
};

// Integer fields that hold anything but an integer in range, in every message
// that carries them, used by its op or not.
struct BadInteger {
    const char* name;
    QByteArray cbor;
};

std::vector<BadInteger> badIntegers(const IntegerFieldCase& field)
{
    // CBOR stores a negative number as -1 - n, so 3b with n = 2^63 means -2^63 - 1, just below the
    // signed range. The float 1.0 and the text "1" look like valid numbers and would slip through
    // a reader that converts.
    std::vector<BadInteger> values = {
        {"1e300", QCborValue(1e300).toCbor()},
        {"2^64-1", QByteArray::fromHex("1bffffffffffffffff")},
        {"-2^63-1", QByteArray::fromHex("3b8000000000000000")},
        {"NaN", QCborValue(qQNaN()).toCbor()},
        {"infinity", QCborValue(qInf()).toCbor()},
        {"a whole float", QCborValue(1.0).toCbor()},
        {"a text", QCborValue(QStringLiteral("1")).toCbor()},
    };
    if (!field.outOfRange.isEmpty())
        values.push_back({"an integer out of range", field.outOfRange});
    return values;
}

// The out-of-range code is 2^31 = 2147483648, one more than a signed 32-bit integer holds. It fits
// 64 bits, so a check of the CBOR type alone would accept it.
const std::vector<IntegerFieldCase> IntegerFieldCases = {
    {"id", QCborValue(7).toCbor(), {}},
    {"handle", {}, {}}, // the good handle is the one the server gave
    {"kind", QCborValue(1).toCbor(), QCborValue(16).toCbor()},
    {"count", QCborValue(1).toCbor(), {}},
    {"code", QCborValue(0).toCbor(), QCborValue(qint64{1} << 31).toCbor()},
};

TEST_F(ObjectServerTest, AnIntegerFieldHoldingAnythingElseMakesTheFrameMalformed)
{
    for (const IntegerFieldCase& field : IntegerFieldCases) {
        const QString key = QString::fromLatin1(field.field);
        RawPeer peer(server.socketPath(), peerCode());
        ASSERT_TRUE(peer.connected());
        peer.sendFrame(QCborMap{{QStringLiteral("op"), QStringLiteral("create")}, {QStringLiteral("id"), 1},
                                {QStringLiteral("progId"), TestProgId}});
        // The result's value is a pair whose second item is the object reference, a map with the
        // handle in it. The call below has to use the handle that was really given out, or it
        // would fail for another reason.
        const qint64 handle =
            peer.readMessage().value(QStringLiteral("value")).toArray().at(1).toMap().value(QStringLiteral("handle")).toInteger();
        // A call of a method with every integer field the protocol knows.
        QCborMap call = callMessage(7, handle, QStringLiteral("Echo"), {QCborArray{8, QStringLiteral("back")}});
        // A call does not need count and code. They are added because a bad value has to be
        // refused even in a field the op does not use.
        call.insert(QStringLiteral("count"), 1);
        call.insert(QStringLiteral("code"), 0);
        const QByteArray good = field.good.isEmpty() ? QCborValue(handle).toCbor() : field.good;

        for (const BadInteger& bad : badIntegers(field)) {
            SCOPED_TRACE(std::string(field.field) + " " + bad.name);
            peer.sendBytes(frameWith(call, key, bad.cbor));
            const QCborMap refused = peer.readMessage();
            EXPECT_EQ(refused.value(QStringLiteral("op")).toString(), QStringLiteral("error"));
            EXPECT_EQ(refused.value(QStringLiteral("code")), QCborValue(rpc::Errors::Malformed));
            // The error carries the id of the request so that the client can match it. When the id
            // itself is the unreadable field there is nothing to repeat, and 0 is sent.
            EXPECT_EQ(refused.value(QStringLiteral("id")), QCborValue(key == QStringLiteral("id") ? 0 : 7));
            // The connection goes on, and the same call with the field in range is served.
            peer.sendBytes(frameWith(call, key, good));
            // Sent on the same connection right after the refusal, with only the one field changed
            // back. This shows that the bad integer was the sole cause and that the server kept
            // its place in the stream.
            const QCborMap served = peer.readMessage();
            EXPECT_EQ(served.value(QStringLiteral("op")).toString(), QStringLiteral("result"));
            EXPECT_EQ(served.value(QStringLiteral("value")), QCborValue(QCborArray{8, QStringLiteral("back")}));
        }
    }
}

TEST(ObjectServerSocket, AnAccessWithAnIntegerFieldHoldingAnythingElseIsRefused)
{
    PeerServer server;
    ASSERT_TRUE(server.started());
    // An access message with all the integer fields added, each in range. The first block in the
    // loop checks that these extras do no harm by themselves, so a later refusal can be put down
    // to the bad value.
    QCborMap access = accessMessage(1, peerCode());
    access.insert(QStringLiteral("handle"), 1);
    access.insert(QStringLiteral("kind"), 1);
    access.insert(QStringLiteral("count"), 1);
    access.insert(QStringLiteral("code"), 0);
    for (const IntegerFieldCase& field : IntegerFieldCases) {
        const QString key = QString::fromLatin1(field.field);
        {
            SCOPED_TRACE(std::string(field.field) + " in range");
            RawPeer admitted(server.socketPath(), QString());
            // The handle has no good value in the table, and here no object exists yet, so 1
            // serves as an ordinary integer.
            admitted.sendBytes(frameWith(access, key, field.good.isEmpty() ? QCborValue(1).toCbor() : field.good));
            EXPECT_EQ(admitted.readMessage().value(QStringLiteral("op")).toString(), QStringLiteral("result"));
        }
        for (const BadInteger& bad : badIntegers(field)) {
            SCOPED_TRACE(std::string(field.field) + " " + bad.name);
            RawPeer peer(server.socketPath(), QString());
            ASSERT_TRUE(peer.connected());
            peer.sendBytes(frameWith(access, key, bad.cbor));
            const QCborMap refused = peer.readMessage();
            EXPECT_EQ(refused.value(QStringLiteral("op")).toString(), QStringLiteral("error"));
            EXPECT_EQ(refused.value(QStringLiteral("code")), QCborValue(rpc::Errors::AccessDenied));
            EXPECT_EQ(refused.value(QStringLiteral("id")), QCborValue(key == QStringLiteral("id") ? 0 : 1));
            // In contrast to an admitted peer, whose connection survives a malformed frame, a peer
            // that fails at its access message is cut off.
            EXPECT_TRUE(peer.waitClosed());
        }
    }
}

TEST(ObjectServerSocket, ServerNeverWaitsForAClientThatStoppedReading)
{
    // The bound on output waiting for one client is set low, so that a moderate amount of traffic
    // passes it.
    constexpr qint64 Limit = 256 * 1024;
    PeerServer server(Limit);
    ASSERT_TRUE(server.started());
    Session reader(server.socketPath());
    ASSERT_TRUE(reader.object);

    // A client that registers a callback and then never reads again.
    RawPeer stalled(server.socketPath(), peerCode());
    stalled.sendFrame(QCborMap{{QStringLiteral("op"), QStringLiteral("create")}, {QStringLiteral("id"), 1},
                               {QStringLiteral("progId"), TestProgId}});
    // The handle 1 is assumed and not read from the answer to the create, because this peer must
    // not read. It holds as long as the first object on a connection gets handle 1.
    stalled.sendFrame(callMessage(2, 1, QStringLiteral("Register"),
        {QCborArray{9, QCborMap{{QStringLiteral("owner"), QStringLiteral("client")}, {QStringLiteral("handle"), 1}}}}));
    // Waits until the stalled peer's callback is in place; broadcasts made earlier would not pile
    // up for it.
    ASSERT_TRUE(runEventsUntil([&] { return reader.count("Registered") == 1; }));
    auto recorder = std::make_shared<Recorder>();
    ASSERT_TRUE(reader.object->call(QStringLiteral("Register"), {Variant(DispatchPtr(recorder))}).ok());

    // 200 x 16 KiB passes the stalled client's output bound: it is let go
    // rather than waited for, and every call is answered.
    const QString chunk(16 * 1024, QLatin1Char('n'));
    // The texts add up to 3200 KiB, more than twelve times the 256 KiB bound. Every single call is
    // checked, so a server that stopped to wait for the stalled peer would show up as a failed
    // call.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(reader.object->call(QStringLiteral("Broadcast"), {Variant(chunk)}).ok());
    // Just the reader is left. No waiting is needed, since the server let the stalled client go
    // during the broadcasts themselves.
    EXPECT_EQ(reader.count("Clients"), 1);
    // The reader makes calls without running its event loop, so its notifications gather on its
    // own side. All 200 have to be delivered now: the bound strikes a client that does not read,
    // not one that is merely busy.
    ASSERT_TRUE(runEventsUntil([&] { return recorder->ticks.size() == 200; }));
    EXPECT_TRUE(stalled.waitClosed());
}

} // namespace
} // namespace ov::test

namespace ov::test {
namespace {

const QString OwnUserProgId = QStringLiteral("OVTest.OwnUserObject");
constexpr unsigned NobodyId = 65534;

// Whether a client of this process may create the classes of the server.
std::pair<bool, bool> createdByThisProcess(const QString& socketPath)
{
    // The pair tells whether the ordinary class and then the class reserved for the server's own
    // user could be created. A failed connection gives false for both, which no test expects, so
    // it cannot pass for a refusal.
    rpc::ObjectClient client;
    if (!client.connectToServer(socketPath, peerCode()))
        return {false, false};
    return {client.create(TestProgId).ok(), client.create(OwnUserProgId).ok()};
}

TEST(ObjectServerCreators, AClassForTheServersOwnUserIsCreatedOnlyByAPeerOfThatUser)
{
    PeerServer sameUser;
    ASSERT_TRUE(sameUser.started());
    EXPECT_EQ(createdByThisProcess(sameUser.socketPath()), std::make_pair(true, true));

    // The first half needs no privileges and has already been checked at this point; only the part
    // with a second user is skipped.
    if (::getuid() != 0)
        GTEST_SKIP() << "starting the server as another user needs root";
    // The server runs under another user id while this process is root. Root is refused the
    // reserved class too, so the server compares users and makes no exception for privilege, and
    // the ordinary class remains available.
    PeerServer otherUser(PeerServer::AsUser{NobodyId});
    ASSERT_TRUE(otherUser.started());
    EXPECT_EQ(createdByThisProcess(otherUser.socketPath()), std::make_pair(true, false));
}

// The server hands each create and call to its hook with how long ago the
// client sent it: a stamp in the past as its age, one from the future as sent
// now, none without a stamp; a client of this library stamps every request.
TEST(ObjectServerSendTime, ARequestReachesTheHookWithHowLongAgoItWasSent)
{
    useQtApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString code = u"send-time"_s;
    rpc::ObjectServer server(dir.filePath(u"ov.sock"_s));
    server.setAccessCheck([code](const QString& given) { return given == code; });
    std::vector<std::optional<qint64>> ages;
    // The server runs on this thread, so the hook does as well, and the vector needs no lock. It
    // is read after the client thread has ended.
    server.setBeforeCalls([&ages](std::optional<qint64> ageMs) { ages.push_back(ageMs); });
    ASSERT_TRUE(server.listen());

    constexpr qint64 SentAgoMs = 5000;
    constexpr qint64 FutureMs = 600'000;
    std::atomic<bool> done{false};
    std::thread client([&] {
        {
            RawPeer peer(server.socketPath(), code);
            // Waits for the answer before returning, so the next request goes out after this one
            // was handled. The order of the recorded ages therefore follows the order of the calls
            // below.
            const auto createSent = [&peer](std::optional<qint64> sentMs) {
                // No class has this name, so each create fails, yet the hook still receives its
                // age. Message::create leaves the stamp unset, and the key is absent unless it is
                // inserted here.
                QCborMap create = rpc::Message::create(1, u"No.Such"_s).toCbor().toMap();
                if (sentMs)
                    create.insert(rpc::Key::Sent, *sentMs);
                peer.sendFrame(create);
                return peer.readMessage();
            };
            createSent(rpc::SendTime::nowMs() - SentAgoMs);
            createSent(std::nullopt);
            createSent(rpc::SendTime::nowMs() + FutureMs);
            rpc::ObjectClient stamping;
            if (stamping.connectToServer(server.socketPath(), code))
                stamping.create(u"No.Such"_s);
        }
        // Set after the inner block, when both connections have been closed, so the loop on the
        // other thread keeps serving them to the end.
        done = true;
    });
    // The server runs on this thread's loop while the client waits for its answers.
    const bool finished = runEventsUntil([&done] { return done.load(); }, 30000);
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the program.
    client.join();
    ASSERT_TRUE(finished);

    // Generous bounds above: the test never depends on how fast the machine is.
    constexpr qint64 LongestWaitMs = 60'000;
    // Three creates come from the raw peer and one from the library client. If that client failed
    // to connect, the count would be 3.
    ASSERT_EQ(ages.size(), 4u);
    ASSERT_TRUE(ages[0]);
    // The stamp was set 5000 ms back and more time passed on the way, so the age cannot be
    // smaller. It may be larger by however long the machine took.
    EXPECT_GE(*ages[0], SentAgoMs);
    EXPECT_LT(*ages[0], SentAgoMs + LongestWaitMs);
    EXPECT_FALSE(ages[1]);
    ASSERT_TRUE(ages[2]);
    // The raw difference would be about -600,000 ms. Clocks may disagree, so a time in the future
    // counts as an age of 0 and not as a negative one.
    EXPECT_EQ(*ages[2], 0);
    // Nothing in this test stamped the fourth request, so the value shows that ObjectClient does
    // it by itself.
    ASSERT_TRUE(ages[3]);
    EXPECT_GE(*ages[3], 0);
    EXPECT_LT(*ages[3], LongestWaitMs);
}

} // namespace
} // namespace ov::test
