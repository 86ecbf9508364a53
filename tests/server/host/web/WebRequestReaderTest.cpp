#include "server/host/web/WebRequestReader.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using Progress = WebRequestReader::Progress;

const QByteArray Host = "Host: h\r\n";

QByteArray lines(int count)
{
    QByteArray block;
    for (int i = 0; i < count; ++i)
        block += "X-" + QByteArray::number(i) + ": v\r\n";
    return block;
}

TEST(WebRequestReader, RefusesWhatIsMalformedOrTooLargeAsSoonAsItShows)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int status;
    };
    const Case cases[] = {
        {"NUL bytes", QByteArray(4096, '\0'), 400},
        {"one NUL", QByteArray(1, '\0'), 400},
        {"chunk size zz", "POST / HTTP/1.1\r\n" + Host + "Transfer-Encoding: chunked\r\n\r\nzz", 400},
        {"chunk data without its line end", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", 400},
        {"declared length over the limit", "POST / HTTP/1.1\r\nContent-Length: 100000000000\r\n\r\n0123456789", 413},
        {"a length of many digits", "POST / HTTP/1.1\r\nContent-Length: 0000000000000000000000001\r\n\r\n", 413},
        {"chunks over the limit", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1000001\r\n", 413},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", 400},
        {"two lengths in one", "POST / HTTP/1.1\r\nContent-Length: 5, 6\r\n\r\n", 400},
        {"a length that is no number", "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"chunked and a length", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", 400},
        {"a coding on HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"an unknown coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {"a header block over the limit", "GET / HTTP/1.1\r\nX-Big: " + QByteArray(1024 * 1024, 'a'), 431},
        {"too many header lines", "GET / HTTP/1.1\r\n" + lines(10000), 431},
        {"a request line over the limit", "GET /" + QByteArray(1024 * 1024, 'a'), 414},
        {"a folded header", "GET / HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n", 400},
        {"a blank before the colon", "GET / HTTP/1.1\r\nX-A : 1\r\n\r\n", 400},
        {"a bare CR", "GET / HTTP/1.1\rX-A: 1\r\n\r\n", 400},
        {"no version", "GET /\r\n\r\n", 400},
        {"another version", "GET / HTTP/2.0\r\n\r\n", 505},
        {"a method that is no token", "G(T / HTTP/1.1\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        WebRequestReader reader{WebLimits()};
        EXPECT_EQ(reader.take(c.bytes), Progress::Failed) << c.name;
        EXPECT_EQ(reader.failure(), c.status) << c.name;
    }
}

TEST(WebRequestReader, ReadsRequestsAsTheyComeOneAtATime)
{
    WebRequestReader reader{WebLimits()};
    EXPECT_EQ(reader.take("\r\nPOST /a?b=1 HTTP/1.1\r\nHost: h\r\n"), Progress::Head);
    EXPECT_EQ(reader.take("Content-Length: 5\n\nab"), Progress::Body);
    EXPECT_EQ(reader.take("cde"
                          "GET http://h:1/next HTTP/1.1\r\nConnection: close\r\n\r\n"),
              Progress::Complete);
    WebRequestReader::Request first = reader.next();
    EXPECT_EQ(first.method, QStringLiteral("POST"));
    EXPECT_EQ(first.target, "/a?b=1");
    EXPECT_EQ(first.body, "abcde");
    EXPECT_TRUE(first.keepAlive);
    ASSERT_EQ(first.headers.size(), 2);
    EXPECT_EQ(first.headers[1].second, "5");

    EXPECT_EQ(reader.progress(), Progress::Complete);
    WebRequestReader::Request second = reader.next();
    EXPECT_EQ(second.target, "/next");
    EXPECT_FALSE(second.keepAlive);
    EXPECT_EQ(reader.progress(), Progress::Waiting);
    EXPECT_FALSE(reader.hasUnread());
}

TEST(WebRequestReader, DecodesChunksAndKnowsWhenAConnectionStays)
{
    WebRequestReader reader{WebLimits()};
    EXPECT_EQ(reader.take("POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n3;x=y\r\nabc\r\n"), Progress::Body);
    EXPECT_EQ(reader.take("A\r\n0123456789\r\n0\r\nX-Trailer: t\r\n\r\n"), Progress::Complete);
    EXPECT_EQ(reader.next().body, "abc0123456789");

    struct Case {
        QByteArray head;
        bool keepAlive;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        WebRequestReader one{WebLimits()};
        ASSERT_EQ(one.take(c.head), Progress::Complete) << c.head.constData();
        EXPECT_EQ(one.next().keepAlive, c.keepAlive) << c.head.constData();
    }
}

} // namespace
} // namespace ov
