// Starts that must not run: another server on the folder whose lock file is
// gone, a workstation port setting that names no port, a lock file or a
// database the server must not or cannot use. Each ends with exit code 1 and
// says why, and changes nothing a running server or the next start relies on.
#include "server/datastore/Connection.h"
#include "tests/e2e/BillingServer.h"
#include "tests/support/FolderReach.h"
#include "tests/support/ServerUnderTest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

const QString LockFile = u"OVServer2004.lock"_s;
const QString Database = u"ov2004.mdb"_s;
const QString SecondStart = u"An instance of the OV Server is already active!"_s;
constexpr uid_t UnprivilegedUser = 65534; // nobody
constexpr gid_t UnprivilegedGroup = 65534;

// What the running server's money stands on: its bills, its server session and its shift.
std::string moneyRows(const test::BillingServer& s)
{
    const QStringList rows = s.server.rows(u"SELECT bID, bIsBill, bOpen, bAmount FROM Billing ORDER BY bID"_s)
                             + s.server.rows(u"SELECT ssShiftID, ssEmployee, ssOpen, ssDuration FROM ServerSessions ORDER BY rowid"_s)
                             + s.server.rows(u"SELECT sID, sOpen, sTotalTime FROM Shifts ORDER BY sID"_s);
    return rows.join(u'\n').toStdString();
}

// An operator took the lock file of a running server for a stale one. The
// second start used to settle the running session's bill as a bill left by a
// crash and close the server session before it failed at the port.
TEST(StartRefusals, ASecondStartAfterTheLockFileWasRemovedLeavesTheRunningServersMoneyAlone)
{
    test::BillingServer s;
    ASSERT_TRUE(s.start(3));
    ASSERT_TRUE(s.openShiftAndLogOn());
    const std::string before = moneyRows(s);
    ASSERT_EQ(s.one(u"SELECT bIsBill, bOpen FROM Billing"_s), u"False|True"_s); // a running session's bill
    ASSERT_TRUE(QFile::remove(s.server.file(LockFile)));

    const test::ServerUnderTest::Finished second = s.server.runAgain();
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.output.contains(SecondStart)) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(u"The running server's lock file "_s + s.server.file(LockFile)
                                       + u" was removed or replaced while it runs"_s))
        << second.output.toStdString();
    EXPECT_EQ(moneyRows(s), before);
    EXPECT_FALSE(QFile::exists(s.server.file(LockFile))); // the refused start made none

    // The running server goes on as before: the session bills its next minute.
    ASSERT_TRUE(s.server.running());
    s.advanceOneMinute();
    ASSERT_TRUE(s.client->waitForCode(0, s.attributesAtLogon + 1));
    EXPECT_EQ(s.lastAttributes()[test::StateField], u"1"_s);
    EXPECT_EQ(s.minutesCharged(), 2);
    EXPECT_TRUE(s.server.terminate());
    EXPECT_EQ(s.server.exitCode(), 0);
}

