/*
 * Checks how a web request is judged before the host serves it: let through, refused, held or
 * answered on the spot. The fixture wires a real filter to a fake user table, a fake pull handler
 * and an in-memory workstation map, and its run helper pushes one request through and returns the
 * request, the response and a count of sends. Password hashing finishes later on the event loop,
 * so tests either let run wait for the verdict or build the exchange by hand to look at the held
 * state. Separate tests cover path splitting and the resolving of the central server's name.
 */
#include "common/automation/ManualClock.h"
#include "common/security/PasswordHash.h"
#include "server/host/web/CallbackHolds.h"
#include "server/host/web/CentralServerAddress.h"
#include "server/host/web/MachineAddresses.h"
#include "server/host/web/PrivilegedUserCheck.h"
#include "server/host/web/RequestFilter.h"
#include "server/host/web/RequestPath.h"
#include "server/sync/SynchronizationPulls.h"
#include "server/host/web/WebHost.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "tests/server/host/web/FakePrivilegedUsers.h"
#include "tests/support/WebRootFixture.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The address the fixture sets as the central server's, and the default sender in run, so a pull
// sent without naming an address comes from an accepted one.
const QHostAddress Loopback(u"127.0.0.1"_s);
// Listed in the fixture's own addresses, so it stands for the server's machine reached by its
// network address. Stranger is in no list. Both come from ranges reserved for documentation.
const QHostAddress OwnAddress(u"192.0.2.10"_s);
const QHostAddress Stranger(u"198.51.100.7"_s);
constexpr int HashWaitMs = 10000;

// Records which of the three pulls was called and with what document. The answer carries the
// pull's name, so a test can match the response body to the call that made it.
class FakePulls : public SynchronizationPulls {
public:
    QString ProcessBillingRequest(const pugi::xml_document& body) override { return take(u"billing"_s, body); }
    QString ProcessCustomersAccountsRequest(const pugi::xml_document& body) override
    {
        return take(u"customers"_s, body);
    }
    QString ProcessCustomerBalanceChanges(const pugi::xml_document& body) override { return take(u"balance"_s, body); }

    QString called;
    QString rootName;

private:
    QString take(const QString& which, const pugi::xml_document& body)
    {
        called = which;
        // A document without a root element gives an empty name here, which is how a test sees
        // that an unreadable body still reached the pull.
        rootName = QString::fromUtf8(body.document_element().name());
        return u"<Answer>"_s + which + u"</Answer>"_s;
    }
};

class RequestFilterTest : public ::testing::Test {
protected:
    RequestFilterTest()
    {
        test::useQtApplication();
        host.setRoot(root.root());
        users.rows[u"admin"_s] = PasswordHash::hash(u"Secret"_s);
        // The key must be lower case, because workstation() lowers the asked name before it looks
        // here.
        workstations[u"pc01"_s] = std::make_shared<OVWorkstation>(context);
        central.start();
    }

    // Sent counts how often the response's send callback ran, so a test can tell a held response
    // (0) from an answered one (1) and notice a second send.
    struct Exchange {
        WebRequestPtr request;
        WebResponsePtr response;
        int sent = 0;
    };

    // Sends one request through the filter and returns once the response is no longer deferred.
    // Requests to the cb folder return at once: waiting there would last until the hold ran out,
    // and the test could not look at the held response.
    std::shared_ptr<Exchange> run(const QByteArray& target, const QHostAddress& from = Loopback,
                                  const QByteArray& authorization = {}, const QByteArray& body = {},
                                  const QString& method = u"GET"_s)
    {
        auto exchange = std::make_shared<Exchange>();
        WebRequest::HeaderList headers;
        // Without authorization no header is added at all, so the request looks like that of a
        // browser that has not been asked to log in yet.
        if (!authorization.isEmpty())
            headers.append({"Authorization", authorization});
        exchange->request = std::make_shared<WebRequest>(WebRequest::Parts{method, target, headers, body, from});
        // The callback gets a plain pointer because the exchange owns the response and the
        // response owns the callback; a shared pointer here would form a cycle and keep all of
        // them alive.
        Exchange* raw = exchange.get();
        exchange->response = std::make_shared<WebResponse>([raw](const WebResponse&) { ++raw->sent; });
        filter.filter(exchange->request, exchange->response);
        // A password being hashed holds the request until its verdict is in; held callbacks stay held.
        if (RequestPath::of(exchange->request->path()).folder != u"cb"_s)
            test::runEventsUntil([raw] { return !raw->response->isDeferred(); }, HashWaitMs);
        return exchange;
    }

