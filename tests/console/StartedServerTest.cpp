#include "console/app/StartedServer.h"

#include "common/settings/ProcessLockFile.h"
#include "console/app/ServerProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

constexpr int EndWaitMs = 10000;

bool writeProgram(const QString& path, const QByteArray& script)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size()
           && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool waitForEnd(StartedServer& started)
{
    QElapsedTimer waited;
    waited.start();
    while (!started.ended()) {
        if (waited.elapsed() > EndWaitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The started server ended at its start. A lock file that a crash left, naming
// a live process (this test's own), holds nothing: the console must not wait
// for a server that is not there. Only a process that holds the lock counts.
TEST(StartedServer, OnceEndedOnlyAHolderOfTheLockIsAnotherServer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeProgram(QDir(folder.path()).filePath(QString::fromLatin1(ServerProgram::ProgramName)),
                             "#!/bin/sh\necho 'no database' >&2\nexit 1\n"));
    const std::unique_ptr<StartedServer> started = StartedServer::start(folder.path());
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitForEnd(*started));

    const QString lockFile = QDir(folder.path()).filePath(QString::fromLatin1(ServerProgram::LockFileName));
    QFile left(lockFile);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(QByteArray::number(static_cast<qint64>(::getpid())) + "\nOVServer2004\n");
    left.close();
    EXPECT_FALSE(started->anotherServerHoldsTheLock(folder.path()));

    ProcessLockFile running(lockFile);
    ASSERT_EQ(running.take(), ProcessLockFile::Outcome::Taken);
    EXPECT_TRUE(started->anotherServerHoldsTheLock(folder.path()));
}

} // namespace
} // namespace ov::console
