#include "common/rpc/ObjectClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FolderReach.h"
#include "tests/support/ServerUnderTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

constexpr const char* AccessSection = "OVConnection";
constexpr const char* AccessKey = "AccessCode";
const QString LockFile = u"OVServer2004.lock"_s;
const QString SecondStart = u"An instance of the OV Server is already active!"_s;
constexpr uid_t UnprivilegedUser = 65534; // nobody
constexpr gid_t UnprivilegedGroup = 65534;

// The process id on the lock file's first line.
qint64 lockHolder(const test::ServerUnderTest& server)
{
    QFile lock(server.file(LockFile));
    return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
}

bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size()
           && file.setPermissions(permissions);
}

bool portOpen(std::uint16_t port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(1000);
}

TEST(ServerProcess, AFirstStartCreatesTheDatabaseAndTheSettingsWithAnAccessCode)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    EXPECT_TRUE(QFile::exists(server.file(u"ov2004.mdb"_s)));
    const QString code = server.setting(QString::fromLatin1(AccessSection), QString::fromLatin1(AccessKey));
    EXPECT_GE(code.size(), 32);
    EXPECT_EQ(QFileInfo(server.file(u"ov2004.conf"_s)).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(server.rows(u"SELECT elWorkstation, elEvent FROM EventLog"_s), QStringList{u"Server|Server activated."_s});
    EXPECT_EQ(server.rows(u"SELECT rsID, rsValue FROM RecordsSynchronizationID"_s), QStringList{u"CASID|1"_s});
    EXPECT_TRUE(server.terminate());

    // The code stays the same from one start to the next.
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    EXPECT_EQ(server.setting(QString::fromLatin1(AccessSection), QString::fromLatin1(AccessKey)), code);
    EXPECT_EQ(server.rows(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'CASID'"_s), QStringList{u"2"_s});
    EXPECT_TRUE(server.terminate());
}

unsigned modeOf(const QString& file)
{
    struct stat info {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0u;
}

TEST(ServerProcess, TheDatabaseAndSettingsFilesAreForOwnerAndGroupOnlyAndWiderOnesAreTightenedAtStart)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    const mode_t previous = ::umask(0); // whatever the umask, the files are never wider
    const bool started = server.start();
    ::umask(previous);
    ASSERT_TRUE(started) << server.output().toStdString();
    for (const QString& name : {u"ov2004.mdb"_s, u"ov2004.mdb-wal"_s, u"ov2004.mdb-shm"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(server.file(name)), 0660u);
    }
    ASSERT_TRUE(server.terminate());

    EXPECT_EQ(modeOf(server.file(u"ov2004.conf"_s)), 0640u);

    // As an installer may leave them: the settings file holds the access code.
    ASSERT_EQ(::chmod(QFile::encodeName(server.file(u"ov2004.mdb"_s)).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(server.file(u"ov2004.conf"_s)).constData(), 0644), 0);
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    for (const QString& name : {u"ov2004.mdb"_s, u"ov2004.mdb-wal"_s, u"ov2004.mdb-shm"_s, u"ov2004.conf"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(server.file(name)), 0640u);
    }
    EXPECT_EQ(server.rows(u"SELECT elEvent FROM EventLog WHERE elEvent LIKE '%rights%' ORDER BY elEvent"_s),
              (QStringList{u"The rights of database file ov2004.mdb were restricted from 0644 to 0640."_s,
                           u"The rights of settings file ov2004.conf were restricted from 0644 to 0640."_s}));
    EXPECT_TRUE(server.terminate());
}

TEST(ServerProcess, AFileThatIsNotADatabaseEndsTheStartWithAClearMessageAndNoPortOpen)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    QFile bad(server.file(u"ov2004.mdb"_s));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();

    EXPECT_FALSE(server.start());
    ASSERT_TRUE(server.waitForExit());
    EXPECT_NE(server.exitCode(), 0);
    EXPECT_TRUE(server.output().contains(u"not a database"_s, Qt::CaseInsensitive)) << server.output().toStdString();
    EXPECT_FALSE(portOpen(server.tcpPort()));
    EXPECT_FALSE(QFile::exists(server.socketPath()));
    EXPECT_EQ(QFile(server.file(u"ov2004.mdb"_s)).size(), 4096); // left as it was
}

// A test that sets where the hooks' clock starts and misspells it would
// otherwise run on the time of day after all.
TEST(ServerProcess, AHooksClockStartThatDoesNotReadEndsTheStart)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    EXPECT_FALSE(server.start({u"OVSERVER_TEST_HOOKS=1"_s, u"OVSERVER_TEST_CLOCK_START=31.12.2026 23:59"_s}));
    ASSERT_TRUE(server.waitForExit());
    EXPECT_EQ(server.exitCode(), 1);
    EXPECT_TRUE(server.output().contains(u"OVSERVER_TEST_CLOCK_START is not a date and time"_s))
        << server.output().toStdString();
}