// Stations are set up with the port: one the server cannot listen on as it
// stands ends the start before anything else, naming the value.
TEST(StartRefusals, AWorkstationPortSettingThatNamesNoPortEndsTheStartNamingTheValue)
{
    const struct {
        QString value;
        QString reason;
    } cases[] = {
        {u"70000"_s, u"70000 is out of range (1 to 65535)"_s},
        {u"65536"_s, u"65536 is out of range (1 to 65535)"_s},
        {u"0"_s, u"0 is out of range (1 to 65535)"_s},
        {u"-1"_s, u"-1 is out of range (1 to 65535)"_s},
        {u"abc"_s, u"\"abc\" is not a whole number"_s},
        {u""_s, u"\"\" is not a whole number"_s},
        {u"3.5"_s, u"\"3.5\" is not a whole number"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
        server.setSetting(u"NetConfig"_s, u"Port"_s, c.value);
        EXPECT_FALSE(server.start());
        ASSERT_TRUE(server.waitForExit());
        EXPECT_EQ(server.exitCode(), 1);
        const QString output = server.output();
        EXPECT_TRUE(output.contains(u"The workstation port of [NetConfig] Port cannot be used: "_s + c.reason))
            << output.toStdString();
        EXPECT_FALSE(output.contains(u"running"_s)) << output.toStdString();
        EXPECT_FALSE(QFile::exists(server.file(Database))); // the store was not touched
    }
}

// 40000 or 65000 is a port like 9678: the server listens there and hands it
// out as it is.
TEST(StartRefusals, AWorkstationPortAbove32767IsTheServersPort)
{
    const std::uint16_t port = test::ServerUnderTest::freeHighPort();
    if (port == 0)
        GTEST_SKIP() << "the system's ephemeral ports leave no free port above 32767";
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    server.setSetting(u"NetConfig"_s, u"Port"_s, QString::number(port));
    ASSERT_TRUE(server.start()) << server.output().toStdString();

    test::FakeWorkstation station(port);
    ASSERT_TRUE(station.connectToServer());
    station.hello(u"PC1"_s);
    EXPECT_TRUE(station.waitForCode(35)); // its settings

    test::ConsoleSession console;
    ASSERT_TRUE(console.attach(server));
    Arguments settings{Variant(), Variant(), Variant(), Variant()};
    ASSERT_TRUE(console.hub->invoke(u"ServerSettings"_s, CallKind::Method, settings).ok());
    EXPECT_EQ(toLong(settings[2]), std::optional<std::int32_t>(port));
    EXPECT_TRUE(server.terminate());
}

enum class Stand { LinkToTheDatabase, DanglingLink, Folder, Pipe };

// A lock file that is no regular file at the path itself: run as root, the
// server wrote its id through a link into any file (here the database) or made
// the file a dangling link names. The start ends naming it and touches nothing.
TEST(StartRefusals, ALockFileThatIsNoRegularFileEndsTheStartNamingIt)
{
    const struct {
        Stand stand;
        const char* what;
        QString kind;
    } cases[] = {
        {Stand::LinkToTheDatabase, "a link to the database", u"a symbolic link"_s},
        {Stand::DanglingLink, "a link to nothing", u"a symbolic link"_s},
        {Stand::Folder, "a folder", u"a directory"_s},
        {Stand::Pipe, "a named pipe", u"a named pipe"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_TRUE(server.terminate());
        const QByteArray lock = QFile::encodeName(server.file(LockFile));
        const QString target = server.file(c.stand == Stand::LinkToTheDatabase ? Database : u"made-by-the-lock"_s);
        switch (c.stand) {
        case Stand::LinkToTheDatabase:
        case Stand::DanglingLink:
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), lock.constData()), 0);
            break;
        case Stand::Folder:
            ASSERT_EQ(::mkdir(lock.constData(), 0755), 0);
            break;
        case Stand::Pipe:
            ASSERT_EQ(::mkfifo(lock.constData(), 0644), 0);
            break;
        }
        const qint64 databaseSize = QFile(server.file(Database)).size();

        EXPECT_FALSE(server.start());
        ASSERT_TRUE(server.waitForExit());
        EXPECT_EQ(server.exitCode(), 1);
        const QString output = server.output();
        EXPECT_TRUE(output.contains(u"The lock file "_s + server.file(LockFile) + u" is "_s + c.kind
                                    + u", not a regular file"_s))
            << output.toStdString();
        EXPECT_FALSE(output.contains(SecondStart)) << output.toStdString();
        EXPECT_EQ(QFile(server.file(Database)).size(), databaseSize);
        EXPECT_GT(server.rows(u"SELECT COUNT(*) FROM EventLog"_s).value(0).toInt(), 0); // still a database
        if (c.stand == Stand::DanglingLink)
            EXPECT_FALSE(QFile::exists(target));
    }
}

