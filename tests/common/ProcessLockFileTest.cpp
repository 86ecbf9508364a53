#include "common/settings/ProcessLockFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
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

enum class Stand { LinkToAFile, DanglingLink, Folder, Pipe };

struct NonRegular {
    Stand stand;
    const char* what;
    QString kind;
};

const NonRegular nonRegularCases[] = {
    {Stand::LinkToAFile, "a link to a file", u"a symbolic link"_s},
    {Stand::DanglingLink, "a link to nothing", u"a symbolic link"_s},
    {Stand::Folder, "a folder", u"a directory"_s},
    {Stand::Pipe, "a named pipe", u"a named pipe"_s},
};

// Puts the case's thing at `path`; a link leads to `target`.
void makeAt(Stand stand, const QString& path, const QString& target)
{
    const QByteArray name = QFile::encodeName(path);
    switch (stand) {
    case Stand::LinkToAFile: {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("first line\nsecond line\n");
        file.close();
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
        break;
    }
    case Stand::DanglingLink:
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
        break;
    case Stand::Folder:
        ASSERT_EQ(::mkdir(name.constData(), 0755), 0);
        break;
    case Stand::Pipe:
        ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
        break;
    }
}

// Run as root, a take through a link would write the id into any file (the
// database included) or make the file a dangling link names; only a regular
// file at the path serves, and the take says what stands there instead.
TEST(ProcessLockFile, OnlyARegularFileAtThePathItselfIsTaken)
{
    for (const NonRegular& c : nonRegularCases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"run.lock"_s);
        const QString target = folder.filePath(u"precious"_s);
        ASSERT_NO_FATAL_FAILURE(makeAt(c.stand, path, target));

        ProcessLockFile lock(path);
        EXPECT_EQ(lock.take(), Outcome::Failed);
        EXPECT_EQ(lock.failure(), u"The lock file "_s + path + u" is "_s + c.kind + u", not a regular file"_s);
        if (c.stand == Stand::LinkToAFile) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("first line\nsecond line\n"));
        }
        if (c.stand == Stand::DanglingLink)
            EXPECT_FALSE(QFile::exists(target));
    }
}

// The console looks at the file while a server may start: nothing there that is
// not a regular file counts as held, and a pipe does not hold the look.
TEST(ProcessLockFile, ALookAtSomethingElseThanARegularFileFindsNoHolderAtOnce)
{
    for (const NonRegular& c : nonRegularCases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"run.lock"_s);
        ASSERT_NO_FATAL_FAILURE(makeAt(c.stand, path, folder.filePath(u"precious"_s)));

        auto look = std::async(std::launch::async, [&path] { return ProcessLockFile::isHeld(path); });
        if (look.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked open go, so the test ends with its failure.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            look.wait();
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << "the look waited on the pipe";
            continue;
        }
        EXPECT_FALSE(look.get());
    }
}

} // namespace
} // namespace ov
