// Pages run by the real server over loopback: the script object Orvane with
// workstations connected, the database through recordsets, templates, and
// what a failing or runaway page leaves behind.
#include "tests/support/WebRootFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::RawHttpClient;

constexpr const char* FixedErrorText = "The page could not be shown.";
constexpr int TimeoutSeconds = 1;
constexpr int HeapLimitMB = 64;
constexpr qint64 MB = 1024 * 1024;

class PagesOverTheWire : public ::testing::Test {
protected:
    PagesOverTheWire() : server(QStringLiteral(OV_SERVER_PROGRAM)) {}

    void SetUp() override
    {
        test::WebRootFixture::copyTree(QStringLiteral(OV_PAGE_FIXTURES), server.file(u"html/asp"_s));
        server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, QString::number(TimeoutSeconds));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_NE(server.httpPort(), 0);
    }

    test::HttpReply get(const QByteArray& target, const QByteArray& method = "GET", const QByteArray& headers = {},
                        const QByteArray& body = {})
    {
        const auto reply = RawHttpClient::exchange(server.httpPort(), method, target, headers, body);
        EXPECT_TRUE(reply) << target.toStdString();
        return reply.value_or(test::HttpReply{});
    }

    std::unique_ptr<test::FakeWorkstation> hello(const QString& name)
    {
        auto client = std::make_unique<test::FakeWorkstation>(server.tcpPort());
        EXPECT_TRUE(client->connectToServer());
        client->hello(name);
        EXPECT_TRUE(client->waitForCode(35)) << name.toStdString();
        return client;
    }

    void writePage(const QString& name, const QByteArray& text)
    {
        QFile file(server.file(u"html/asp/"_s + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    test::ServerUnderTest server;
};

TEST_F(PagesOverTheWire, OrvaneReachesTheHubThroughTheAccessCode)
{
    auto first = hello(u"PC01"_s);
    auto second = hello(u"PC02"_s);
    const test::HttpReply reply = get("/asp/hub.asp");
    EXPECT_EQ(reply.status, 200) << server.output().toStdString();
    EXPECT_EQ(reply.body.trimmed(), "count=2;wrong=True;message=[];port=" + QByteArray::number(server.httpPort())
                                        + ";ubound=12");
}

TEST_F(PagesOverTheWire, APageReadsAndAddsRowsThroughRecordsets)
{
    ASSERT_TRUE(server.runSql(u"INSERT INTO Employees (empID, Password) VALUES ('anna', 'a'), ('ben', 'b');"_s));
    EXPECT_EQ(get("/asp/employees.asp?add=carl").body.trimmed(), "anna,ben,carl");
    EXPECT_EQ(get("/asp/employees.asp").body.trimmed(), "anna,ben,carl");
    EXPECT_EQ(server.rows(u"SELECT empID FROM Employees WHERE empID = 'carl'"_s), QStringList{u"carl"_s});
}

TEST_F(PagesOverTheWire, TemplatesAnswerAsWritten)
{
    const QByteArray form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const struct {
        const char* target;
        const char* method;
        const char* body;
        int status;
        const char* output;
    } cases[] = {
        {"/asp/text.asp", "GET", "", 200, "just text\n"},
        {"/asp/encode.asp", "GET", "", 200, "&lt;b&gt;&amp;"},
        {"/asp/include.asp", "GET", "", 200, "a[part 2]b"},
        {"/asp/parent.asp", "GET", "", 500, FixedErrorText},
        {"/asp/cycle1.asp", "GET", "", 500, FixedErrorText},
        {"/asp/vb.asp", "GET", "", 500, FixedErrorText},
        {"/asp/end.asp", "GET", "", 200, "before"},
        {"/asp/form.asp", "POST", "name=Anna+Maria&x=%C3%A9", 200, "Anna Maria"},
        {"/asp/charset.asp", "GET", "", 200, "\xE9"},
    };
    for (const auto& c : cases) {
        const test::HttpReply reply = get(c.target, c.method, QByteArray(c.body).isEmpty() ? QByteArray() : form, c.body);
        EXPECT_EQ(reply.status, c.status) << c.target;
        EXPECT_EQ(reply.body, QByteArray(c.output)) << c.target;
    }
    const test::HttpReply redirect = get("/asp/redirect.asp");
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.header("Location"), "/asp/text.asp");
    EXPECT_EQ(get("/asp/charset.asp").header("Content-Type"), "text/html; charset=windows-1252");
}

TEST_F(PagesOverTheWire, AThrownErrorShowsNothingOfThePage)
{
    const test::HttpReply reply = get("/asp/throw.asp");
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body, FixedErrorText);
    for (const char* secret : {"PAGE-TEXT", "PAGE-CODE", "PAGE-MESSAGE", "throw.asp"})
        EXPECT_FALSE(reply.head.contains(secret) || reply.body.contains(secret)) << secret;
    EXPECT_TRUE(test::runEventsUntil([&] { return server.output().contains(u"throw.asp:4: Error: PAGE-MESSAGE"_s); }))
        << server.output().toStdString();
}

