// The web host of the real server over loopback: credentials of the top-level
// pages, the console's folder, the central server's pulls, icons, held
// workstation callbacks, paths that try to leave the root, and the start.
#include "common/automation/Conversions.h"
#include "common/rpc/ObjectClient.h"
#include "tests/support/WebRootFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::RawHttpClient;

// The held-port test looks for this text in the server's output, so it has to match what the
// server prints word for word.
const QString StartFailure = u"Can not start WEB server; WINSOCK reports"_s;
// Long enough to see that a held callback is still open, far below its time-out.
constexpr int StillOpenMs = 300;
// A workstation says hello this often while the web host is attacked.
constexpr int HelloEveryMs = 100;
// How long a new workstation may wait for its first answer while the wrong logins are still open.
// It is given explicitly because the wait the fake workstation uses otherwise may differ.
constexpr int NewWorkstationWaitMs = 1000;
// Guesses each attacking address has open at the same time; with two attacks that makes forty
// refused logins in all.
constexpr int WrongLogins = 20;
// PC01 keeps saying hello for this long during an attack, which at one hello every 100 ms is about
// twenty hellos per attack.
constexpr int AttackMs = 2000;

// Says hello every HelloEveryMs for the given time: whether every hello was
// answered (within the workstation's own wait). How long the answers take while
// the host is attacked is bench_webhost_attack's figure, beside its anchor.
bool answeredThroughout(test::FakeWorkstation& station, const QString& name, int forMs)
{
    // Two clocks run here: this one ends the whole run, while the one inside the loop measures a
    // single hello so that the rest of its period can be waited out.
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < forMs) {
        // The answers received so far are counted before the hello goes out. The station already
        // holds answers from earlier hellos, so waiting for one more than this count keeps an old
        // answer from passing as the new one.
        const int answered = int(station.receivedWithCode(35).size());
        QElapsedTimer wait;
        wait.start();
        station.hello(name);
        if (!station.waitForCode(35, answered + 1))
            return false;
        // The condition never holds, so the event loop simply runs for the rest of the period. An
        // answer after 30 ms leaves 70 ms to wait; one after 140 ms would give a negative time,
        // which is cut to 0 so that the next hello follows at once.
        test::runEventsUntil([] { return false; }, int(std::max<qint64>(0, HelloEveryMs - wait.elapsed())));
    }
    return true;
}

// Each test gets a server of its own from this fixture. The constructor only prepares it, so a
// test can change settings before the start, as the callback and port tests do.
class WebHostOverTheWire : public ::testing::Test {
protected:
    WebHostOverTheWire() : server(QStringLiteral(OV_SERVER_PROGRAM)) {}

    // Puts the pages in place, starts the server and adds one privileged user whose password is
    // stored in clear, which the first test relies on to see it turned into a hash. Settings that
    // must hold from the start have to be made before this call.
    void startWithPages(const QStringList& environment = {})
    {
        test::WebRootFixture::copyTree(QStringLiteral(OV_WEB_FIXTURES), server.file(u"html"_s));
        // The link lies inside the served folder but points at the configuration file beside it.
        // The test of paths that leave the root asks for it by name and must not get the file.
        QFile::link(server.file(u"ov2004.conf"_s), server.file(u"html/link.html"_s));
        ASSERT_TRUE(server.start(environment)) << server.output().toStdString();
        ASSERT_NE(server.httpPort(), 0);
        ASSERT_TRUE(server.runSql(u"INSERT INTO PrivilegedUsers (empID, Password) VALUES ('admin', 'Secret');"_s));
    }

    // Sends one request without a body over a connection from the machine's usual loopback
    // address. Tests that need another sender or a body call RawHttpClient::exchange themselves.
    std::optional<test::HttpReply> get(const QByteArray& target, const QByteArray& headers = {},
                                       const QByteArray& method = "GET")
    {
        return RawHttpClient::exchange(server.httpPort(), method, target, headers);
    }

    test::ServerUnderTest server;
};

