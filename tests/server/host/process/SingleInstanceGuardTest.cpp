#include "server/host/process/ShutdownSignals.h"
#include "server/host/process/SingleInstanceGuard.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSysInfo>

#include <csignal>

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(SingleInstanceGuard, OnlyOneHolderPerFolder)
{
    test::TempFolder folder;
    SingleInstanceGuard first(folder.path());
    SingleInstanceGuard second(folder.path());
    EXPECT_TRUE(first.acquire());
    EXPECT_FALSE(second.acquire());
}

TEST(SingleInstanceGuard, ALockLeftByADeadProcessIsTakenOver)
{
    test::TempFolder folder;
    // A lock file naming a process id that does not exist.
    QFile stale(folder.file(QString::fromLatin1(SingleInstanceGuard::LockFileName)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("999999\nOVServer2004\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstanceGuard guard(folder.path());
    EXPECT_TRUE(guard.acquire());
}

TEST(ShutdownSignals, SigtermArrivesOnTheEventLoop)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ShutdownSignals shutdown;
    int received = 0;
    QObject::connect(&shutdown, &ShutdownSignals::shutdownRequested, [&](int number) { received = number; });
    ::raise(SIGTERM);
    QElapsedTimer timer;
    timer.start();
    while (received == 0 && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(received, SIGTERM);
}

} // namespace
} // namespace ov
