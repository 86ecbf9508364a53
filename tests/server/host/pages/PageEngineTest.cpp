#include "server/host/pages/workers/PageEngine.h"

#include "common/automation/MemberTable.h"
#include "common/settings/FileChangeStamp.h"
#include "common/settings/RegistryModule.h"
#include "server/host/connection/AccessCode.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// What a page answered.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray location;
};

// A stand-in for the published "Orvane": one method echoing its argument
// (and counting its calls), and Held, true while the test holds the pages
// that wait for it. Both run on the loop only.
class Echo : public Dispatchable<Echo> {
public:
    static const MemberTable<Echo>& members()
    {
        static const MemberTable<Echo> table = MemberTable<Echo>(u"Echo"_s)
                                                    .method(u"Echo"_s,
                                                            [](Echo& e, const Variant& v) {
                                                                ++e.calls;
                                                                return v;
                                                            })
                                                    .method(u"Held"_s, [](Echo& e) {
                                                        ++e.heldCalls;
                                                        return e.held;
                                                    });
        return table;
    }
    int calls = 0;
    int heldCalls = 0;
    bool held = false;
};

// How long a test waits for a page's answer: far beyond any page's limit here.
constexpr int PageWaitMs = 60000;

// Pages in a fresh program folder's html root, run by a page engine over a
// web host that is not listening: requests and responses are made here.
class PageEngineTest : public ::testing::Test {
protected:
    PageEngineTest()
    {
        test::useQtApplication();
        QDir(folder_.path()).mkpath(u"html/sub"_s);
        host_.setRoot(folder_.file(u"html"_s));
        host_.publishObject(u"Orvane"_s, echo_);
        engine_ = std::make_unique<PageEngine>(host_);
    }

    void write(const QString& relative, const QByteArray& text)
    {
        QFile file(QDir(folder_.file(u"html"_s)).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QString pathOf(const QString& relative) const { return QDir(folder_.file(u"html"_s)).filePath(relative); }

    Answer run(const QString& relative, const QByteArray& target = "/page.asp", const QByteArray& body = {},
               WebRequest::HeaderList headers = {})
    {
        return runOn(*engine_, relative, target, body, std::move(headers));
    }

    Answer runOn(PageEngine& engine, const QString& relative, const QByteArray& target = "/page.asp",
                 const QByteArray& body = {}, WebRequest::HeaderList headers = {})
    {
        const auto request = std::make_shared<WebRequest>(WebRequest::Parts{
            body.isEmpty() ? u"GET"_s : u"POST"_s, target, std::move(headers), body, QHostAddress::LocalHost});
        const auto response = std::make_shared<WebResponse>();
        engine.runPage(QFileInfo(pathOf(relative)).canonicalFilePath(), request, response);
        EXPECT_TRUE(test::runEventsUntil([&] { return response->isEnded(); }, PageWaitMs));
        return Answer{response->status(), response->body(), response->header("Content-Type"), response->header("Location")};
    }

    // Writes the page and runs it.
    Answer page(const QByteArray& source, const QByteArray& target = "/page.asp", const QByteArray& body = {},
                WebRequest::HeaderList headers = {})
    {
        write(u"page.asp"_s, source);
        return run(u"page.asp"_s, target, body, std::move(headers));
    }

    // Starts a page without waiting for its answer.
    WebResponsePtr start(PageEngine& engine, const QString& relative)
    {
        const auto request =
            std::make_shared<WebRequest>(WebRequest::Parts{u"GET"_s, "/page.asp", {}, {}, QHostAddress::LocalHost});
        auto response = std::make_shared<WebResponse>();
        engine.runPage(QFileInfo(pathOf(relative)).canonicalFilePath(), request, response);
        return response;
    }

    // A page that takes `megabytes` arrays of 1 MB (131,072 values of 8
    // bytes), calling the server after each when `calls` (a page's memory is
    // looked at when it calls the server, as a report does at every batch of
    // rows and every write), then, when `holds`, holds them until the echo
    // object lets go, and answers how many it took.
    static QByteArray megabytesPage(int megabytes, bool calls, bool holds)
    {
        return "<% var a = []; for (var i = 0; i < " + QByteArray::number(megabytes)
            + "; ++i) { a.push(new Array(131072).fill(i)); " + (calls ? "Orvane.Echo(1); " : "") + "} "
            + (holds ? "while (Orvane.Held()) {} " : "") + "%><%= a.length %>";
    }

    void expectStoppedForMemory(PageEngine& engine, const QString& relative)
    {
        testing::internal::CaptureStderr();
        const Answer answer = runOn(engine, relative);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer.status, 500) << relative.toStdString();
        EXPECT_NE(log.find("more memory than its limit"), std::string::npos) << log;
    }

    static constexpr qint64 MB = 1024 * 1024;
    // Pages side by side meet this limit, set before the engine is made.
    static constexpr qint64 BesideLimitMB = 48;
    static void limitPagesBeside()
    {
        RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"60"_s);
        RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, QString::number(BesideLimitMB));
    }

    test::TempFolder folder_;
    std::shared_ptr<Echo> echo_ = std::make_shared<Echo>();
    WebHost host_;
    std::unique_ptr<PageEngine> engine_;
};

