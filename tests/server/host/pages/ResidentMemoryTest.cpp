// A process's resident size as /proc/<pid>/statm gives it: the line read
// field by field, and the size of this process beside what the system says
// of it in /proc/self/status.
#include "server/host/pages/engine/ResidentMemory.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace ov {
namespace {

struct StatmCase {
    const char* line;
    std::size_t pages;
};

class ResidentPages : public ::testing::TestWithParam<StatmCase> {};

TEST_P(ResidentPages, AreTheLinesSecondField)
{
    EXPECT_EQ(ResidentMemory::residentPagesIn(GetParam().line), GetParam().pages) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Lines, ResidentPages,
                         ::testing::Values(StatmCase{"127903 7778 6681 840 0 70045 0\n", 7778},
                                           StatmCase{"5 7", 7}, StatmCase{"5 7\n", 7}, StatmCase{"0 0 0 0 0 0 0\n", 0},
                                           StatmCase{"18446744073709551615 4294967296 1 1 0 1 0\n", 4294967296},
                                           StatmCase{"", 0}, StatmCase{"5", 0}, StatmCase{"5 ", 0},
                                           StatmCase{"abc 7\n", 0}, StatmCase{"5 x7\n", 0}, StatmCase{"5 7x\n", 0},
                                           StatmCase{"5\t7\n", 0}, StatmCase{"5 -7\n", 0}));

// VmRSS of /proc/self/status, in bytes: the system's own account beside statm's.
std::size_t residentFromStatus()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(INT_MAX, '\n');
    }
    return 0;
}

TEST(ResidentMemory, ThisProcessesSizeIsWhatTheSystemSaysOfIt)
{
    const std::size_t status = residentFromStatus();
    ASSERT_GT(status, 0u);
    // Read moments apart, the two may differ by what the process touched in between.
    constexpr std::size_t Slack = std::size_t(2) << 20;
    for (const std::size_t bytes : {ResidentMemory::bytes(), ResidentMemory::bytesOf(::getpid())}) {
        EXPECT_GT(bytes, 0u);
        EXPECT_GT(bytes + Slack, status);
        EXPECT_LT(bytes, status + Slack);
    }
}

TEST(ResidentMemory, OfAProcessThatIsNotThereIsNothing)
{
    EXPECT_EQ(ResidentMemory::bytesOf(INT_MAX), 0u);
    EXPECT_EQ(ResidentMemory::open(INT_MAX), -1);
}

// Kept open, the file tells the size at each read, and nothing once its
// process has ended, whatever process later takes its number.
TEST(ResidentMemory, AnOpenStatmIsReadAgainUntilItsProcessEnds)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const int statm = ResidentMemory::open(child);
    ASSERT_GE(statm, 0);
    // The child may still be touching its pages on its way to pause().
    constexpr std::size_t Slack = std::size_t(2) << 20;
    for (int read = 0; read < 3; ++read) {
        const std::size_t kept = ResidentMemory::bytesIn(statm);
        const std::size_t fresh = ResidentMemory::bytesOf(child);
        EXPECT_GT(kept, 0u);
        EXPECT_LT(kept, fresh + Slack);
        EXPECT_GT(kept + Slack, fresh);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(ResidentMemory::bytesIn(statm), 0u);
    ::close(statm);
}

} // namespace
} // namespace ov
