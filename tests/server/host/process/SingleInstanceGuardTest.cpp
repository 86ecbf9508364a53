#include "server/datastore/Connection.h"
#include "server/host/process/ShutdownSignals.h"
#include "server/host/process/SingleInstanceGuard.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using Outcome = ProcessLockFile::Outcome;

QString lockFileOf(const test::TempFolder& folder)
{
    return folder.file(QString::fromLatin1(SingleInstanceGuard::LockFileName));
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

QByteArray firstLineOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
}

TEST(SingleInstanceGuard, OnlyOneHolderPerFolder)
{
    test::TempFolder folder;
    SingleInstanceGuard first(folder.path());
    SingleInstanceGuard second(folder.path());
    EXPECT_EQ(first.acquire(), Outcome::Taken);
    EXPECT_EQ(second.acquire(), Outcome::HeldElsewhere);
    EXPECT_TRUE(second.failure().isEmpty());
}

// A file left behind holds nothing, whatever process it names: one that has
// ended, or one that lives, as after a restart of the machine or of a
// container, where ids come again (the server itself may get the id it names).
TEST(SingleInstanceGuard, AFileLeftBehindIsTakenOverWhateverProcessItNames)
{
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray ownId = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray ownName = QFileInfo(QFileInfo(u"/proc/self/exe"_s).symLinkTarget()).fileName().toUtf8();
    const struct {
        const char* holder;
        QByteArray text;
    } cases[] = {
        {"a process that ended", "999999\nOVServer2004\n" + host + "\n"},
        {"this process, as the lock file once wrote it", ownId + "\n" + ownName + "\n" + host + "\n"},
        {"this process, its id alone", ownId + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        test::TempFolder folder;
        writeFile(lockFileOf(folder), c.text);
        SingleInstanceGuard guard(folder.path());
        EXPECT_EQ(guard.acquire(), Outcome::Taken) << guard.failure().toStdString();
        // The operator reads the running server's id from the first line.
        EXPECT_EQ(firstLineOf(lockFileOf(folder)), ownId);
    }
}

// An orderly end removes the file; a refused start leaves the holder's file as it is.
TEST(SingleInstanceGuard, OnlyTheHolderRemovesTheFileAtItsEnd)
{
    test::TempFolder folder;
    auto holder = std::make_unique<SingleInstanceGuard>(folder.path());
    ASSERT_EQ(holder->acquire(), Outcome::Taken);
    {
        SingleInstanceGuard refused(folder.path());
        ASSERT_EQ(refused.acquire(), Outcome::HeldElsewhere);
    }
    EXPECT_EQ(firstLineOf(lockFileOf(folder)), QByteArray::number(QCoreApplication::applicationPid()));
    EXPECT_TRUE(ProcessLockFile::isHeld(lockFileOf(folder)));
    holder.reset();
    EXPECT_FALSE(QFile::exists(lockFileOf(folder)));

    SingleInstanceGuard next(folder.path());
    EXPECT_EQ(next.acquire(), Outcome::Taken);
}

// A lock that cannot be taken for another reason than a running server says
// that reason, never that a server runs.
TEST(SingleInstanceGuard, ALockThatCannotBeTakenSaysWhy)
{
    const struct {
        const char* what;
        bool folderMissing;
        QString reason;
    } cases[] = {
        {"a folder in the lock file's place", false, u"is a directory, not a regular file"_s},
        {"no program folder", true, u"cannot be locked: No such file or directory"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const QString programFolder = c.folderMissing ? folder.file(u"gone"_s) : folder.path();
        const QString lockFile = QDir(programFolder).filePath(QString::fromLatin1(SingleInstanceGuard::LockFileName));
        if (!c.folderMissing)
            ASSERT_TRUE(QDir(folder.path()).mkdir(QString::fromLatin1(SingleInstanceGuard::LockFileName)));
        SingleInstanceGuard guard(programFolder);
        EXPECT_EQ(guard.acquire(), Outcome::Failed);
        const QString failure = guard.failure();
        // A missing folder is named itself; anything else, the lock file.
        EXPECT_TRUE(failure.contains(c.folderMissing ? programFolder : lockFile)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.reason)) << failure.toStdString();
    }
}

// An operator who takes the lock file for a stale one and removes it (or puts
// another file there) does not let a second server in: the lock on the folder
// still refuses it, and the refused start makes no new lock file.
TEST(SingleInstanceGuard, ARemovedOrReplacedLockFileStillKeepsASecondServerOut)
{
    enum class Lost { Removed, Replaced };
    for (const Lost lost : {Lost::Removed, Lost::Replaced}) {
        SCOPED_TRACE(lost == Lost::Removed ? "removed" : "replaced");
        test::TempFolder folder;
        SingleInstanceGuard running(folder.path());
        ASSERT_EQ(running.acquire(), Outcome::Taken);
        ASSERT_TRUE(QFile::remove(lockFileOf(folder)));
        if (lost == Lost::Replaced)
            writeFile(lockFileOf(folder), "999999\n");

        SingleInstanceGuard second(folder.path());
        EXPECT_EQ(second.acquire(), Outcome::HeldElsewhere);
        EXPECT_TRUE(second.failure().isEmpty());
        EXPECT_TRUE(second.lockFileLost());
        EXPECT_EQ(QFile::exists(lockFileOf(folder)), lost == Lost::Replaced);
        if (lost == Lost::Replaced)
            EXPECT_EQ(firstLineOf(lockFileOf(folder)), QByteArray("999999"));
    }
}

// The lock is the folder's own: SQLite's locks on the database beside it, and
// descriptors of the folder opened and closed by anyone in the process, leave
// it in place (a POSIX lock would go with the first such close).
TEST(SingleInstanceGuard, TheFolderLockOutlivesTheDatabasesOwnLocksAndClosedDescriptors)
{
    test::TempFolder folder;
    SingleInstanceGuard running(folder.path());
    ASSERT_EQ(running.acquire(), Outcome::Taken);
    EXPECT_FALSE(running.lockFileLost());
    {
        const ConnectionPtr db = Connection::create();
        ASSERT_TRUE(db->create(folder.file(u"ov2004.mdb"_s)));
        ASSERT_TRUE(db->executeScript(u"CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1)"_s));
        db->close();
    }
    const int another = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(another, 0);
    ::close(another);

    SingleInstanceGuard second(folder.path());
    EXPECT_EQ(second.acquire(), Outcome::HeldElsewhere);
}

int receivedSignal(int signalNumber)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ShutdownSignals shutdown;
    int received = 0;
    QObject::connect(&shutdown, &ShutdownSignals::shutdownRequested, [&](int number) { received = number; });
    ::raise(signalNumber);
    QElapsedTimer timer;
    timer.start();
    while (received == 0 && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return received;
}

// A stop, Ctrl-C and a closed terminal all end the server in order.
TEST(ShutdownSignals, EachStopSignalArrivesOnTheEventLoop)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        EXPECT_EQ(receivedSignal(signalNumber), signalNumber);
    }
}

// Started under nohup, the server outlives its terminal as before.
TEST(ShutdownSignals, AHangUpIgnoredAtTheStartStaysIgnored)
{
    ::signal(SIGHUP, SIG_IGN);
    EXPECT_EQ(receivedSignal(SIGHUP), 0);
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::signal(SIGHUP, SIG_DFL);
}

} // namespace
} // namespace ov