// Counters that cannot be read end the start as a database without its tables
// does: begun from zero they would repeat numbers the central server holds.
TEST(ServerProcess, ACounterThatCannotBeReadEndsTheStartAndNothingIsWrittenOverIt)
{
    for (const char* key : {"CASID", "BSID", "CAUSID"}) {
        SCOPED_TRACE(key);
        test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_TRUE(server.terminate());
        ASSERT_TRUE(server.runSql(u"DELETE FROM RecordsSynchronizationID;"
                                  u"INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES ('CASID', 41);"
                                  u"INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES ('BSID', 7);"
                                  u"INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES ('CAUSID', 3);"
                                  u"UPDATE RecordsSynchronizationID SET rsValue = 4294967296 WHERE rsID = '"_s
                                  + QLatin1String(key) + u"'"_s));
        const QStringList before = server.rows(u"SELECT rsID, rsValue FROM RecordsSynchronizationID ORDER BY rsID"_s);

        EXPECT_FALSE(server.start());
        ASSERT_TRUE(server.waitForExit());
        EXPECT_NE(server.exitCode(), 0);
        EXPECT_TRUE(server.output().contains(u"The synchronisation counters cannot be read: The counter "_s + QLatin1String(key)))
            << server.output().toStdString();
        EXPECT_EQ(server.rows(u"SELECT rsID, rsValue FROM RecordsSynchronizationID ORDER BY rsID"_s), before);
        EXPECT_FALSE(portOpen(server.tcpPort()));
    }
}

TEST(ServerProcess, ASecondStartSaysSoAndLeavesTheFirstUnharmed)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    const auto second = server.runAgain();
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(second.output.contains(u"An instance of the OV Server is already active!"_s)) << second.output.toStdString();

    EXPECT_TRUE(server.running());
    rpc::ObjectClient client;
    ASSERT_TRUE(client.connectToServer(server.socketPath(), server.accessCode()));
    EXPECT_TRUE(client.create(u"OVServer2004.OVConnection"_s).ok());
    EXPECT_EQ(server.rows(u"SELECT elEvent FROM EventLog"_s), QStringList{u"Server activated."_s});
    EXPECT_TRUE(server.terminate());
    EXPECT_EQ(server.exitCode(), 0);
}

// Another program on the workstation port would get every station while the
// server said it runs: the start ends and says which port and why.
TEST(ServerProcess, AWorkstationPortHeldByAnotherProgramEndsTheStartNamingThePort)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, server.tcpPort()));
    EXPECT_FALSE(server.start());
    ASSERT_TRUE(server.waitForExit());
    EXPECT_EQ(server.exitCode(), 1);
    const QString output = server.output();
    EXPECT_TRUE(output.contains(u"The workstation port %1 cannot be opened: "_s.arg(server.tcpPort()))) << output.toStdString();
    EXPECT_TRUE(output.contains(u"in use"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"running"_s)) << output.toStdString();
    EXPECT_FALSE(portOpen(server.httpPort()));
    EXPECT_FALSE(QFile::exists(server.socketPath()));
    EXPECT_FALSE(QFile::exists(server.file(LockFile)));
}