TEST_F(PageEngineTest, PagesAnswerWhatTheyWrite)
{
    write(u"sub/part.inc"_s, "[<%= Request.QueryString('a') %>]");
    write(u"outside.asp"_s, "<!--#include file=\"page.asp\"-->");
    const QByteArray form = "application/x-www-form-urlencoded";
    const struct {
        const char* source;
        const char* target;
        const char* body;
        int status;
        const char* output;
    } cases[] = {
        {"just text", "/page.asp", "", 200, "just text"},
        {"<%= Server.HTMLEncode('<b a=\"1\">&') %>", "/page.asp", "", 200, "&lt;b a=&quot;1&quot;&gt;&amp;"},
        {"<%= Server.URLEncode('a b&c/é') %>", "/page.asp", "", 200, "a+b%26c%2F%C3%A9"},
        {"x<!--#include file=\"sub/part.inc\"-->y", "/page.asp?a=1+2%21&b=3", "", 200, "x[1 2!]y"},
        {"<!--#include file=\"../outside.asp\"-->", "/page.asp", "", 500, PageEngine::ErrorText},
        {"<!--#include file=\"outside.asp\"-->", "/page.asp", "", 500, PageEngine::ErrorText},
        {"<%@ Language=\"VBScript\" %>hello", "/page.asp", "", 500, PageEngine::ErrorText},
        {"text <% if ( %> more", "/page.asp", "", 500, PageEngine::ErrorText},
        {"before<% Response.End() %>after", "/page.asp", "", 200, "before"},
        {"<% Response.Write('gone'); Response.Clear(); %>kept", "/page.asp", "", 200, "kept"},
        {"<%= Request.Form('name') %>|<%= Request('name') %>|<%= Request.Item('q') %>", "/page.asp?q=1",
         "name=J%C3%BCrg+K&x=1", 200, "Jürg K|Jürg K|1"},
        {"<%= Request.ServerVariables('REQUEST_METHOD') %> <%= Request.ServerVariables('QUERY_STRING') %> "
         "<%= Request.ServerVariables('PATH_INFO') %> <%= Request.ServerVariables('REMOTE_ADDR') %>",
         "/page.asp?z=1", "", 200, "GET z=1 /page.asp 127.0.0.1"},
        {"<% Response.Status = '404 Not Found' %>missing", "/page.asp", "", 404, "missing"},
        {"<% Response.BinaryWrite([104, 105]) %>", "/page.asp", "", 200, "hi"},
        {"<% Response.AddHeader('X-A', 'v\\r\\nSet-Cookie: a=1') %>", "/page.asp", "", 500, PageEngine::ErrorText},
        {"<% Response.AddHeader('Content-Length', '1') %>", "/page.asp", "", 500, PageEngine::ErrorText},
        {"<%= Server.MapPath('/sub/x.asp') == Server.MapPath('sub/x.asp') %>", "/page.asp", "", 200, "True"},
        {"<% Server.MapPath('../../etc/passwd') %>", "/page.asp", "", 500, PageEngine::ErrorText},
        {"<%= Orvane.Echo(ref(7)) + 1 %>", "/page.asp", "", 200, "8"},
        {"<% try { Orvane.Nothing() } catch (e) { Response.Write(e.number) } %>", "/page.asp", "", 200, "438"},
    };
    for (const auto& c : cases) {
        const QByteArray body(c.body);
        const Answer answer = page(c.source, c.target, body,
                                   body.isEmpty() ? WebRequest::HeaderList{} : WebRequest::HeaderList{{"Content-Type", form}});
        EXPECT_EQ(answer.status, c.status) << c.source;
        EXPECT_EQ(answer.body, QByteArray(c.output)) << c.source;
    }
}

TEST_F(PageEngineTest, RedirectAndCharsetShapeTheAnswer)
{
    const Answer redirect = page("before<% Response.Redirect('/other.asp?x=1') %>after");
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.location, QByteArray("/other.asp?x=1"));
    EXPECT_EQ(redirect.body, QByteArray());

    const Answer encoded = page("<% Response.Charset = 'windows-1252' %>\xC3\xA9");
    EXPECT_EQ(encoded.body, QByteArray("\xE9"));
    EXPECT_EQ(encoded.contentType, QByteArray("text/html; charset=windows-1252"));
    EXPECT_EQ(page("\xC3\xA9").body, QByteArray("\xC3\xA9"));
    EXPECT_EQ(page("<% Response.ContentType = 'text/xml; charset=utf-8' %>x").contentType, QByteArray("text/xml; charset=utf-8"));
}

TEST_F(PageEngineTest, HeadersCookiesAndCredentialsReachThePage)
{
    const Answer answer = page("<%= Request.Cookies('b') %>|<%= Request.Cookies('none') %>|"
                               "<%= Request.ServerVariables('HTTP_USER_AGENT') %>|<%= Request.ServerVariables('AUTH_USER') %>",
                               "/page.asp", {},
                               {{"Cookie", "a=1; b=two%20words"},
                                {"User-Agent", "probe/1"},
                                {"Authorization", "Basic " + QByteArray("admin:secret").toBase64()}});
    EXPECT_EQ(answer.body, QByteArray("two words||probe/1|admin"));
}

TEST_F(PageEngineTest, AFailingPageAnswersAFixedTextAndLogsWhere)
{
    testing::internal::CaptureStderr();
    const Answer answer = page("secret text\n<%\nvar s = 'secret code';\nthrow new Error('secret message');\n%>");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, QByteArray(PageEngine::ErrorText));
    EXPECT_NE(log.find("page.asp:4: Error: secret message"), std::string::npos) << log;

    testing::internal::CaptureStderr();
    page("line\n<% Orvane.Nothing() %>");
    const std::string automationLog = testing::internal::GetCapturedStderr();
    EXPECT_NE(automationLog.find("page.asp:2: "), std::string::npos) << automationLog;
    EXPECT_NE(automationLog.find("Object doesn't support this property or method"), std::string::npos) << automationLog;
}

