#include "server/host/web/WebConnection.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

WebRequest requestWith(const QByteArray& target, WebRequest::HeaderList headers = {})
{
    return WebRequest(WebRequest::Parts{u"GET"_s, target, std::move(headers), {}, QHostAddress(QHostAddress::LocalHost)});
}

TEST(WebRequest, ReadsBasicCredentials)
{
    struct Case {
        QByteArray authorization;
        QString user;
        QString password;
    };
    const Case cases[] = {
        {"Basic " + QByteArray("admin:Secret").toBase64(), u"admin"_s, u"Secret"_s},
        {"basic " + QByteArray("admin:a:b").toBase64(), u"admin"_s, u"a:b"_s},
        {"Basic " + QByteArray("admin:").toBase64(), u"admin"_s, u""_s},
        {"Basic " + QByteArray("\xc3\xa9mile:p\xc3\xa4ss").toBase64(), u"\u00e9mile"_s, u"p\u00e4ss"_s},
        {"Basic " + QByteArray("nocolon").toBase64(), {}, {}},
        {"Basic !!notbase64!!", {}, {}},
        {"Bearer " + QByteArray("admin:Secret").toBase64(), {}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        const WebRequest request = requestWith("/", {{"authorization", c.authorization}});
        EXPECT_EQ(request.basicUser(), c.user) << c.authorization.constData();
        EXPECT_EQ(request.basicPassword(), c.password) << c.authorization.constData();
    }
}

TEST(WebRequest, DecodesPathAndQueryItems)
{
    const WebRequest request = requestWith("/ovm/a%20b.asp?wsname=PC%2001&size=3&name=a+b&empty=");
    EXPECT_EQ(request.path(), u"/ovm/a b.asp"_s);
    EXPECT_EQ(request.rawPath(), u"/ovm/a%20b.asp"_s);
    EXPECT_EQ(request.queryItem(u"wsname"_s), u"PC 01"_s);
    EXPECT_EQ(request.queryItem(u"size"_s), u"3"_s);
    EXPECT_EQ(request.queryItem(u"name"_s), u"a b"_s);
    EXPECT_EQ(request.queryItem(u"missing"_s), QString());

    struct Case {
        QByteArray target;
        QString path;
    };
    const Case cases[] = {
        {"", u"/"_s},
        {"/", u"/"_s},
        {"//t.html", u"/t.html"_s},
        {"/./t.html", u"/t.html"_s},
        {"/%2e/t.html", u"/t.html"_s},
        {"//ovm//", u"/ovm/"_s},
        {"/ovm/.", u"/ovm/"_s},
        {"/ovm%2ft.html", u"/ovm/t.html"_s},
        {"/a/../t.html", u"/a/../t.html"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(requestWith(c.target).path(), c.path) << c.target.constData();
}

TEST(WebRequest, ScriptsReadItThroughItsMembers)
{
    WebRequest request = requestWith("/cb/?wsname=PC01", {{"X-Thing", "v"}});
    Arguments name{Variant(u"WSNAME"_s)};
    EXPECT_EQ(request.invoke(u"QueryItem"_s, CallKind::MethodOrGet, name).value(), Variant(u"PC01"_s));
    Arguments header{Variant(u"x-thing"_s)};
    EXPECT_EQ(request.invoke(u"Header"_s, CallKind::MethodOrGet, header).value(), Variant(u"v"_s));
    Arguments none;
    EXPECT_EQ(request.invoke(u"PATH"_s, CallKind::PropertyGet, none).value(), Variant(u"/cb/"_s));
}

TEST(WebResponse, EndsOnceAndScriptsCanAnswerIt)
{
    int sent = 0;
    WebResponse response([&](const WebResponse&) { ++sent; });
    Arguments text{Variant(u"<b>hi</b>"_s)};
    ASSERT_TRUE(response.invoke(u"Write"_s, CallKind::Method, text).ok());
    Arguments status{Variant(std::int32_t(202))};
    ASSERT_TRUE(response.invoke(u"Status"_s, CallKind::PropertyLet, status).ok());
    Arguments none;
    ASSERT_TRUE(response.invoke(u"End"_s, CallKind::Method, none).ok());
    response.end();
    response.write(u"late"_s);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(response.status(), 202);
    EXPECT_EQ(response.body(), "<b>hi</b>");
}

TEST(WebConnection, WireFormKeepsHeadersOnTheirLinesAndBodiesWhereTheyBelong)
{
    WebResponse response;
    response.setHeader("X-Note", "a\r\nSet-Cookie: stolen=1");
    response.write(QByteArray("12345"));
    const QByteArray full = WebConnection::wire(response, false, true);
    EXPECT_FALSE(full.contains("\r\nSet-Cookie")) << full.constData();
    EXPECT_TRUE(full.startsWith("HTTP/1.1 200 "));
    EXPECT_TRUE(full.contains("\r\nContent-Length: 5\r\n"));
    EXPECT_TRUE(full.endsWith("\r\n\r\n12345"));

    const QByteArray head = WebConnection::wire(response, true, false);
    EXPECT_TRUE(head.contains("\r\nContent-Length: 5\r\n"));
    EXPECT_TRUE(head.contains("\r\nConnection: close\r\n"));
    EXPECT_TRUE(head.endsWith("\r\n\r\n"));

    response.setStatus(204);
    const QByteArray empty = WebConnection::wire(response, false, true);
    EXPECT_FALSE(empty.contains("Content-Length"));
    EXPECT_TRUE(empty.endsWith("\r\n\r\n"));
}

} // namespace
} // namespace ov

TEST(WebConnection, StatusLinesCarryTheReasonPhrasesClientsHaveSeen)
{
    const struct {
        int status;
        const char* line;
    } cases[] = {
        {200, "HTTP/1.1 200 Ok\r\n"},
        {204, "HTTP/1.1 204 No Content\r\n"},
        {302, "HTTP/1.1 302 Found\r\n"},
        {400, "HTTP/1.1 400 Bad Request\r\n"},
        {401, "HTTP/1.1 401 Unauthorized\r\n"},
        {403, "HTTP/1.1 403 Forbidden\r\n"},
        {404, "HTTP/1.1 404 Not Found\r\n"},
        {405, "HTTP/1.1 405 Method Not Allowed\r\n"},
        {408, "HTTP/1.1 408 Request Timeout\r\n"},
        {413, "HTTP/1.1 413 Payload Too Large\r\n"},
        {414, "HTTP/1.1 414 Uri Too Long\r\n"},
        {431, "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
        {500, "HTTP/1.1 500 Internal Server Error\r\n"},
        {501, "HTTP/1.1 501 Not Implemented\r\n"},
        {505, "HTTP/1.1 505 Http Version Not Supported\r\n"},
        {299, "HTTP/1.1 299 Status\r\n"},
        {700, "HTTP/1.1 700 Status\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ov::WebConnection::statusLine(c.status), QByteArray(c.line)) << c.status;
}
