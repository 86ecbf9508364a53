#include "common/settings/ProcessLockFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using Outcome = ProcessLockFile::Outcome;

// Another process takes the lock and waits to be killed: the lock is its
// until the system ends it, and goes with it although nothing of it ran at
// its end (the file stays, naming it).
TEST(ProcessLockFile, AnotherProcessHoldsItUntilItIsKilled)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"run.lock"_s);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ProcessLockFile lock(path);
        const char taken = lock.take() == Outcome::Taken ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &taken, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(taken, 'y');

    EXPECT_TRUE(ProcessLockFile::isHeld(path));
    ProcessLockFile refused(path);
    EXPECT_EQ(refused.take(), Outcome::HeldElsewhere);
    // Looking did not take it.
    EXPECT_TRUE(ProcessLockFile::isHeld(path));

    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(ProcessLockFile::isHeld(path));
    ProcessLockFile next(path);
    EXPECT_EQ(next.take(), Outcome::Taken);
}

// Only a holder counts: neither a file that names this live process nor a missing file is held.
TEST(ProcessLockFile, AFileNobodyHoldsIsNotHeldWhateverItNames)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"run.lock"_s);
    EXPECT_FALSE(ProcessLockFile::isHeld(path));
    QFile left(path);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(QByteArray::number(static_cast<qint64>(::getpid())) + "\n");
    left.close();
    EXPECT_FALSE(ProcessLockFile::isHeld(path));
}

} // namespace
} // namespace ov