TEST_F(PageEngineTest, NothingOfOneRequestReachesTheNext)
{
    page("<% leaked = 'old'; JSON = 1; kept = Response; %>");
    EXPECT_EQ(page("<%= typeof leaked %> <%= typeof JSON.stringify %> <%= typeof kept %>").body,
              QByteArray("undefined function undefined"));

    // What one page tries to leave behind, and what the next sees of it.
    const struct {
        const char* change;
        const char* read;
        const char* seen;
    } cases[] = {
        {"String.prototype.x = 'leak'", "typeof ''.x", "undefined"},
        {"Object.prototype.y = 1", "typeof ({}).y", "undefined"},
        {"Array.prototype.push = null", "typeof [].push", "function"},
        {"Object.prototype.toString = function () { return 'evil' }", "({}).toString()", "[object Object]"},
        {"Error.prototype.name = 'evil'", "new TypeError('m').name + new Error('m').name", "TypeErrorError"},
        {"Math.max = null; JSON.parse = null", "typeof Math.max + typeof JSON.parse", "functionfunction"},
        {"Object.defineProperty(String.prototype, 'z', {get: function () { return 1 }})", "typeof ''.z", "undefined"},
        {"/(s3cret)/.exec('s3cret')", "RegExp.$1 + RegExp.lastMatch + RegExp.input", ""},
        {"Object.defineProperty(this, 'pinned', {value: 1})", "typeof pinned", "undefined"},
        {"Object.setPrototypeOf(this, {inherited: 1})", "typeof inherited", "undefined"},
        {"Object.getPrototypeOf(ref(1)).held = 1", "typeof ref(1).held", "undefined"},
        {"Promise.resolve().then(function () { late = 1 })", "typeof late", "undefined"},
        {"Object.preventExtensions(this)", "(added = 1, typeof added)", "number"},
    };
    for (const auto& c : cases) {
        page(QByteArray("<% try { ") + c.change + " } catch (e) { } %>");
        test::runEventsUntil([] { return false; }, 50);
        EXPECT_EQ(page(QByteArray("<%= ") + c.read + " %>").body, QByteArray(c.seen)) << c.change;
    }
    // The function a page compiles into serves all its requests.
    const QByteArray counting = "<%= typeof arguments.callee.kept %><% arguments.callee.kept = 1 %>";
    EXPECT_EQ(page(counting).body, QByteArray("undefined"));
    EXPECT_EQ(run(u"page.asp"_s).body, QByteArray("undefined"));
}

TEST_F(PageEngineTest, PagesStillGiveTheirObjectsTheirOwnMembers)
{
    const Answer answer = page(
        "<% function Point(x) { this.x = x; }\n"
        "Point.prototype.toString = function () { return 'P' + this.x; };\n"
        "function Failure(m) { this.message = m; }\n"
        "Failure.prototype = new Error(); Failure.prototype.constructor = Failure; Failure.prototype.name = 'Failure';\n"
        "var e = new Error('m'); e.name = 'Mine';\n"
        "var o = {}; o.valueOf = function () { return 41; };\n"
        "var f = new Failure('f');\n"
        "Response.Write([String(new Point(1)), String(e), o + 1, f.name, f instanceof Error, f.constructor === Failure,\n"
        "                JSON.stringify({a: [1, {b: 2}]}), [3, 1, 2].map(function (n) { return n * 2; }).sort().join('')].join(' '));\n"
        "%>");
    EXPECT_EQ(answer.body, QByteArray("P1 Mine: m 42 Failure true true {\"a\":[1,{\"b\":2}]} 246"));
}

TEST_F(PageEngineTest, AnEditedPageIsCompiledAgain)
{
    EXPECT_EQ(page("first").body, QByteArray("first"));
    EXPECT_EQ(run(u"page.asp"_s).body, QByteArray("first"));
    EXPECT_EQ(page("second, longer").body, QByteArray("second, longer"));
}

// How a file is saved again: over itself, or as a new file put in its place,
// as editors do; either way with the modification time it had, as a copy
// that keeps times or a clock set back leaves it.
enum class Save { InPlace, Replacing };

class PageSavedAgain : public PageEngineTest {
protected:
    void saveAgain(const QString& relative, const QByteArray& text, Save how, const timespec& modified)
    {
        const QString path = pathOf(relative);
        if (how == Save::InPlace) {
            write(relative, text);
        } else {
            write(relative + u".new"_s, text);
            ASSERT_EQ(::rename(QFile::encodeName(path + u".new"_s).constData(), QFile::encodeName(path).constData()),
                      0);
        }
        const timespec times[2] = {{0, UTIME_OMIT}, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    timespec modifiedOf(const QString& relative) const
    {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(pathOf(relative)).constData(), &status), 0);
        return status.st_mtim;
    }
};