// Something other than a file where the kept money writes are: a named pipe
// there held the start for good, with no port and no word. The start ends
// naming it, and the next start after it is moved away runs.
TEST(StartRefusals, AKeptWritesPathThatIsNoRegularFileEndsTheStartNamingIt)
{
    const struct {
        Stand stand;
        QString kind;
    } cases[] = {{Stand::Pipe, u"a named pipe"_s}, {Stand::Folder, u"a directory"_s}, {Stand::DanglingLink, u"a symbolic link"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_TRUE(server.terminate());
        const QString journal = server.file(Database + u"-kept"_s);
        const QByteArray name = QFile::encodeName(journal);
        if (c.stand == Stand::Pipe)
            ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
        else if (c.stand == Stand::Folder)
            ASSERT_EQ(::mkdir(name.constData(), 0755), 0);
        else
            ASSERT_EQ(::symlink(QFile::encodeName(server.file(u"elsewhere"_s)).constData(), name.constData()), 0);

        EXPECT_FALSE(server.start());
        ASSERT_TRUE(server.waitForExit());
        EXPECT_EQ(server.exitCode(), 1);
        const QString output = server.output();
        EXPECT_TRUE(output.contains(u"The kept money writes' path "_s + journal + u" holds "_s + c.kind
                                    + u", not a regular file."_s))
            << output.toStdString();
        EXPECT_FALSE(QFile::exists(server.file(u"elsewhere"_s)));

        ASSERT_TRUE(QDir(journal).exists() ? QDir().rmdir(journal) : ::unlink(name.constData()) == 0);
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_TRUE(server.terminate());
    }
}

// A database that is gone while its log or journal (or the journal of kept
// money writes) stays is not replaced by a new, empty one beside them.
TEST(StartRefusals, AMissingDatabaseWhoseWritesRemainEndsTheStartNamingThem)
{
    for (const char* suffix : {"-wal", "-journal", "-kept"}) {
        SCOPED_TRACE(suffix);
        test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_TRUE(server.terminate());
        const QString left = server.file(Database + QLatin1String(suffix));
        // The database moved away by hand; what it left stays under the old name.
        ASSERT_TRUE(QFile::rename(server.file(Database), server.file(u"moved.mdb"_s)));
        ASSERT_TRUE(QFile::copy(server.file(u"moved.mdb"_s), left));

        EXPECT_FALSE(server.start());
        ASSERT_TRUE(server.waitForExit());
        EXPECT_EQ(server.exitCode(), 1);
        const QString output = server.output();
        EXPECT_TRUE(output.contains(u"The database "_s + server.file(Database) + u" is missing, but files of its writes remain: "_s
                                    + left))
            << output.toStdString();
        EXPECT_FALSE(QFile::exists(server.file(Database)));
        EXPECT_EQ(QFile(left).size(), QFile(server.file(u"moved.mdb"_s)).size());
    }
}

bool handOver(const QString& folder, uid_t user, gid_t group)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (::lchown(QFile::encodeName(dir.filePath(name)).constData(), user, group) != 0)
            return false;
    return ::chown(QFile::encodeName(folder).constData(), user, group) == 0;
}

// Keeps the database's log and index files as an open connection has them,
// as a crash leaves them.
bool leaveLogAndIndex(const test::ServerUnderTest& server)
{
    const ConnectionPtr db = Connection::create();
    if (!db->open(server.file(Database)))
        return false;
    for (const QString& suffix : {u"-wal"_s, u"-shm"_s})
        if (!QFile::copy(server.file(Database + suffix), server.file(u"kept"_s + suffix)))
            return false;
    db->close();
    for (const QString& suffix : {u"-wal"_s, u"-shm"_s})
        if (!QFile::rename(server.file(u"kept"_s + suffix), server.file(Database + suffix)))
            return false;
    return true;
}

// A database file the server's user cannot write (its folder can be written),
// or its index file left so: SQLite opens the database for reading only, and
// every shift and logon would fail while the server said it runs. The start
// ends with the reason, as a folder it cannot write does. Root writes any
// file, so as root the server runs as an unprivileged user who owns the folder.
TEST(StartRefusals, ADatabaseFileTheServerCannotWriteEndsTheStartWithTheReason)
{
    const struct {
        const char* what;
        QString file;
        QString reason;
    } cases[] = {
        {"the database", Database, u""_s},
        {"its index file", Database + u"-shm"_s, Database + u"-shm: "_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_TRUE(server.terminate());
        if (c.file != Database)
            ASSERT_TRUE(leaveLogAndIndex(server));
        if (::geteuid() == 0) {
            if (!test::othersReach(server.folder()))
                GTEST_SKIP() << "the temporary folder is out of other users' reach: " << server.folder().toStdString();
            ASSERT_TRUE(handOver(server.folder(), UnprivilegedUser, UnprivilegedGroup));
            server.runAs(UnprivilegedUser, UnprivilegedGroup);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(server.file(c.file)).constData(), 0444), 0);

        EXPECT_FALSE(server.start());
        ASSERT_TRUE(server.waitForExit());
        EXPECT_EQ(server.exitCode(), 1);
        const QString output = server.output();
        const QString reason = c.reason.isEmpty() ? QString() : server.folder() + u'/' + c.reason;
        EXPECT_TRUE(output.contains(u"The database "_s + server.file(Database) + u" cannot be written: "_s + reason
                                    + u"Permission denied"_s))
            << output.toStdString();
        EXPECT_FALSE(output.contains(u"running"_s)) << output.toStdString();
        // Nothing was opened, so nothing was left beside the database with its rights.
        if (c.file == Database)
            EXPECT_FALSE(QFile::exists(server.file(Database + u"-shm"_s)));
        if (::geteuid() == 0)
            handOver(server.folder(), 0, 0);
    }
}

} // namespace
} // namespace ov
