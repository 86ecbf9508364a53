// The job pipe to a page's worker: a job goes whole however large, and
// whether the worker took it is told by the pipe after the worker's end, in
// every order of the worker's end against the job's sending and reading.
#include "server/host/pages/workers/JobPipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ov {
namespace {

// How far the worker got before it ended.
enum class Ended { BeforeTheJobWasSent, BeforeItRead, AfterReadingPart, AfterReadingAll };

struct Order {
    const char* name;
    qsizetype jobBytes;
    Ended ended;
    bool taken;
};

QByteArray jobOf(qsizetype bytes)
{
    QByteArray job(bytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes; ++i)
        job[i] = char('a' + i % 23);
    return job;
}

// Reads what the pipe holds now, at most `most` bytes (all of it for -1).
QByteArray readNow(int descriptor, qsizetype most = -1)
{
    QByteArray got;
    char chunk[4096];
    while (most < 0 || got.size() < most) {
        const std::size_t want = most < 0 ? sizeof chunk : std::min<std::size_t>(sizeof chunk, std::size_t(most - got.size()));
        const ssize_t read = ::read(descriptor, chunk, want);
        if (read <= 0)
            break;
        got.append(chunk, read);
    }
    return got;
}

// The worker reads `most` bytes of the job, the server writing on as the
// pipe has room (`waiting`: some of the job is not in the pipe yet).
QByteArray readUpTo(JobPipe& pipe, qsizetype most, bool& waiting)
{
    QByteArray got;
    while (got.size() < most) {
        const QByteArray more = readNow(pipe.theirs(), most - got.size());
        got += more;
        if (more.isEmpty() && !waiting)
            break;
        if (more.isEmpty())
            waiting = pipe.writeOn();
    }
    return got;
}

class JobPipeOrders : public ::testing::TestWithParam<Order> {};

TEST_P(JobPipeOrders, TellWhetherTheWorkerTookItsJob)
{
    const Order order = GetParam();
    JobPipe pipe;
    ASSERT_TRUE(pipe.open());
    ::fcntl(pipe.theirs(), F_SETFL, ::fcntl(pipe.theirs(), F_GETFL) | O_NONBLOCK);
    const QByteArray job = jobOf(order.jobBytes);
    if (order.ended == Ended::BeforeTheJobWasSent) {
        pipe.closeTheirs();
        // The broken pipe ends nothing of the server: the job waits no more.
        EXPECT_FALSE(pipe.send(job));
        EXPECT_FALSE(pipe.taken());
        return;
    }
    bool waiting = pipe.send(job);
    // A pipe holds at least a page of memory and, as made, at most 64 KiB.
    EXPECT_EQ(waiting, order.jobBytes > 64 * 1024);
    if (order.ended == Ended::AfterReadingPart)
        EXPECT_EQ(readUpTo(pipe, order.jobBytes / 2, waiting), job.left(order.jobBytes / 2));
    if (order.ended == Ended::AfterReadingAll) {
        EXPECT_EQ(readUpTo(pipe, order.jobBytes, waiting), job);
        EXPECT_FALSE(waiting);
    }
    // Not taken until then, whatever it read.
    if (order.ended != Ended::AfterReadingAll)
        EXPECT_FALSE(pipe.taken());
    pipe.closeTheirs();
    EXPECT_FALSE(pipe.writeOn());
    EXPECT_EQ(pipe.taken(), order.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, JobPipeOrders,
    ::testing::Values(Order{"SmallBeforeSent", 310, Ended::BeforeTheJobWasSent, false},
                      Order{"SmallUnread", 310, Ended::BeforeItRead, false},
                      Order{"SmallHalfRead", 310, Ended::AfterReadingPart, false},
                      Order{"SmallRead", 310, Ended::AfterReadingAll, true},
                      Order{"LargeBeforeSent", 300 * 1024, Ended::BeforeTheJobWasSent, false},
                      Order{"LargeUnread", 300 * 1024, Ended::BeforeItRead, false},
                      Order{"LargeHalfRead", 300 * 1024, Ended::AfterReadingPart, false},
                      Order{"LargeRead", 300 * 1024, Ended::AfterReadingAll, true}),
    [](const ::testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

// Nothing sent is nothing taken; each job is told on its own: a job read
// before leaves the next one untaken until that is read too.
TEST(JobPipe, TellsTheLastJobOnly)
{
    JobPipe pipe;
    ASSERT_TRUE(pipe.open());
    ::fcntl(pipe.theirs(), F_SETFL, ::fcntl(pipe.theirs(), F_GETFL) | O_NONBLOCK);
    EXPECT_FALSE(pipe.taken());
    EXPECT_FALSE(pipe.send("first"));
    EXPECT_EQ(readNow(pipe.theirs()), "first");
    EXPECT_TRUE(pipe.taken());
    EXPECT_FALSE(pipe.send("second"));
    EXPECT_FALSE(pipe.taken());
    EXPECT_EQ(readNow(pipe.theirs()), "second");
    EXPECT_TRUE(pipe.taken());
    // A new pipe knows nothing of the jobs of the one before.
    ASSERT_TRUE(pipe.open());
    EXPECT_FALSE(pipe.taken());
}

} // namespace
} // namespace ov