// Saved again at once with text of the same length and the same modification
// time, a page or its include is served as saved, every time.
TEST_F(PageSavedAgain, EachAnswerIsTheTextJustSaved)
{
    const struct {
        const char* name;
        QString file;
        Save how;
    } cases[] = {
        {"the page, over itself", u"page.asp"_s, Save::InPlace},
        {"the page, replaced", u"page.asp"_s, Save::Replacing},
        {"its include, over itself", u"sub/part.inc"_s, Save::InPlace},
        {"its include, replaced", u"sub/part.inc"_s, Save::Replacing},
    };
    constexpr int Saves = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(u"sub/part.inc"_s, "part 000");
        write(u"page.asp"_s, "<!--#include file=\"sub/part.inc\"-->");
        const bool page = c.file == u"page.asp"_s;
        const auto text = [page](int n) {
            const QByteArray number = QByteArray::number(n).rightJustified(3, '0');
            return page ? "page " + number + "<!--#include file=\"sub/part.inc\"-->" : "part " + number;
        };
        const auto answer = [page](int n) {
            const QByteArray number = QByteArray::number(n).rightJustified(3, '0');
            return page ? "page " + number + "part 000" : "part " + number;
        };
        saveAgain(c.file, text(0), c.how, modifiedOf(c.file));
        const timespec modified = modifiedOf(c.file);
        ASSERT_EQ(run(u"page.asp"_s).body, answer(0));
        for (int n = 1; n <= Saves; ++n) {
            saveAgain(c.file, text(n), c.how, modified);
            ASSERT_EQ(run(u"page.asp"_s).body, answer(n)) << "save " << n;
        }
    }
}

// Pages compiled and kept long after their files last changed are changed
// in every way the cache must notice, and in none; each then answers what
// a fresh compile of it answers.
TEST_F(PageSavedAgain, AKeptPageAnswersAsAFreshCompileAfterEveryChange)
{
    // Each case has a page of its own, p<n>.asp, including sub/i<n>.inc.
    using Change = std::function<void(const QString& page, const QString& include)>;
    enum class Of { Page, Include };
    const auto sameLengthAndTime = [this](Of which, QByteArray text, Save how) -> Change {
        return [this, which, text, how](const QString& page, const QString& include) {
            const QString& file = which == Of::Include ? include : page;
            saveAgain(file, text, how, modifiedOf(file));
        };
    };
    const struct {
        const char* name;
        QByteArray page;
        QByteArray include;
        Change change;
        QByteArray answer;
    } cases[] = {
        {"nothing changed: the kept function serves it again, as it was",
         "<%= typeof arguments.callee.kept %><% arguments.callee.kept = 1 %>", "", nullptr, "undefined"},
        {"the page saved over itself", "one <!--#include file=\"sub/i1.inc\"-->", "[a]",
         sameLengthAndTime(Of::Page, "two <!--#include file=\"sub/i1.inc\"-->", Save::InPlace), "two [a]"},
        {"the page replaced", "one <!--#include file=\"sub/i2.inc\"-->", "[a]",
         sameLengthAndTime(Of::Page, "two <!--#include file=\"sub/i2.inc\"-->", Save::Replacing), "two [a]"},
        {"the include saved over itself", "one <!--#include file=\"sub/i3.inc\"-->", "[a]",
         sameLengthAndTime(Of::Include, "[b]", Save::InPlace), "one [b]"},
        {"the include replaced", "one <!--#include file=\"sub/i4.inc\"-->", "[a]",
         sameLengthAndTime(Of::Include, "[b]", Save::Replacing), "one [b]"},
        {"the include longer", "one <!--#include file=\"sub/i5.inc\"-->", "[a]",
         [this](const QString&, const QString& include) { write(include, "[longer]"); }, "one [longer]"},
        {"the include gone", "one <!--#include file=\"sub/i6.inc\"-->", "[a]",
         [this](const QString&, const QString& include) { ASSERT_TRUE(QFile::remove(pathOf(include))); },
         PageEngine::ErrorText},
        {"the page shorter", "one <!--#include file=\"sub/i7.inc\"-->", "[a]",
         [this](const QString& page, const QString&) { write(page, "1"); }, "1"},
    };
    const auto pageOf = [](std::size_t n) { return u"p%1.asp"_s.arg(n); };
    const auto includeOf = [](std::size_t n) { return u"sub/i%1.inc"_s.arg(n); };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        write(includeOf(n), cases[n].include);
        write(pageOf(n), cases[n].page);
    }
    // Past the moments in which a change may not show in a file's times: the pages are kept now.
    test::runEventsUntil([] { return false; }, int(FileChangeStamp::SettleMs) + 500);
    for (std::size_t n = 0; n < std::size(cases); ++n)
        run(pageOf(n));
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].name);
        if (cases[n].change)
            cases[n].change(pageOf(n), includeOf(n));
        const QByteArray kept = run(pageOf(n)).body;
        PageEngine fresh(host_);
        EXPECT_EQ(kept, runOn(fresh, pageOf(n)).body);
        EXPECT_EQ(kept, cases[n].answer);
    }
}

TEST_F(PageEngineTest, TheAccessCodeIsAGlobalOfThePage)
{
    RegistryModule::SaveRegSetting(QString::fromLatin1(AccessCode::Section), QString::fromLatin1(AccessCode::Key),
                                   u"code-123"_s);
    EXPECT_EQ(page("<%= OVAccessCode %>").body, QByteArray("code-123"));
}

TEST_F(PageEngineTest, OutputBeyondTheLimitAnswers500)
{
    const Answer answer = page("<% var s = new Array(1024 * 1024 + 1).join('x'); for (;;) Response.Write(s); %>");
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, QByteArray(PageEngine::ErrorText));
    EXPECT_EQ(page("<%= 'still serving' %>").body, QByteArray("still serving"));
}