TEST_F(PagesOverTheWire, ARunawayPageIsStoppedAndTheServerGoesOn)
{
    // The page never ends by itself: an answer at all is the watchdog's work,
    // its engine's or, half a second later, the server's, which ends its worker.
    const test::HttpReply stopped = get("/asp/loop.asp");
    EXPECT_EQ(stopped.status, 500);
    EXPECT_TRUE(stopped.body == FixedErrorText || stopped.body.contains("ran longer than its time-out"))
        << stopped.body.constData();
    EXPECT_EQ(get("/asp/text.asp").body, "just text\n");
    hello(u"PC01"_s);
}

// A new workstation says hello while a page runs: its answer waits at most
// for the page's time limit, whatever the page does.
TEST_F(PagesOverTheWire, APageHoldsTheWorkstationsNoLongerThanItsTimeLimit)
{
    // The default limit, long enough for the 1 MiB write on a busy machine;
    // pages read it per request.
    constexpr int LimitSeconds = 5;
    server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, QString::number(LimitSeconds));
    for (const QByteArray& target :
         {QByteArray("/asp/loop.asp"), QByteArray("/asp/binary.asp"), QByteArray("/asp/sql-loop.asp")}) {
        RawHttpClient client(server.httpPort());
        ASSERT_TRUE(client.connectToServer());
        client.send("GET", target);
        // The page is running by now (or, fast as it should be, done).
        QThread::msleep(200);
        // Two of these pages never end by themselves: the hello is answered
        // within the client's wait only when the limit frees the loop.
        auto workstation = hello(u"PC%1"_s.arg(target.size()));
        // Answered either way; whether the 1 MiB write fits in the limit is a
        // matter of the machine's speed (the in-process test shows its answer).
        const auto reply = client.reply();
        ASSERT_TRUE(reply) << target.toStdString();
        if (!target.contains("binary"))
            EXPECT_EQ(reply->status, 500) << target.toStdString();
    }
}

TEST_F(PagesOverTheWire, APageThatGrowsTooLargeEndsWith500AndTheServerShrinksBack)
{
    // The memory limit, not the time, is to stop these pages.
    server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"30"_s);
    server.setSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, QString::number(HeapLimitMB));
    for (const QByteArray& target : {QByteArray("/asp/grow-string.asp"), QByteArray("/asp/grow-array.asp")}) {
        get("/asp/text.asp");
        const qint64 before = test::residentBytes(server.processId());
        RawHttpClient client(server.httpPort());
        ASSERT_TRUE(client.connectToServer());
        client.send("GET", target);
        const auto reply = client.reply(30000);
        ASSERT_TRUE(reply) << target.toStdString();
        EXPECT_EQ(reply->status, 500) << target.toStdString();
        // Stopped by its engine's count of what it holds, or its worker ended
        // by the server for its resident size, whichever sees it first.
        EXPECT_TRUE(reply->body == FixedErrorText || reply->body.contains("used more memory than its limit"))
            << target.toStdString() << ": " << reply->body.constData();
        const qint64 after = test::residentBytes(server.processId());
        // Without the limit these pages keep 200 MB and more.
        EXPECT_LT(after, before + HeapLimitMB * MB)
            << target.toStdString() << ": " << before / MB << " MB before, " << after / MB << " MB after";
    }
    EXPECT_TRUE(test::runEventsUntil([&] { return server.output().contains(u"more memory than its limit"_s); }))
        << server.output().toStdString();
    EXPECT_EQ(get("/asp/text.asp").body, "just text\n");
}