// A lock file left by a crash, a power cut or a container's restart names a
// process that may be alive again: another server in another folder, or the
// starting server itself (process 1 of its container). Neither refuses the
// start; the file then names the server that runs.
TEST(ServerProcess, ALockFileLeftBehindNamingALiveServerDoesNotRefuseTheStart)
{
    enum class Names { AnotherFoldersServer, TheStartingServerItself };
    for (const Names names : {Names::AnotherFoldersServer, Names::TheStartingServerItself}) {
        SCOPED_TRACE(names == Names::AnotherFoldersServer ? "another folder's server" : "the starting server itself");
        std::optional<test::ServerUnderTest> other;
        test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
        if (names == Names::AnotherFoldersServer) {
            other.emplace(QStringLiteral(OV_SERVER_PROGRAM));
            ASSERT_TRUE(other->start()) << other->output().toStdString();
            ASSERT_TRUE(writeFile(server.file(LockFile), QByteArray::number(other->processId()) + "\nOVServer2004\n",
                                  QFile::ReadOwner | QFile::WriteOwner));
        } else {
            // The shell's id is the server's once it has run exec.
            ASSERT_TRUE(writeFile(server.file(u"launch"_s),
                                  "#!/bin/sh\nprintf '%s\\nOVServer2004\\n' $$ > OVServer2004.lock\nexec \"$1\"\n",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            server.startThrough(server.file(u"launch"_s));
        }
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        EXPECT_FALSE(server.output().contains(SecondStart));
        EXPECT_EQ(lockHolder(server), server.processId());
        // A real second start is still refused.
        EXPECT_TRUE(server.runAgain().output.contains(SecondStart));
        EXPECT_TRUE(server.terminate());
        EXPECT_EQ(server.exitCode(), 0);
        if (other)
            EXPECT_TRUE(other->terminate());
    }
}

// A folder where the lock file cannot be made is no running server: the start
// says the system's reason. Root writes anywhere, so as root the server runs
// as an unprivileged user on a folder that is root's.
TEST(ServerProcess, AStartInAFolderItCannotWriteSaysWhyAndNotThatAServerRuns)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::ExeOther;
    if (::geteuid() == 0) {
        if (!test::othersReach(server.folder()))
            GTEST_SKIP() << "the temporary folder is out of other users' reach: " << server.folder().toStdString();
        server.runAs(UnprivilegedUser, UnprivilegedGroup);
        ASSERT_TRUE(QFile::setPermissions(server.folder(), readOnly | QFile::WriteOwner));
    } else {
        ASSERT_TRUE(QFile::setPermissions(server.folder(), readOnly));
    }
    const bool started = server.start();
    const bool ended = server.waitForExit();
    QFile::setPermissions(server.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(started);
    ASSERT_TRUE(ended);
    EXPECT_EQ(server.exitCode(), 1);
    const QString output = server.output();
    EXPECT_TRUE(output.contains(u"The lock file "_s)) << output.toStdString();
    EXPECT_TRUE(output.contains(LockFile + u" cannot be opened: Permission denied"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(SecondStart)) << output.toStdString();
}

TEST(ServerProcess, SigtermLogsTheEndAndExitsCleanly)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    ASSERT_TRUE(server.terminate());
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_EQ(server.rows(u"SELECT elWorkstation, elEvent FROM EventLog ORDER BY rowid"_s),
              (QStringList{u"Server|Server activated."_s, u"OVServer|OV Server service terminated!"_s}));
    EXPECT_FALSE(QFile::exists(server.file(u"OVServer2004.lock"_s)));
}

} // namespace
} // namespace ov