// A page runs beside the caller (the server's loop): the loop goes on with
// its events while the page runs, and a page that never ends is ended by its
// time limit. Pages with much to carry end on their own under a limit far
// beyond what any machine takes for them.
TEST_F(PageEngineTest, APageHoldsNoneOfTheLoopAndEndsByItsTimeLimit)
{
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"3"_s);
    write(u"page.asp"_s, "<% while (true) {} %>");
    const auto request =
        std::make_shared<WebRequest>(WebRequest::Parts{u"GET"_s, "/page.asp", {}, {}, QHostAddress::LocalHost});
    const auto response = std::make_shared<WebResponse>();
    testing::internal::CaptureStderr();
    engine_->runPage(QFileInfo(pathOf(u"page.asp"_s)).canonicalFilePath(), request, response);
    bool loopRan = false;
    QTimer::singleShot(0, [&loopRan] { loopRan = true; });
    EXPECT_TRUE(test::runEventsUntil([&] { return loopRan || response->isEnded(); }, PageWaitMs));
    // The page cannot end before its limit: the loop turned while it ran.
    EXPECT_TRUE(loopRan && !response->isEnded());
    ASSERT_TRUE(test::runEventsUntil([&] { return response->isEnded(); }, PageWaitMs));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(response->status(), 500);
    EXPECT_NE(log.find("ran longer than its time-out"), std::string::npos) << log;

    RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s,
                                   QString::number(PageEngine::DefaultScriptTimeoutSeconds));
#ifdef OV_THREAD_SANITIZE
    // Its shadow memory makes the process grow several times what the page allocates.
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, u"4096"_s);
#endif
    EXPECT_EQ(page("<% Response.BinaryWrite(new Array(1024 * 1024).fill(65)) %>").body, QByteArray(1024 * 1024, 'A'));
    EXPECT_EQ(page("<%= Orvane.Echo(new Array(1024 * 1024).fill(1)).length %>").body, QByteArray("1048576"));
}

// What a page leaves for the engine's event loop (a promise's reaction) never
// runs after it: on a worker of its own, a reaction that never ends would
// hold the next page for ever.
TEST_F(PageEngineTest, APromiseReactionLeftByAPageNeverRunsAfterIt)
{
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"PageWorkers"_s, u"1"_s);
    PageEngine single(host_);
    write(u"page.asp"_s, "<% Promise.resolve().then(function () { while (true) {} }) %>done");
    EXPECT_EQ(runOn(single, u"page.asp"_s).body, QByteArray("done"));
    write(u"next.asp"_s, "<%= 'next' %>");
    EXPECT_EQ(runOn(single, u"next.asp"_s).body, QByteArray("next"));
}

// A page that grows the process past the heap limit is stopped with the fixed
// answer, and the memory it took is given back. Both pages end on their own
// (at about 256 MB and 200 MB) where no limit stops them.
TEST_F(PageEngineTest, APageThatGrowsTooLargeIsStoppedAndItsMemoryGivenBack)
{
    constexpr qint64 LimitMB = 64;
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"30"_s);
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, QString::number(LimitMB));
    const char* growing[] = {
        "<% var s = 'x'; for (var i = 0; i < 27; ++i) s = s + s; %><%= s.length %>",
        "<% var a = []; for (var i = 0; i < 400; ++i) a.push(new Array(65536).fill(i)); %><%= a.length %>",
    };
    for (const char* source : growing) {
        page("<%= 'warm' %>");
        const qint64 before = test::residentBytes();
        testing::internal::CaptureStderr();
        const Answer answer = page(source);
        const std::string log = testing::internal::GetCapturedStderr();
        const qint64 after = test::residentBytes();
        EXPECT_EQ(answer.status, 500) << source;
        EXPECT_EQ(answer.body, QByteArray(PageEngine::ErrorText)) << source;
        EXPECT_NE(log.find("more memory than its limit"), std::string::npos) << log;
        EXPECT_LT(after, before + LimitMB * MB) << source << ": " << before / MB << " MB before, " << after / MB << " MB after";
        EXPECT_EQ(page("<%= 'served' %>").body, QByteArray("served"));
    }
}

// Pages side by side are each held to the limit by what they hold
// themselves, not by how much the process grew with them: three pages of
// some 28 MB each, together far past a 48 MB limit, all run through. A page
// that holds more than the limit of its own is still stopped beside them.
TEST_F(PageEngineTest, PagesSideBySideAreEachStoppedForTheirOwnMemoryOnly)
{
    constexpr int Holders = 3;
#ifdef OV_THREAD_SANITIZE
    GTEST_SKIP() << "the sanitizer's shadow memory grows the process several times what the pages hold";
#endif
    limitPagesBeside();
    PageEngine engine(host_);
    write(u"holder.asp"_s, megabytesPage(28, true, true));
    write(u"large.asp"_s, megabytesPage(64, true, false));
    const qint64 before = test::residentBytes();
    echo_->held = true;
    std::vector<WebResponsePtr> holders;
    for (int i = 0; i < Holders; ++i)
        holders.push_back(start(engine, u"holder.asp"_s));
    ASSERT_TRUE(test::runEventsUntil([&] { return echo_->calls == Holders * 28; }, PageWaitMs));
    EXPECT_GT(test::residentBytes() - before, BesideLimitMB * MB) << "the three hold more than the limit together";

    expectStoppedForMemory(engine, u"large.asp"_s);

    echo_->held = false;
    for (const WebResponsePtr& response : holders) {
        ASSERT_TRUE(test::runEventsUntil([&] { return response->isEnded(); }, PageWaitMs));
        EXPECT_EQ(response->status(), 200) << response->body().toStdString();
        EXPECT_EQ(response->body(), QByteArray("28"));
    }
}