TEST_F(WebHostOverTheWire, TopLevelPagesNeedPrivilegedUserCredentials)
{
    startWithPages();
    const QByteArray admin = RawHttpClient::basic(u"admin"_s, u"Secret"_s);

    const auto refused = get("/t.html");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(refused->header("WWW-Authenticate"), "Basic realm=\"Orvane\"");
    EXPECT_TRUE(refused->body.isEmpty());

    const auto admitted = get("/t.html", admin);
    ASSERT_TRUE(admitted);
    EXPECT_EQ(admitted->status, 200);
    EXPECT_EQ(admitted->body, "top-level page\n");
    // The clear password that was stored is stored hashed now.
    const QStringList stored = server.rows(u"SELECT Password FROM PrivilegedUsers WHERE empID = 'admin'"_s);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].startsWith(u"pbkdf2-sha256$"_s)) << stored[0].toStdString();
    // The same password must be admitted a second time, now that the row holds the hash and no
    // longer the clear text.
    EXPECT_EQ(get("/t.html", admin)->status, 200);

    // The password is compared with regard to case. Page names are not let off by case: the list
    // below asks for /T.HTML and expects the check there too.
    EXPECT_EQ(get("/t.html", RawHttpClient::basic(u"admin"_s, u"SECRET"_s))->status, 401);
    // Different spellings of one top-level page, sent without credentials: a doubled slash, a dot
    // segment, the same dot percent-encoded, and capitals. A check made on the raw text of the
    // path would miss some of them.
    for (const QByteArray spelling : {"//t.html", "/./t.html", "/%2e/t.html", "/T.HTML"})
        EXPECT_EQ(get(spelling)->status, 401) << spelling.constData();
    EXPECT_EQ(get("/", {})->status, 401);
    // "/" is index.asp: past the check, run as a page, never served as source.
    const auto page = get("/", admin);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "page\n");

    // HEAD has to announce the length GET would send, 14 characters and a line feed, while the
    // body stays empty.
    const auto head = get("/t.html", admin, "HEAD");
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->header("Content-Length"), "15");
    EXPECT_TRUE(head->body.isEmpty());
}

TEST_F(WebHostOverTheWire, WrongLoginsAtOnceHoldNoWorkstationAndAreThrottled)
{
    startWithPages();
    const QByteArray admin = RawHttpClient::basic(u"admin"_s, u"Secret"_s);
    // As the test above shows, a successful login leaves the password hashed, so the guesses that
    // follow are checked against a hash and not against clear text.
    ASSERT_EQ(get("/t.html", admin)->status, 200);
    test::FakeWorkstation pc01(server.tcpPort());
    ASSERT_TRUE(pc01.connectToServer());
    pc01.hello(u"PC01"_s);
    ASSERT_TRUE(pc01.waitForCode(35));

    // Twenty wrong passwords for the privileged user at once, from another address of the machine;
    // meanwhile a new workstation is answered, and PC01 keeps saying hello.
    const auto attack = [&](const QHostAddress& guesser, const QString& newcomer) {
        // All connections are opened before the first request is sent, so that the guesses reach
        // the server as close together as possible.
        std::vector<std::unique_ptr<RawHttpClient>> guesses;
        for (int i = 0; i < WrongLogins; ++i) {
            guesses.push_back(std::make_unique<RawHttpClient>(server.httpPort(), guesser));
            EXPECT_TRUE(guesses.back()->connectToServer());
        }
        for (int i = 0; i < WrongLogins; ++i)
            guesses[i]->send("GET", "/t.html", RawHttpClient::basic(u"admin"_s, u"guess%1"_s.arg(i)));
        // None of the guesses' replies has been read yet at this point, so the newcomer connects
        // while the logins are under way.
        test::FakeWorkstation fresh(server.tcpPort());
        EXPECT_TRUE(fresh.connectToServer());
        fresh.hello(newcomer);
        EXPECT_TRUE(fresh.waitForCode(35, 1, NewWorkstationWaitMs)) << newcomer.toStdString();
        EXPECT_TRUE(answeredThroughout(pc01, u"PC01"_s, AttackMs)) << guesser.toString().toStdString();
        // Each guess still has to get its 401; a request that is throttled may not be dropped or
        // left without a reply.
        for (const auto& guess : guesses) {
            const auto refused = guess->reply();
            EXPECT_TRUE(refused && refused->status == 401) << guesser.toString().toStdString();
        }
    };
    const QHostAddress first(u"127.0.0.2"_s);
    const QHostAddress second(u"127.0.0.3"_s);
    attack(first, u"PC02"_s);
    attack(second, u"PC03"_s);

    // Held back now, even with the right password; the machine's own address is not.
    EXPECT_EQ(RawHttpClient::exchange(server.httpPort(), "GET", "/t.html", admin, {}, first)->status, 401);
    EXPECT_EQ(get("/t.html", admin)->status, 200);
    // One line per back-off, naming the address and no password.
    const QStringList logged =
        server.rows(u"SELECT elEvent FROM EventLog WHERE elEvent LIKE 'Web pages:%' ORDER BY elEvent"_s);
    ASSERT_EQ(logged.size(), 2) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged[0].contains(first.toString())) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains(second.toString())) << logged[1].toStdString();
    // The passwords tried were guess0 to guess19, so this word in the log would mean that a
    // password had been written down.
    EXPECT_FALSE(logged.join(u' ').contains(u"guess"_s));
}

