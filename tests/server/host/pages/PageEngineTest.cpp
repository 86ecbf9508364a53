#include "server/host/pages/PageEngine.h"

#include "common/automation/MemberTable.h"
#include "common/settings/RegistryModule.h"
#include "server/host/AccessCode.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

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

// A stand-in for the published "Orvane": one method echoing its argument.
class Echo : public Dispatchable<Echo> {
public:
    static const MemberTable<Echo>& members()
    {
        static const MemberTable<Echo> table =
            MemberTable<Echo>(u"Echo"_s).method(u"Echo"_s, [](Echo&, const Variant& v) { return v; });
        return table;
    }
};

// Pages in a fresh program folder's html root, run by a page engine over a
// web host that is not listening: requests and responses are made here.
class PageEngineTest : public ::testing::Test {
protected:
    PageEngineTest()
    {
        test::useQtApplication();
        QDir(folder_.path()).mkpath(u"html/sub"_s);
        host_.setRoot(folder_.file(u"html"_s));
        host_.publishObject(u"Orvane"_s, std::make_shared<Echo>());
        engine_ = std::make_unique<PageEngine>(host_);
    }

    void write(const QString& relative, const QByteArray& text)
    {
        QFile file(QDir(folder_.file(u"html"_s)).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    Answer run(const QString& relative, const QByteArray& target = "/page.asp", const QByteArray& body = {},
               WebRequest::HeaderList headers = {})
    {
        WebRequest request(WebRequest::Parts{body.isEmpty() ? u"GET"_s : u"POST"_s, target, std::move(headers), body,
                                             QHostAddress::LocalHost});
        WebResponse response;
        engine_->runPage(QFileInfo(QDir(folder_.file(u"html"_s)).filePath(relative)).canonicalFilePath(), request,
                         response);
        EXPECT_TRUE(response.isEnded());
        return Answer{response.status(), response.body(), response.header("Content-Type"), response.header("Location")};
    }

    // Writes the page and runs it.
    Answer page(const QByteArray& source, const QByteArray& target = "/page.asp", const QByteArray& body = {},
                WebRequest::HeaderList headers = {})
    {
        write(u"page.asp"_s, source);
        return run(u"page.asp"_s, target, body, std::move(headers));
    }

    test::TempFolder folder_;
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
    EXPECT_NE(automationLog.find("page.asp:2: Error: Object doesn't support"), std::string::npos) << automationLog;
}

TEST_F(PageEngineTest, NothingOfOneRequestReachesTheNext)
{
    page("<% leaked = 'old'; JSON = 1; kept = Response; %>");
    EXPECT_EQ(page("<%= typeof leaked %> <%= typeof JSON.stringify %> <%= typeof kept %>").body,
              QByteArray("undefined function undefined"));
}

TEST_F(PageEngineTest, AnEditedPageIsCompiledAgain)
{
    EXPECT_EQ(page("first").body, QByteArray("first"));
    EXPECT_EQ(run(u"page.asp"_s).body, QByteArray("first"));
    EXPECT_EQ(page("second, longer").body, QByteArray("second, longer"));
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

} // namespace
} // namespace ov