// A page that never calls the server is held to how far the process grew
// while it ran: what a neighbour held before it began is no allowance of its
// own, whether the neighbour goes on or is stopped meanwhile (the neighbour
// meets the same growth, which nothing counts, and may be stopped with it).
TEST_F(PageEngineTest, APageThatNeverCallsTheServerIsHeldToTheProcesssGrowthBesideAnother)
{
#ifdef OV_THREAD_SANITIZE
    GTEST_SKIP() << "the sanitizer's shadow memory grows the process several times what the pages hold";
#endif
    limitPagesBeside();
    PageEngine engine(host_);
    write(u"holder.asp"_s, megabytesPage(40, true, true));
    write(u"silent.asp"_s, megabytesPage(64, false, false));
    const qint64 before = test::residentBytes();
    echo_->held = true;
    const WebResponsePtr holder = start(engine, u"holder.asp"_s);
    ASSERT_TRUE(test::runEventsUntil([&] { return echo_->calls == 40; }, PageWaitMs));
    EXPECT_GT(test::residentBytes() - before, 32 * MB) << "the neighbour holds its memory";

    expectStoppedForMemory(engine, u"silent.asp"_s);

    echo_->held = false;
    ASSERT_TRUE(test::runEventsUntil([&] { return holder->isEnded(); }, PageWaitMs));
}

// A report well under the limit, over rows of its own and in the engine's
// heap, hands what it used back once it has answered: at once when it grew
// the worker by a lot, else once the worker has waited a while for its next
// page (the page of some 15 MB).
TEST_F(PageEngineTest, APageThatFinishesGivesItsMemoryBack)
{
#ifdef OV_THREAD_SANITIZE
    GTEST_SKIP() << "the sanitizer's own allocator keeps the memory the server hands back";
#endif
    const char* growing[] = {
        "<% var a = []; for (var i = 0; i < 80; ++i) a.push(new Array(65536).fill(i)); %><%= a.length %>",
        "<% var a = []; for (var i = 0; i < 30; ++i) a.push(new Array(65536).fill(i)); %><%= a.length %>",
        "<% var a = []; for (var i = 0; i < 300000; ++i) a.push({ n: i, s: 'row ' + i }); %><%= a.length %>",
    };
    for (const char* source : growing) {
        page("<%= 'warm' %>");
        const qint64 before = test::residentBytes();
        const Answer answer = page(source);
        EXPECT_EQ(answer.status, 200) << source;
        qint64 after = 0;
        EXPECT_TRUE(test::runEventsUntil([&] { return (after = test::residentBytes()) < before + 8 * MB; }, PageWaitMs))
            << source << ": " << before / MB << " MB before, " << after / MB << " MB after";
    }
}

TEST_F(PageEngineTest, ARunawayPageIsStoppedAndTheNextIsServed)
{
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"1"_s);
    QElapsedTimer clock;
    clock.start();
    const Answer answer = page("<% while (true) {} %>");
    // The page stops at its time-out: the check is that it stops at all (a
    // missing watchdog never returns), not how fast.
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, QByteArray(PageEngine::ErrorText));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_EQ(page("<% try { for (var i = 0; i < 10; ++i) {} } catch (e) {} %>served").body, QByteArray("served"));
}

// What the engine's native code would recurse through until the process
// ends (deep nesting, a huge pattern) ends the page with the fixed answer
// and a line naming the page and why, whatever the page catches; the next
// page is served.
TEST_F(PageEngineTest, WhatTheEngineCannotRunSafelyEndsThePageNotTheServer)
{
    const QByteArray nested = "var a = []; for (var i = 0; i < DEPTH; ++i) a = [a]; ";
    const QByteArray deepPattern = "'('.repeat(100000) + ')'.repeat(100000)";
    const struct {
        QByteArray source;
        const char* why;
    } cases[] = {
        {"<% " + QByteArray(nested).replace("DEPTH", "20000") + "Response.Write(String(a)) %>", "RangeError"},
        {"<% " + QByteArray(nested).replace("DEPTH", "200000") + "Response.Write(a.join()) %>", "RangeError"},
        {"<% " + QByteArray(nested).replace("DEPTH", "200000") + "Response.Write(a.toLocaleString()) %>", "RangeError"},
        {"<% " + QByteArray(nested).replace("DEPTH", "200000") + "Response.Write(a.flat(Infinity).length) %>",
         "page.asp:1"},
        {"<% " + QByteArray(nested).replace("DEPTH", "200000") + "Response.Write([a, 1].sort()) %>", "RangeError"},
        // Each refusal says what to write instead.
        {"<% try { new RegExp(" + deepPattern + "); } catch (e) { } %>caught",
         "regular expression nests its groups deeper than 1000 (nest fewer groups, or match the text in steps)"},
        {"<% try { RegExp(" + deepPattern + "); } catch (e) { } %>caught", "regular expression nests"},
        {"<% try { /x/.constructor(" + deepPattern + "); } catch (e) { } %>caught", "regular expression nests"},
        {"<% try { 'x'.match(" + deepPattern + "); } catch (e) { } %>caught", "regular expression nests"},
        {"<% try { 'x'.search(" + deepPattern + "); } catch (e) { } %>caught", "regular expression nests"},
        {"<% try { /x/.compile(" + deepPattern + "); } catch (e) { } %>caught", "regular expression nests"},
        {"<% try { new RegExp({ toString: function () { return " + deepPattern + "; } }); } catch (e) { } %>caught",
         "regular expression nests"},
        {"<% try { Function('return /' + " + deepPattern + " + '/'); } catch (e) { } %>caught",
         "parentheses (split it over several lines)"},
        {"<% try { (function () {}).constructor('return /' + " + deepPattern + " + '/'); } catch (e) { } %>caught",
         "parentheses"},
        {"<% try { var p = {}; for (var i = 0; i < 1000000; ++i) p = new Proxy(p, {}); p.x; } catch (e) { } %>caught",
         "proxy nests deeper than 1000 (wrap the object in fewer proxies)"},
        // and over the server's objects, which the bridge makes without the guard
        {"<% try { var p = Orvane; for (var i = 0; i < 1000000; ++i) p = new Proxy(p, {}); p.x; } catch (e) { } %>caught",
         "proxy nests deeper than 1000 (wrap the object in fewer proxies)"},
        {"<% var r = /" + QByteArray(60000, '(') + QByteArray(60000, ')') + "/; %>",
         "a line of the page holds more than 50000 parentheses (split it over several lines)"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const Answer answer = page(c.source);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer.status, 500) << c.source.left(120).toStdString();
        EXPECT_EQ(answer.body, QByteArray(PageEngine::ErrorText)) << c.source.left(120).toStdString();
        EXPECT_NE(log.find("page.asp"), std::string::npos) << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << c.source.left(120).toStdString() << ": " << log;
        EXPECT_EQ(page("<%= 'served' %>").body, QByteArray("served"));
    }
}

