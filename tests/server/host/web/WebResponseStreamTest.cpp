// An answer passed on as it comes: its head goes once with the body's length,
// its bytes go on as written and never past that length, and it ends whole
// only once all of them went; ended sooner, or cut, it is cut.
#include "server/host/web/WebBodyBudget.h"
#include "server/host/web/WebConnection.h"
#include "server/host/web/WebResponse.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

struct Recorded : WebAnswerStream {
    QByteArray wireHead;
    qint64 length = -1;
    QByteArray bytes;
    int heads = 0;
    std::vector<bool> finishes;
    bool room = true;
    std::function<void()> waiting;

    void head(const WebResponse& response, qint64 bodyLength) override
    {
        ++heads;
        wireHead = WebConnection::wireHead(response, bodyLength, true);
        length = bodyLength;
    }
    void piece(const QByteArray& piece) override { bytes += piece; }
    void finish(bool whole) override { finishes.push_back(whole); }
    bool hasRoom() const override { return room; }
    void whenRoom(std::function<void()> resume) override { waiting = std::move(resume); }
};

struct Streamed {
    std::shared_ptr<Recorded> stream = std::make_shared<Recorded>();
    int sent = 0;
    WebResponse response{[this](const WebResponse&) { ++sent; }};
    Streamed() { response.setStream(stream); }
};

TEST(WebResponseStream, TheHeadGoesOnceWithTheLengthAndTheBytesAsTheyAreWritten)
{
    Streamed s;
    s.response.write(QByteArray("dropped"));
    s.response.setStatus(201);
    s.response.setHeader("Set-Cookie", "a=1");
    s.response.beginBody(10);
    s.response.beginBody(99);
    s.response.write(QByteArray("01234"));
    s.response.write(QByteArray("56789tail"));
    s.response.end();

    EXPECT_EQ(s.stream->heads, 1);
    EXPECT_EQ(s.stream->length, 10);
    EXPECT_TRUE(s.stream->wireHead.startsWith("HTTP/1.1 201"));
    EXPECT_TRUE(s.stream->wireHead.contains("Set-Cookie: a=1\r\n"));
    EXPECT_TRUE(s.stream->wireHead.contains("Content-Length: 10\r\n"));
    EXPECT_EQ(s.stream->bytes, "0123456789");
    EXPECT_EQ(s.response.bodySent(), 10);
    EXPECT_EQ(s.stream->finishes, std::vector<bool>{true});
    EXPECT_EQ(s.sent, 0);
    EXPECT_TRUE(s.response.isEnded());
}

TEST(WebResponseStream, AnAnswerEndedBeforeAllItsBytesWentIsCut)
{
    struct Case {
        const char* name;
        std::function<void(WebResponse&)> ending;
    };
    const Case cases[] = {
        {"end", [](WebResponse& r) { r.end(); }},
        {"cut", [](WebResponse& r) { r.cut(); }},
    };
    for (const Case& c : cases) {
        Streamed s;
        s.response.beginBody(100);
        s.response.write(QByteArray(40, 'x'));
        c.ending(s.response);
        s.response.end();
        s.response.write(QByteArray("more"));
        EXPECT_EQ(s.stream->finishes, std::vector<bool>{false}) << c.name;
        EXPECT_EQ(s.stream->bytes.size(), 40) << c.name;
        EXPECT_EQ(s.sent, 0) << c.name;
    }
}

TEST(WebResponseStream, RoomIsTheStreamsToTell)
{
    Streamed s;
    s.response.beginBody(4);
    EXPECT_TRUE(s.response.hasRoom());
    s.stream->room = false;
    EXPECT_FALSE(s.response.hasRoom());
    bool resumed = false;
    s.response.whenRoom([&] { resumed = true; });
    ASSERT_TRUE(s.stream->waiting);
    s.stream->waiting();
    EXPECT_TRUE(resumed);
}

// Without a stream (a response no connection took) the body is kept and goes whole at the end.
TEST(WebResponseStream, WithoutAStreamTheBodyGoesWholeAtTheEnd)
{
    int sent = 0;
    QByteArray body;
    WebResponse response([&](const WebResponse& r) {
        ++sent;
        body = r.body();
    });
    response.beginBody(6);
    response.write(QByteArray("abc"));
    response.write(QByteArray("defgh"));
    EXPECT_TRUE(response.hasRoom());
    response.end();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(body, "abcdef");
}

// Each answer under way may hold an equal share of the budget; one holding
// nothing always moves, one at its share or with the whole budget held waits.
TEST(AnswersBudget, EachAnswerHoldsItsShare)
{
    struct Case {
        int takers;
        qint64 othersHold;
        qint64 holds;
        bool room;
    };
    const Case cases[] = {
        {1, 0, 0, true},          {1, 0, 999, true},      {1, 0, 1000, false},
        {4, 0, 249, true},        {4, 0, 250, false},     {4, 751, 249, false},
        {4, 750, 249, true},      {4, 5000, 0, true},     {0, 0, 999, true},
    };
    for (const Case& c : cases) {
        WebBodyBudget budget(1000);
        for (int i = 0; i < c.takers; ++i)
            budget.join();
        budget.hold(c.othersHold + c.holds);
        EXPECT_EQ(budget.hasRoomFor(c.holds), c.room)
            << c.takers << " takers, others " << c.othersHold << ", holds " << c.holds;
        EXPECT_EQ(budget.mostHeld(), c.othersHold + c.holds);
        budget.release(c.othersHold + c.holds);
        EXPECT_EQ(budget.held(), 0);
    }
}

} // namespace
} // namespace ov