// Names that have no row count as wrong passwords: guessing names brings the
// same back-off as guessing a password.
TEST_F(WebHostOverTheWire, UnknownNamesAreHeldBackLikeWrongPasswords)
{
    startWithPages();
    const QByteArray admin = RawHttpClient::basic(u"admin"_s, u"Secret"_s);
    const QHostAddress guesser(u"127.0.0.4"_s);
    // Five different names, user0 to user4, each tried once. The password is the one that is right
    // for admin, so only the unknown name can be the reason for the refusal. The sixth request is
    // correct in full and is still refused.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RawHttpClient::exchange(server.httpPort(), "GET", "/t.html",
                                          RawHttpClient::basic(u"user%1"_s.arg(i), u"Secret"_s), {}, guesser)
                      ->status,
                  401);
    EXPECT_EQ(RawHttpClient::exchange(server.httpPort(), "GET", "/t.html", admin, {}, guesser)->status, 401)
        << "held back";
    EXPECT_EQ(get("/t.html", admin)->status, 200);
    const QStringList logged = server.rows(u"SELECT elEvent FROM EventLog WHERE elEvent LIKE 'Web pages:%'"_s);
    ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged[0].contains(guesser.toString())) << logged[0].toStdString();
}

TEST_F(WebHostOverTheWire, ConsoleFolderFromTheMachineAndPullsFromTheCentralServerOnly)
{
    startWithPages();
    // The central server's address is stored first and the server then started anew, so that the
    // option is in place from the start of the run being tested.
    ASSERT_TRUE(server.runSql(
        u"INSERT INTO Options (oOptionName, oOPtion) VALUES ('CentralServerNameOrIPaddress', '127.0.0.1');"_s));
    ASSERT_TRUE(server.terminate());
    ASSERT_TRUE(server.start()) << server.output().toStdString();

    // No credentials are sent: from the machine itself the console's folder opens without them,
    // and its path is matched without regard to case.
    const auto console = get("/OVM/T.HTML");
    ASSERT_TRUE(console);
    EXPECT_EQ(console->status, 200);
    EXPECT_EQ(console->body, "console page\n");

    // Coming from the central server's address is not enough for this path, which still answers
    // 401 to a request without credentials.
    EXPECT_EQ(get("/billingsync", {}, "POST")->status, 401);

    // Past the address check the site's customer export answers.
    const auto fromCentral = RawHttpClient::exchange(server.httpPort(), "POST", "/CustomerSync/", {}, "<SynchID>0</SynchID>");
    ASSERT_TRUE(fromCentral);
    EXPECT_EQ(fromCentral->status, 200);
    EXPECT_TRUE(fromCentral->body.startsWith("<Customers><SynchID>0</SynchID>"));
    const auto fromElsewhere = RawHttpClient::exchange(server.httpPort(), "POST", "/CustomerSync/", {},
                                                       "<SynchID>0</SynchID>", QHostAddress(u"127.0.0.2"_s));
    ASSERT_TRUE(fromElsewhere);
    EXPECT_EQ(fromElsewhere->status, 403);
}

