// A page's answer on the worker's channel: its head, then its body in pieces
// no larger than PieceBytes, which put back together give the body byte for
// byte, whatever its length against the pieces' size.
#include "server/host/pages/workers/PageChannel.h"

#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

namespace ov {
namespace {

// Everything the worker writes for `answer`, read from the other end of a pipe.
QByteArray written(const WebResponse& answer)
{
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    std::thread writer([&] {
        EXPECT_TRUE(PageChannel::writeAnswer(pipe[1], answer));
        ::close(pipe[1]);
    });
    QByteArray bytes;
    char chunk[65536];
    ssize_t got = 0;
    while ((got = ::read(pipe[0], chunk, sizeof chunk)) > 0)
        bytes.append(chunk, got);
    writer.join();
    ::close(pipe[0]);
    return bytes;
}

QByteArray bodyOf(qsizetype length)
{
    QByteArray body(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        body[i] = char((i * 7 + i / 251) & 0xff);
    return body;
}

class PageChannelAnswer : public ::testing::TestWithParam<qsizetype> {};

TEST_P(PageChannelAnswer, GoesAsAHeadAndPiecesThatGiveBackTheBody)
{
    WebResponse answer;
    answer.setStatus(201);
    answer.setHeader("Set-Cookie", "a=1");
    answer.setContentType(QStringLiteral("text/csv"));
    const QByteArray body = bodyOf(GetParam());
    answer.write(body);

    QByteArray stream = written(answer);
    bool tooLarge = false;
    const auto headFrame = PageChannel::takeFrame(stream, PageChannel::LargestFrame, tooLarge);
    ASSERT_TRUE(headFrame);
    ASSERT_EQ(PageChannel::said(*headFrame), PageChannel::Said::Answer);
    qint64 length = -1;
    const WebResponsePtr head = PageChannel::decodeAnswer(*headFrame, length);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status(), 201);
    EXPECT_EQ(head->header("Set-Cookie"), "a=1");
    EXPECT_EQ(head->contentType(), QStringLiteral("text/csv"));
    EXPECT_TRUE(head->body().isEmpty());
    EXPECT_EQ(length, body.size());

    QByteArray rebuilt;
    while (const auto frame = PageChannel::takeFrame(stream, PageChannel::LargestFrame, tooLarge)) {
        ASSERT_EQ(PageChannel::said(*frame), PageChannel::Said::Piece);
        const QByteArray piece = PageChannel::pieceOf(*frame);
        EXPECT_GT(piece.size(), 0);
        EXPECT_LE(piece.size(), PageChannel::PieceBytes);
        rebuilt += piece;
    }
    EXPECT_FALSE(tooLarge);
    EXPECT_TRUE(stream.isEmpty());
    EXPECT_TRUE(rebuilt == body) << rebuilt.size() << " of " << body.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Lengths, PageChannelAnswer,
                         ::testing::Values(0, 1, PageChannel::PieceBytes - 1, PageChannel::PieceBytes,
                                           PageChannel::PieceBytes + 1, 3 * PageChannel::PieceBytes + 5,
                                           qsizetype(5) << 20));

// A head that does not say its body's length whole is no answer.
TEST(PageChannelAnswer, AHeadCutShortIsNoAnswer)
{
    WebResponse answer;
    answer.write(QByteArray("body"));
    const QByteArray payload = PageChannel::encodeAnswer(answer);
    qint64 length = -1;
    EXPECT_TRUE(PageChannel::decodeAnswer(payload, length));
    EXPECT_FALSE(PageChannel::decodeAnswer(payload.left(payload.size() - 3), length));
}

// A job comes out of the channel as it went in: the request, the access
// code, the page's limits and how long its calls look for their answers.
TEST(PageChannelJob, ComesOutAsItWentIn)
{
    for (const std::chrono::microseconds spin : {std::chrono::microseconds(0), std::chrono::microseconds(50)}) {
        PageJob job;
        job.filePath = QStringLiteral("/web/asp/päge.asp");
        WebRequest::Parts parts{QStringLiteral("POST"), "/asp/p%C3%A4ge.asp?a=1", {{"Host", "127.0.0.1"}}, "x=1&y=2",
                                QHostAddress(QStringLiteral("127.0.0.1"))};
        job.request = std::make_shared<WebRequest>(parts);
        job.accessCode = QStringLiteral("0123abcd");
        job.timeLimit = std::chrono::milliseconds(90000);
        job.memoryLimit = std::size_t(384) << 20;
        job.callSpin = spin;
        const PageJob back = PageChannel::decodeJob(PageChannel::encodeJob(job));
        EXPECT_EQ(back.filePath, job.filePath);
        EXPECT_EQ(back.request->method(), parts.method);
        EXPECT_EQ(back.request->target(), parts.target);
        EXPECT_EQ(back.request->headers(), parts.headers);
        EXPECT_EQ(back.request->body(), parts.body);
        EXPECT_EQ(back.request->remoteAddress(), parts.remoteAddress);
        EXPECT_EQ(back.accessCode, job.accessCode);
        EXPECT_EQ(back.timeLimit, job.timeLimit);
        EXPECT_EQ(back.memoryLimit, job.memoryLimit);
        EXPECT_EQ(back.callSpin, spin);
    }
}

} // namespace
} // namespace ov