    // Builds the header value of HTTP Basic login: user, colon and password as UTF-8, then base64.
    // For admin and Secret the encoded text is "admin:Secret".
    static QByteArray basic(const QString& user, const QString& password)
    {
        return "Basic " + (user + u':' + password).toUtf8().toBase64();
    }

    // Finds a workstation whatever the case of the name: PC01 and pc01 both give the one entry,
    // while PC99 gives null.
    std::shared_ptr<OVWorkstation> workstation(const QString& name) const
    {
        const auto found = workstations.find(name.toLower());
        return found == workstations.end() ? nullptr : found->second;
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The credentials check is given users and clock, and the filter is given host,
    // callbacks, credentials and central, so each must stand below what it is given.
    test::WebRootFixture root;
    WebHost host;
    test::FakePrivilegedUsers users;
    ManualClock clock;
    QStringList eventLog;
    PrivilegedUserCheck credentials{users, clock, [this](const QString& line) { eventLog << line; }};
    ServerContext context;
    std::map<QString, std::shared_ptr<OVWorkstation>> workstations;
    // The hold time is kept at 50 ms so that a test can wait for a callback to time out.
    CallbackHolds callbacks{[this](const QString& name) { return workstation(name); }, 50ms};
    // Read through a function rather than copied into central, so a test can assign a new value
    // after start() and see the next request judged by it.
    QString centralOption = u"127.0.0.1"_s;
    CentralServerAddress central{[this] { return centralOption; }};
    QList<QHostAddress> own{OwnAddress, QHostAddress(u"2001:db8::10"_s)};
    FakePulls pulls;
    RequestFilter filter{RequestFilter::Parts{host, callbacks, credentials, central, [this] { return own; }}};
};

// The folder is the lower-cased text between the first two slashes, and the ending is the last
// three characters, lower-cased, whether or not there is a dot: "/customersync" gives "ync". An
// empty folder does not by itself mean top level, as "//x" has an empty folder yet a second slash.
// A path shorter than three characters has an empty ending.
TEST(RequestPath, DerivesFolderEndingAndTopLevel)
{
    struct Case {
        QString path;
        QString folder;
        QString ending;
        bool topLevel;
    };
    const Case cases[] = {
        {u"/index.asp"_s, u""_s, u"asp"_s, true},
        {u"/"_s, u""_s, u""_s, true},
        {u"/ovm/ovAddPayment.asp"_s, u"ovm"_s, u"asp"_s, false},
        {u"/CustomerSync/"_s, u"customersync"_s, u"nc/"_s, false},
        {u"/customersync"_s, u""_s, u"ync"_s, true},
        {u"/images/Logo.HIC"_s, u"images"_s, u"hic"_s, false},
        {u"//x"_s, u""_s, u"//x"_s, false},
    };
    for (const Case& c : cases) {
        const RequestPath path = RequestPath::of(c.path);
        EXPECT_EQ(path.folder, c.folder) << c.path.toStdString();
        EXPECT_EQ(path.ending, c.ending) << c.path.toStdString();
        EXPECT_EQ(path.topLevel, c.topLevel) << c.path.toStdString();
    }
}

// The password is compared with its case: SECRET is refused even though Secret was accepted for
// the same user just before. "/billingsync" without a closing slash counts as a top-level page and
// asks for the login instead of being treated as a pull. The spellings with a doubled slash, "/./"
// and "/%2e/" must ask just as "/t.html" does.
TEST_F(RequestFilterTest, TopLevelPagesNeedTheCredentialsOfAPrivilegedUser)
{
    struct Case {
        QByteArray target;
        QByteArray authorization;
        bool refused;
    };
    const Case cases[] = {
        {"/t.html", {}, true},
        {"/t.html", basic(u"admin"_s, u"Secret"_s), false},
        {"/t.html", basic(u"admin"_s, u"SECRET"_s), true},
        {"/t.html", basic(u"nobody"_s, u"Secret"_s), true},
        {"/", {}, true},
        {"/", basic(u"admin"_s, u"Secret"_s), false},
        {"/billingsync", {}, true},
        {"/ovm/t.html", {}, false},
        {"//t.html", {}, true},
        {"/./t.html", {}, true},
        {"/%2e/t.html", {}, true},
    };
    for (const Case& c : cases) {
        const auto exchange = run(c.target, Loopback, c.authorization);
        const WebResponse& response = *exchange->response;
        // A request that is let through leaves the response unhandled by the filter; a refusal
        // marks it handled and carries the login challenge checked below.
        EXPECT_EQ(response.isHandled(), c.refused) << c.target.constData() << c.authorization.constData();
        if (c.refused) {
            EXPECT_EQ(response.status(), 401);
            EXPECT_EQ(response.header("WWW-Authenticate"), "Basic realm=\"Orvane\"");
        }
    }
}

TEST_F(RequestFilterTest, ARequestWhosePasswordIsHashedIsAnsweredWhenTheVerdictComes)
{
    // Built by hand because run would wait until the response is no longer deferred, and the held
    // state could not be seen.
    auto exchange = std::make_shared<Exchange>();
    WebRequest::HeaderList headers{{"Authorization", basic(u"admin"_s, u"Secret"_s)}};
    exchange->request = std::make_shared<WebRequest>(WebRequest::Parts{u"GET"_s, "/t.html", headers, {}, Stranger});
    Exchange* raw = exchange.get();
    exchange->response = std::make_shared<WebResponse>([raw](const WebResponse&) { ++raw->sent; });
    filter.filter(exchange->request, exchange->response);
    // Held while the hash runs on its worker, then served by the host and sent.
    EXPECT_TRUE(exchange->response->isDeferred());
    EXPECT_EQ(exchange->sent, 0);
    ASSERT_TRUE(test::runEventsUntil([&] { return exchange->sent == 1; }, HashWaitMs));
    EXPECT_FALSE(exchange->response->isDeferred());
    EXPECT_EQ(exchange->response->status(), 200);
    EXPECT_EQ(exchange->response->body(), "top-level page\n");

    // Remembered now: the next one is decided at once.
    const auto next = run("/t.html", Stranger, basic(u"admin"_s, u"Secret"_s));
    EXPECT_FALSE(next->response->isDeferred());
    EXPECT_FALSE(next->response->isHandled());
}

// Covers a right password, a wrong one and a console folder. In each the client leaves after the
// hash has started, so the response must end with neither a page nor a login challenge.
TEST_F(RequestFilterTest, ARequestWhoseClientWentAwayWhileItsPasswordWasHashedIsNotServed)
{
    struct Case {
        QByteArray target;
        QString password;
    };
    const Case cases[] = {{"/t.html", u"Secret"_s}, {"/t.html", u"Wrong"_s}, {"/ovm/t.html", u"Secret"_s}};
    for (const Case& c : cases) {
        // A user of its own for each, so that none finds the last one's password remembered.
        const QString user = u"user%1"_s.arg(&c - cases);
        users.rows[user] = PasswordHash::hash(u"Secret"_s);
        auto exchange = std::make_shared<Exchange>();
        WebRequest::HeaderList headers{{"Authorization", basic(user, c.password)}};
        exchange->request = std::make_shared<WebRequest>(WebRequest::Parts{u"GET"_s, c.target, headers, {}, Stranger});
        Exchange* raw = exchange.get();
        exchange->response = std::make_shared<WebResponse>([raw](const WebResponse&) { ++raw->sent; });
        bool connected = true;
        // Set before the filter runs, and reading the variable by reference, so the change to
        // false further down is what the response sees when the verdict arrives.
        exchange->response->setPresence([&connected] { return connected; });
        filter.filter(exchange->request, exchange->response);
        ASSERT_TRUE(exchange->response->isDeferred()) << c.target.constData();
        connected = false;
        ASSERT_TRUE(test::runEventsUntil([&] { return exchange->response->isEnded(); }, HashWaitMs));
        EXPECT_TRUE(exchange->response->body().isEmpty()) << c.target.constData();
        EXPECT_TRUE(exchange->response->header("WWW-Authenticate").isEmpty()) << c.target.constData();
    }
}

// The machine itself means a loopback address or one from the own list, including the IPv4
// addresses written in their IPv6-mapped form. Folder names match in any case and after decoding,
// so "/OVT/" and "/%6fvm/" are console folders too. The images folder is not one, and a stranger
// gets it without a login.
TEST_F(RequestFilterTest, ConsoleFoldersAnswerTheMachineItselfOrValidCredentials)
{
    struct Case {
        QByteArray target;
        QHostAddress from;
        bool withCredentials;
        bool refused;
    };
    const Case cases[] = {
        {"/ovm/t.html", Loopback, false, false},
        {"/ovm/t.html", QHostAddress(u"::1"_s), false, false},
        {"/ovm/t.html", QHostAddress(u"::ffff:127.0.0.1"_s), false, false},
        {"/ovm/t.html", OwnAddress, false, false},
        {"/ovm/t.html", QHostAddress(u"::ffff:192.0.2.10"_s), false, false},
        {"/ovt/status.asp", QHostAddress(u"2001:db8::10"_s), false, false},
        {"/ovm/t.html", Stranger, false, true},
        {"/OVT/status.asp", Stranger, false, true},
        {"//ovm/t.html", Stranger, false, true},
        {"/./ovm/t.html", Stranger, false, true},
        {"/%6fvm/t.html", Stranger, false, true},
        {"/ovm/t.html", Stranger, true, false},
        {"/images/logo.ico", Stranger, false, false},
    };
    for (const Case& c : cases) {
        const QByteArray authorization = c.withCredentials ? basic(u"admin"_s, u"Secret"_s) : QByteArray();
        const auto exchange = run(c.target, c.from, authorization);
        const WebResponse& response = *exchange->response;
        EXPECT_EQ(response.isHandled(), c.refused) << c.target.constData() << ' ' << c.from.toString().toStdString();
        EXPECT_EQ(response.status(), c.refused ? 401 : 200) << c.target.constData();
    }
}

// docs/console-pages.md, "Which folders ask for a login": each path of its
// table asks for the login, or not, as its row says, from the server's own
// machine and from another.
TEST_F(RequestFilterTest, EachFolderAsksForTheLoginAsThePagesDocsSay)
{
    QFile docs(QStringLiteral(OV_DOCS "/console-pages.md"));
    ASSERT_TRUE(docs.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(docs.readAll()).split(u'\n');
    // The header row must stand in the docs exactly like this; rewording it there makes the test
    // fail at the next check.
    const qsizetype header = lines.indexOf(u"| Path | From the server's machine | From another machine |"_s);
    ASSERT_GE(header, 0);
    static const QRegularExpression path(u"`(/[^`]*)`"_s);
    int checked = 0;
    // Adding 2 skips the header row and the separator row under it. The table ends at the first
    // line that does not begin with a bar.
    for (qsizetype i = header + 2; i < lines.size() && lines[i].startsWith(u'|'); ++i) {
        const QStringList cells = lines[i].split(u'|');
        // A row of three columns splits into five cells, since the outer bars leave an empty one
        // at each end. The columns are therefore cells 1 to 3.
        ASSERT_EQ(cells.size(), 5) << lines[i].toStdString();
        const std::pair<QHostAddress, QString> sources[] = {{Loopback, cells[2].trimmed()}, {Stranger, cells[3].trimmed()}};
        for (auto it = path.globalMatch(cells[1]); it.hasNext();) {
            const QByteArray target = it.next().captured(1).toUtf8();
            for (const auto& [from, asks] : sources) {
                // Without this check a reworded cell would count as "no login", because the
                // comparison below only looks for the other text.
                ASSERT_TRUE(asks == u"Basic login"_s || asks == u"no login"_s) << asks.toStdString();
                const auto exchange = run(target, from);
                EXPECT_EQ(exchange->response->status() == 401, asks == u"Basic login"_s)
                    << target.constData() << " from " << from.toString().toStdString();
                ++checked;
            }
        }
    }
    // Each path is tried from two addresses, so 12 means at least six paths. It keeps the test
    // from passing when the table is empty or its paths are no longer in backquotes.
    EXPECT_GE(checked, 12);
}

// The folder picks the pull, in any case and whatever follows the second slash. The central server
// needs no login here.
TEST_F(RequestFilterTest, PullsAreTakenOnlyFromTheCentralServer)
{
    host.setSynchronizationPulls(&pulls);
    struct Case {
        QByteArray target;
        QString pull;
    };
    const Case cases[] = {
        {"/billingsync/", u"billing"_s},
        {"/CustomerSync/", u"customers"_s},
        {"/balancesync/x", u"balance"_s},
    };
    for (const Case& c : cases) {
        pulls.called.clear();
        const auto exchange = run(c.target, Loopback, {}, "<SynchID>5</SynchID>", u"POST"_s);
        EXPECT_EQ(pulls.called, c.pull) << c.target.constData();
        EXPECT_EQ(pulls.rootName, u"SynchID"_s);
        EXPECT_TRUE(exchange->response->isHandled());
        EXPECT_EQ(exchange->response->body(), (u"<Answer>"_s + c.pull + u"</Answer>"_s).toUtf8());
        EXPECT_EQ(exchange->response->contentType(), u"text/xml; charset=utf-8"_s);

        pulls.called.clear();
        const auto stranger = run(c.target, QHostAddress(u"127.0.0.2"_s), {}, "<SynchID>5</SynchID>", u"POST"_s);
        EXPECT_EQ(stranger->response->status(), 403) << c.target.constData();
        EXPECT_TRUE(pulls.called.isEmpty());
    }
    // A body that is not XML still reaches the pull, with an empty document. The root name was
    // SynchID from the loop, so its being empty now comes from this call.
    run("/billingsync/", Loopback, {}, "not xml at all", u"POST"_s);
    EXPECT_EQ(pulls.called, u"billing"_s);
    EXPECT_TRUE(pulls.rootName.isEmpty());
}

// The address is judged before the lack of pulls is reported: a wrong sender gets 403 and only the
// central server sees 501. Clearing the option refuses the very address that was accepted one step
// earlier.
TEST_F(RequestFilterTest, AChangedCentralServerOptionTakesEffectAndWithoutPullsTheAnswerIs501)
{
    EXPECT_EQ(run("/billingsync/", Loopback, {}, "<a/>", u"POST"_s)->response->status(), 501);
    centralOption = u"127.0.0.3"_s;
    EXPECT_EQ(run("/billingsync/", Loopback, {}, "<a/>", u"POST"_s)->response->status(), 403);
    EXPECT_EQ(run("/billingsync/", QHostAddress(u"127.0.0.3"_s), {}, "<a/>", u"POST"_s)->response->status(), 501);
    centralOption.clear();
    EXPECT_EQ(run("/billingsync/", QHostAddress(u"127.0.0.3"_s), {}, "<a/>", u"POST"_s)->response->status(), 403);
}

// Resolving runs in the background after start(), so the test has to let events run until the
// address is known. Afterwards only what the name resolved to is accepted, not the rest of the
// loopback range.
TEST(CentralServerAddress, ANameIsResolvedAheadAndRefusedUntilThen)
{
    test::useQtApplication();
    // "localhost" comes from the hosts file: no traffic leaves the machine.
    CentralServerAddress central([] { return u"localhost"_s; });
    central.start();
    EXPECT_FALSE(central.accepts(QHostAddress(u"198.51.100.7"_s)));
    EXPECT_TRUE(test::runEventsUntil([&] { return central.accepts(Loopback); }, 5000));
    EXPECT_FALSE(central.accepts(QHostAddress(u"127.0.0.2"_s)));
}

// An unknown workstation is answered with 404 at once. A known one keeps the request and response
// until another callback for it arrives or the hold time passes, and both of these end the held
// response with 204.
TEST_F(RequestFilterTest, CallbacksAreHeldOnTheirWorkstationUntilReplacedOrTimedOut)
{
    const auto unknown = run("/cb/?wsname=PC99", Stranger);
    EXPECT_EQ(unknown->response->status(), 404);
    EXPECT_EQ(unknown->sent, 1);

    const auto first = run("/cb/?wsname=PC01", Stranger);
    const std::shared_ptr<OVWorkstation> pc01 = workstation(u"PC01"_s);
    EXPECT_TRUE(first->response->isDeferred());
    EXPECT_EQ(first->sent, 0);
    EXPECT_EQ(pc01->rsp, first->response);
    EXPECT_EQ(pc01->req, first->request);

    // The lower-case name must reach the same workstation, otherwise the first callback would not
    // be replaced.
    const auto second = run("/cb/?wsname=pc01", Stranger);
    EXPECT_EQ(first->sent, 1);
    EXPECT_EQ(first->response->status(), 204);
    EXPECT_EQ(second->sent, 0);
    EXPECT_EQ(pc01->rsp, second->response);

    EXPECT_TRUE(test::runEventsUntil([&] { return second->sent == 1; }, 5000));
    EXPECT_EQ(second->response->status(), 204);
    // The hold time of the first callback has run out by now as well; it must not send that
    // response a second time.
    EXPECT_EQ(first->sent, 1);
}

// A page may write to the held response and end it, which sends it with status 200. The next
// callback for the workstation then finds a finished response and has to leave it alone: still one
// send, and not turned into a 204.
TEST_F(RequestFilterTest, AHeldResponseAnsweredByAPageIsNotEndedAgain)
{
    const auto held = run("/cb/?wsname=PC01");
    // A page script reaches it late-bound through the workstation.
    Arguments none;
    const DispatchResult rsp = workstation(u"PC01"_s)->invoke(u"rsp"_s, CallKind::PropertyGet, none);
    ASSERT_TRUE(rsp.ok() && rsp.value().isObject());
    Arguments text{Variant(u"command"_s)};
    ASSERT_TRUE(rsp.value().asObject()->invoke(u"Write"_s, CallKind::Method, text).ok());
    ASSERT_TRUE(rsp.value().asObject()->invoke(u"End"_s, CallKind::Method, none).ok());
    EXPECT_EQ(held->response->body(), "command");
    run("/cb/?wsname=PC01");
    EXPECT_EQ(held->sent, 1);
    EXPECT_EQ(held->response->status(), 200);
}

// Size 0 and 2 give 16 pixels, 1 gives 32 and 3 gives 48; an absent, empty, unknown or non-numeric
// size falls back to 32. Each size of the test icon has its own colour, so the colour shows which
// picture was taken rather than one scaled to fit.
TEST_F(RequestFilterTest, IconsAnswerAsPngOfTheAskedSize)
{
    struct Case {
        QByteArray target;
        int pixels;
        QRgb colour;
    };
    const Case cases[] = {
        {"/images/logo.hic", 32, qRgb(0, 255, 0)},
        {"/images/logo.hic?size=", 32, qRgb(0, 255, 0)},
        {"/images/logo.hic?size=1", 32, qRgb(0, 255, 0)},
        {"/IMAGES/LOGO.HIC?size=3", 48, qRgb(255, 0, 0)},
        {"/images/logo.hic?size=0", 16, qRgb(0, 0, 255)},
        {"/images/logo.hic?size=2", 16, qRgb(0, 0, 255)},
        {"/images/logo.hic?size=9", 32, qRgb(0, 255, 0)},
        {"/images/logo.hic?size=abc", 32, qRgb(0, 255, 0)},
        {"/images/logo.hic?size=70000", 32, qRgb(0, 255, 0)},
    };
    for (const Case& c : cases) {
        const auto exchange = run(c.target);
        const WebResponse& response = *exchange->response;
        ASSERT_TRUE(response.isHandled()) << c.target.constData();
        EXPECT_EQ(response.contentType(), u"image/png"_s);
        const QImage picture = QImage::fromData(response.body(), "PNG");
        EXPECT_EQ(picture.size(), QSize(c.pixels, c.pixels)) << c.target.constData();
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(picture.pixel(c.pixels / 2, c.pixels / 2) & 0xffffff, c.colour & 0xffffff) << c.target.constData();
    }
    // An icon that does not exist, or a path that climbs out of the web root, is left unhandled by
    // the filter with nothing written.
    for (const QByteArray target : {"/images/none.hic", "/images/../../ov2004.hic"}) {
        const auto missing = run(target);
        EXPECT_FALSE(missing->response->isHandled()) << target.constData();
        EXPECT_TRUE(missing->response->body().isEmpty());
    }
}

} // namespace
} // namespace ov