TEST_F(WebHostOverTheWire, IconsAnswerAsPng)
{
    startWithPages();
    // With size=3 the icon comes as 48 by 48 pixels, and without a size as 32 by 32. Decoding the
    // body proves that it really is a PNG and not just labelled as one.
    const auto large = get("/images/logo.hic?size=3");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 200);
    EXPECT_EQ(large->header("Content-Type"), "image/png");
    EXPECT_EQ(QImage::fromData(large->body, "PNG").size(), QSize(48, 48));
    EXPECT_EQ(QImage::fromData(get("/images/logo.hic")->body, "PNG").size(), QSize(32, 32));
    EXPECT_EQ(get("/images/missing.hic")->status, 404);
}

TEST_F(WebHostOverTheWire, CallbacksAreHeldUntilANewerOneOrTheirTimeOut)
{
    // Set before the start, so that the held callback below ends after one second and the test
    // does not have to wait out a longer time.
    server.setSetting(u"WebHost"_s, u"CallbackTimeoutSeconds"_s, u"1"_s);
    startWithPages();
    test::FakeWorkstation pc01(server.tcpPort());
    ASSERT_TRUE(pc01.connectToServer());
    pc01.hello(u"PC01"_s);
    ASSERT_TRUE(pc01.waitForCode(35));

    // A name that has not said hello is refused at once instead of being held.
    EXPECT_EQ(get("/cb/?wsname=NOSUCH")->status, 404);

    RawHttpClient first(server.httpPort());
    ASSERT_TRUE(first.connectToServer());
    first.send("GET", "/cb/?wsname=PC01");
    // Here the wait is expected to run out: 300 ms without a byte, well inside the one-second
    // time-out, shows that the request is held and not answered.
    EXPECT_FALSE(test::runEventsUntil([&] { return first.hasPendingBytes(); }, StillOpenMs));

    RawHttpClient second(server.httpPort());
    ASSERT_TRUE(second.connectToServer());
    second.send("GET", "/cb/?wsname=PC01");
    const auto replaced = first.reply();
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->status, 204);

    // The newer one ends by itself after the one-second time-out.
    const auto timedOut = second.reply();
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->status, 204);
}