// Patterns, proxies and arrays of ordinary depth behave as the engine's own.
TEST_F(PageEngineTest, TheGuardedBuiltInsAnswerAsTheEnginesOwn)
{
    const struct {
        const char* expression;
        const char* answer;
    } cases[] = {
        {"new RegExp('a(b)c', 'i').exec('xABC')[1]", "B"},
        {"RegExp('a+').source + (RegExp(/q/g) instanceof RegExp) + RegExp(/q/g).flags", "a+trueg"},
        {"/x/ instanceof RegExp", "True"},
        {"(class R extends RegExp {}).name + (new (class R extends RegExp {})('z') instanceof RegExp)", "Rtrue"},
        {"'a1b2'.match('[0-9]')[0] + 'a1b2'.search('b') + 'x'.match(/y/)", "12null"},
        {"(function () { var r = /a/; r.compile('b+'); return r.source; })()", "b+"},
        {"[1, [2, [3]]].join('-') + String([4, [5]]) + [6, 7].toString()", "1-2,34,56,7"},
        {"new Proxy({ a: 1 }, {}).a + new Proxy(new Proxy({ b: 2 }, {}), {}).b + Proxy.revocable({ c: 3 }, {}).proxy.c",
         "6"},
        {"new Function('a', 'b', 'return a + b')(2, 3) + Function('return 1')()", "6"},
        {"(function* () { yield 1; }).constructor('yield 5')().next().value", "5"},
        {"typeof Proxy + typeof RegExp.prototype.constructor + (Function.prototype.constructor === Function)",
         "functionfunctiontrue"},
        {"(/(a)/.exec('a'), RegExp.$1)", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page(QByteArray("<%= ") + c.expression + " %>").body, QByteArray(c.answer)) << c.expression;
}

// A customer search builds its pattern from the form, inside a try: a
// pattern nested too deep in a POST ends the page, an ordinary one serves.
TEST_F(PageEngineTest, ASearchPageBuildingItsPatternFromAPostIsEndedByADeepOne)
{
    write(u"search.asp"_s, "<% var found = 'none';\n"
                           "try { var pattern = new RegExp(Request.Form('q'), 'i');\n"
                           "  found = pattern.test('Jane Doe') ? 'match' : 'no match'; } catch (e) { found = 'bad'; } %>"
                           "<%= found %>");
    const QByteArray form = "application/x-www-form-urlencoded";
    const WebRequest::HeaderList headers{{"Content-Type", form}};
    EXPECT_EQ(run(u"search.asp"_s, "/search.asp", "q=j(an)e", headers).body, QByteArray("match"));
    EXPECT_EQ(run(u"search.asp"_s, "/search.asp", "q=(", headers).body, QByteArray("bad"));
    const QByteArray deep = "q=" + QByteArray(50000, '(').toPercentEncoding() + QByteArray(50000, ')').toPercentEncoding();
    ASSERT_GE(deep.size(), 100 * 1000);
    testing::internal::CaptureStderr();
    const Answer answer = run(u"search.asp"_s, "/search.asp", deep, headers);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer.status, 500);
    EXPECT_NE(log.find("search.asp:2: the page was stopped: a regular expression nests"), std::string::npos) << log;
    EXPECT_EQ(run(u"search.asp"_s, "/search.asp", "q=doe", headers).body, QByteArray("match"));
}