TEST_F(PagesOverTheWire, NothingOfAPageOutlivesItsRequest)
{
    EXPECT_EQ(get("/asp/global-set.asp").body, "set");
    EXPECT_EQ(get("/asp/global-read.asp").body, "undefined");
    EXPECT_EQ(get("/asp/proto-set.asp").body, "set");
    EXPECT_EQ(get("/asp/proto-read.asp").body, "undefined undefined");

    writePage(u"edit.asp"_s, "first");
    EXPECT_EQ(get("/asp/edit.asp").body, "first");
    writePage(u"edit.asp"_s, "second version");
    EXPECT_EQ(get("/asp/edit.asp").body, "second version");
}

TEST_F(PagesOverTheWire, TheServersOwnPagesShowItsState)
{
    test::WebRootFixture::copyTree(QStringLiteral(OV_SERVER_PAGES), server.file(u"html"_s));
    ASSERT_TRUE(server.runSql(u"INSERT INTO PrivilegedUsers (empID, Password) VALUES ('admin', 'Secret');"_s));
    auto pc = hello(u"PC01"_s);
    const test::HttpReply status = get("/ovt/started.asp");
    EXPECT_EQ(status.status, 200);
    EXPECT_TRUE(status.body.contains("<span id=\"connected\">1</span>")) << status.body.toStdString();
    const test::HttpReply start = get("/index.asp", "GET", RawHttpClient::basic(u"admin"_s, u"Secret"_s));
    EXPECT_EQ(start.status, 200);
    EXPECT_TRUE(start.body.contains("<td id=\"connected\">1</td>")) << start.body.toStdString();
}

// The pages say what the hub and the database say: a shift is shown while it
// is open, and not once it is closed, though its id is still the last one.
TEST_F(PagesOverTheWire, TheServersOwnPagesShowTheShiftUntilItCloses)
{
    // Opening the shift checks the employee's password with a deliberately
    // slow hash: the suite's one-second limit is too short for that on a busy
    // machine or in the sanitizer build.
    server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"30"_s);
    test::WebRootFixture::copyTree(QStringLiteral(OV_SERVER_PAGES), server.file(u"html"_s));
    ASSERT_TRUE(server.runSql(u"INSERT INTO PrivilegedUsers (empID, Password) VALUES ('admin', 'Secret');"
                              u"INSERT INTO Employees (empID, Password) VALUES ('emp', 'pw');"_s));
    writePage(u"shift.asp"_s, "<%\nvar hub = Orvane.Workstations(OVAccessCode);\n"
                              "if (Request.QueryString(\"open\") != \"\") Response.Write(hub.doNewShift(1, \"emp\", \"pw\"));\n"
                              "else hub.closeShiftNow();\n"
                              "%>open=<%= hub.isActiveShift %>;id=<%= hub.ActiveShift %>");
    const auto pages = [&] {
        return get("/ovt/started.asp").body + get("/index.asp", "GET", RawHttpClient::basic(u"admin"_s, u"Secret"_s)).body;
    };
    const QByteArray opened = get("/asp/shift.asp?open=1").body;
    ASSERT_TRUE(opened.startsWith("0open=True;id=")) << opened.toStdString();
    const QByteArray id = opened.mid(opened.indexOf("id=") + 3).trimmed();
    QByteArray shown = pages();
    EXPECT_TRUE(shown.contains("<p id=\"shift\">Shift " + id + " is active.</p>")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("<td id=\"shift\">Shift " + id + " is active</td>")) << shown.toStdString();

    EXPECT_EQ(get("/asp/shift.asp").body.trimmed(), "open=False;id=" + id);
    EXPECT_EQ(server.rows(u"SELECT sOpen FROM Shifts"_s), QStringList{u"False"_s});
    shown = pages();
    EXPECT_TRUE(shown.contains("<p id=\"shift\">No shift is active.</p>")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("<td id=\"shift\">No shift is active</td>")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Shift " + id + " is active")) << shown.toStdString();
}

} // namespace
} // namespace ov