TEST_F(WebHostOverTheWire, NoPathLeavesTheRootAndNoPageGoesOutAsSource)
{
    startWithPages();
    const QByteArray admin = RawHttpClient::basic(u"admin"_s, u"Secret"_s);
    // Ways out of the root: plain and percent-encoded dot segments, encoded slashes, backslashes
    // both plain and encoded, an absolute path behind a double slash, and the symbolic link. The
    // last three are pages that must be run and not sent as text, in capitals as well.
    const QByteArray targets[] = {
        "/../ov2004.mdb", "/%2e%2e/ov2004.conf", "/ovm/..%2f..%2fov2004.conf", "//etc/passwd",
        "/..\\ov2004.conf", "/ovm/..%5c..%5cov2004.conf", "/link.html", "/ovm/../../ov2004.conf",
        "/index.asp", "/ovm/OpenBills.asp", "/OVM/OPENBILLS.ASP",
    };
    const QByteArray conf = [&] {
        QFile file(server.file(u"ov2004.conf"_s));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // Only the first 16 bytes serve as a mark. The file may be unreadable and the mark then empty;
    // as every body contains an empty string, the check below skips it in that case.
    const QByteArray passwd = [] {
        QFile file(u"/etc/passwd"_s);
        file.open(QIODevice::ReadOnly);
        return file.readAll().left(16);
    }();
    for (const QByteArray& target : targets) {
        // Each target is tried without and with valid credentials, since a 401 alone would hide
        // what the server does with the path after the login.
        for (const QByteArray& headers : {QByteArray(), admin}) {
            const auto reply = get(target, headers);
            ASSERT_TRUE(reply) << target.constData();
            // A page runs (its script's text stays inside); nothing else is served.
            if (!target.toLower().endsWith(".asp"))
                EXPECT_NE(reply->status, 200) << target.constData();
            EXPECT_FALSE(reply->body.contains("AccessCode")) << target.constData();
            EXPECT_FALSE(reply->body.contains(conf.left(16))) << target.constData();
            EXPECT_FALSE(!passwd.isEmpty() && reply->body.contains(passwd)) << target.constData();
            // These words open every SQLite database file, so they would give away a database sent
            // as a page.
            EXPECT_FALSE(reply->body.contains("SQLite format")) << target.constData();
            EXPECT_FALSE(reply->body.contains("SOURCE-OF-A-PAGE")) << target.constData();
        }
    }
}

TEST_F(WebHostOverTheWire, ABodyOverSixteenMebibytesIsRefusedBeforeItIsAllHeld)
{
    startWithPages();
    // The client announces 64 MiB but sends only 17, just past the limit. The remaining 47 never
    // come, so a server that waited for the whole body could not answer with 413.
    constexpr qint64 Declared = 64 * 1024 * 1024;
    constexpr qint64 Sent = 17 * 1024 * 1024;
    RawHttpClient client(server.httpPort());
    ASSERT_TRUE(client.connectToServer());
    client.send("POST", "/ovm/t.html",
                "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(Declared) + "\r\n");
    client.sendRaw(QByteArray(Sent, 'x'));
    const auto refused = client.reply();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    // The refusal concerns that one request; the server goes on serving others.
    EXPECT_EQ(get("/ovm/t.html")->status, 200);
}

TEST_F(WebHostOverTheWire, AnHttpPortHeldElsewhereEndsTheStartNamingThePortWithNothingWrittenBack)
{
    QTcpServer holder;
    // Port 0 lets the system pick a free port. The holder lives until the end of the test, so the
    // port stays taken during the whole start.
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    const QString port = QString::number(holder.serverPort());
    server.setSetting(u"NetConfig"_s, u"HTTPPort"_s, port);
    EXPECT_FALSE(server.start());
    ASSERT_TRUE(server.waitForExit());
    EXPECT_EQ(server.exitCode(), 1);
    EXPECT_TRUE(server.output().contains(StartFailure)) << server.output().toStdString();
    // The message names the port, so the operator knows which one to free.
    EXPECT_TRUE(server.output().contains(u"The port %1 cannot be opened: "_s.arg(port))) << server.output().toStdString();
    // The setting must still hold the port that was asked for. A free port is chosen only when the
    // value is no number, as in the next test.
    EXPECT_EQ(server.setting(u"NetConfig"_s, u"HTTPPort"_s), port);
}

TEST_F(WebHostOverTheWire, APortThatIsNoNumberGetsAFreePortWrittenBackAndHandedOut)
{
    server.setSetting(u"NetConfig"_s, u"HTTPPort"_s, u"abc"_s);
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    const std::uint16_t port = server.httpPort();
    ASSERT_NE(port, 0);

    rpc::ObjectClient local;
    ASSERT_TRUE(local.connectToServer(server.socketPath(), server.accessCode()));
    const DispatchResult created = local.create(u"OVServer2004.OVConnection"_s);
    ASSERT_TRUE(created.ok());
    const DispatchResult hub = created.value().asObject()->call(u"Workstations"_s, {Variant(server.accessCode())});
    ASSERT_TRUE(hub.ok());
    // The call fills these four places, so they are passed as a named list that can be read
    // afterwards: the address in the first, the port in the second and the page folder in the
    // fourth.
    Arguments settings{Variant(), Variant(), Variant(), Variant()};
    ASSERT_TRUE(hub.value().asObject()->invoke(u"ServerSettings"_s, CallKind::Method, settings).ok());
    EXPECT_EQ(textOf(settings[1]), QString::number(port));
    const QString address = textOf(settings[0]);
    EXPECT_FALSE(address.isEmpty());
    EXPECT_NE(address, u"0.0.0.0"_s);
    EXPECT_FALSE(QHostAddress(address).isNull()) << address.toStdString();
    EXPECT_EQ(textOf(settings[3]), server.file(u"html"_s));
}

} // namespace
} // namespace ov