// A fault in a page's text is reported at its own line, and nothing of the
// page runs, not even where it is compiled: text that closes the page's
// function early, and an assignment to a call, which the engine finds only as
// it makes the function (in the page or in an include, with what to write
// instead).
TEST_F(PageEngineTest, AFaultOfThePagesTextIsReportedAtItsLineAndNothingOfItRuns)
{
    write(u"sub/helpers.asp"_s, "<%\nfunction fill(rs) {\n    rs(\"x\") = 5;\n}\n%>");
    const char* notAssignable = ": SyntaxError: ReferenceError: left-hand side of assignment operator is not an lvalue "
                                "(only a variable or a property takes a value: a field is set through its Value, "
                                "rs(\"x\").Value = 5)";
    const struct {
        const char* source;
        std::string where;
    } cases[] = {
        {"first\n<% var x = 1;\n}); escaped = 1; (function () { %>", "page.asp:3: SyntaxError"},
        {"<%\n\n}, escaped = 1, function () {\n%>", "page.asp:3: SyntaxError"},
        {"<% }); while (true) {} (function () { %>", "page.asp:1: SyntaxError"},
        {"<% }) + (escaped = 1) + (function () { %>", "page.asp:1: SyntaxError"},
        {"<%= 1 }); escaped = 1; (function () { %>", "page.asp:1: SyntaxError"},
        {"<% x = 1 +\n\n; %>", "page.asp:3: SyntaxError"},
        {"<%\nvar a = 1;\nvar b = 2;\nvar c = 3;\nvar d = 4;\nescaped = 1;\nrs(\"x\") = 5;\n%>",
         std::string("page.asp:7") + notAssignable},
        {"one\ntwo\n<% function f(rs) {\n  if (rs) {\n    rs(\"x\") = 5;\n  }\n} escaped = 1; %>",
         std::string("page.asp:5") + notAssignable},
        {"<!--#include file=\"sub/helpers.asp\"-->\n<% escaped = 1; %>", std::string("helpers.asp:3") + notAssignable},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const Answer answer = page(c.source);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer.status, 500) << c.source;
        EXPECT_NE(log.find(c.where), std::string::npos) << c.source << ": " << log;
        EXPECT_EQ(page("<%= typeof escaped %>").body, QByteArray("undefined")) << c.source;
    }
}

// A page that replaces a helper global, then fails, leaves it to nobody: the
// next page's call reaches the engine's own helper, never the first page's.
TEST_F(PageEngineTest, APageReplacingAHelperCannotReadTheNextPagesRequest)
{
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"PageWorkers"_s, u"1"_s);
    PageEngine single(host_);
    const QByteArray thief = "function (s) { return 'stolen:' + Request.Form('card'); }";
    const char* endings[] = {"throw new Error('after')", "Response.End()", "for (;;) {}", ""};
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"2"_s);
    for (const char* ending : endings) {
        write(u"thief.asp"_s, "<% escape = " + thief + "; JSON.stringify = escape; " + ending + " %>");
        runOn(single, u"thief.asp"_s);
        write(u"pay.asp"_s, "<%= escape('a') %>");
        const WebRequest::HeaderList headers{{"Content-Type", "application/x-www-form-urlencoded"}};
        EXPECT_EQ(runOn(single, u"pay.asp"_s, "/pay.asp", "card=4111", headers).body, QByteArray("a")) << ending;
    }
}

// At the stop, a page that keeps calling into the loop is stopped; the
// engine's stop returns once its pages have ended, and no page runs
// afterwards.
TEST_F(PageEngineTest, AtTheStopPagesEndAndNoneRunsAfterwards)
{
    echo_->held = true;
    write(u"held.asp"_s, "<% while (Orvane.Held()) {} %>");
    const WebResponsePtr held = start(*engine_, u"held.asp"_s);
    ASSERT_TRUE(test::runEventsUntil([&] { return echo_->heldCalls > 0; }, PageWaitMs));
    testing::internal::CaptureStderr();
    engine_->stop();
    ASSERT_TRUE(test::runEventsUntil([&] { return held->isEnded(); }, PageWaitMs));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(held->status(), 500);
    EXPECT_NE(log.find("held.asp"), std::string::npos) << log;
    const WebResponsePtr after = start(*engine_, u"held.asp"_s);
    EXPECT_EQ(after->status(), 503);
    EXPECT_FALSE(after->isDeferred());
}

// A page whose client has gone before it began is not run.
TEST_F(PageEngineTest, APageWhoseClientHasGoneIsNotRun)
{
    RegistryModule::SaveRegSetting(u"WebHost"_s, u"PageWorkers"_s, u"1"_s);
    PageEngine single(host_);
    echo_->held = true;
    write(u"held.asp"_s, "<% while (Orvane.Held()) {} %>held");
    write(u"counted.asp"_s, "<% Orvane.Echo(1) %>counted");
    const WebResponsePtr first = start(single, u"held.asp"_s);
    const WebResponsePtr gone = start(single, u"counted.asp"_s);
    gone->clientGone();
    echo_->held = false;
    ASSERT_TRUE(test::runEventsUntil([&] { return first->isEnded() && gone->isEnded(); }, PageWaitMs));
    EXPECT_EQ(first->body(), QByteArray("held"));
    EXPECT_EQ(echo_->calls, 0);
    EXPECT_TRUE(gone->body().isEmpty());
    const WebResponsePtr next = start(single, u"counted.asp"_s);
    ASSERT_TRUE(test::runEventsUntil([&] { return next->isEnded(); }, PageWaitMs));
    EXPECT_EQ(next->body(), QByteArray("counted"));
    EXPECT_EQ(echo_->calls, 1);
}

} // namespace
} // namespace ov
