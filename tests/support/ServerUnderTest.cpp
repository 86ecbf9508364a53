#include "tests/support/ServerUnderTest.h"

#include "common/automation/Conversions.h"
#include "common/settings/SettingsFile.h"
#include "server/datastore/Connection.h"
#include "server/datastore/Recordset.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

namespace ov::test {

namespace {

constexpr const char* ReadyLine = "OV Server: running";

} // namespace

ServerUnderTest::ServerUnderTest(const QString& program)
{
    useQtApplication();
    executable_ = dir_.filePath(QStringLiteral("OVServer2004"));
    QFile::copy(program, executable_);
    QFile::setPermissions(executable_, QFile::permissions(program));
    tcpPort_ = freePort();
    setSetting(QStringLiteral("NetConfig"), QStringLiteral("Port"), QString::number(tcpPort_));
    // The web host's port is chosen here too, below the system's range of
    // ephemeral ports: the server writes back the port it listened on and
    // takes it again on a restart, and a port of the system's choice may by
    // then be the local end of any other test's connection.
    setSetting(QStringLiteral("NetConfig"), QStringLiteral("HTTPPort"), QString::number(freePort()));
    // The address the server gives out for its web host: what its own window
    // and clients then reach stays on loopback.
    setSetting(QStringLiteral("NetConfig"), QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setWorkingDirectory(dir_.path());
}

ServerUnderTest::~ServerUnderTest()
{
    if (running()) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

std::uint16_t ServerUnderTest::httpPort() const
{
    return static_cast<std::uint16_t>(setting(QStringLiteral("NetConfig"), QStringLiteral("HTTPPort")).toUInt());
}

QString ServerUnderTest::socketPath() const
{
    return file(QStringLiteral("OVServer2004.sock"));
}

std::uint16_t ServerUnderTest::freePort()
{
    // Below 32768, where the system's own choice of a local end usually does not go.
    static quint32 next = LowestPort + QRandomGenerator::global()->bounded(HighestPort - LowestPort);
    return freePortIn(next, LowestPort, HighestPort);
}

std::uint16_t ServerUnderTest::freeHighPort()
{
    // The system's ephemeral range, "32768\t60999" by default: the ports above
    // it, or those between 32767 and it, are no connection's local end.
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
    const quint32 ephemeralLow = bounds.value(0).toUInt();
    const quint32 ephemeralHigh = bounds.value(1).toUInt();
    quint32 lowest = ephemeralHigh + 1;
    quint32 highest = MaxPort;
    if (ephemeralHigh == 0 || lowest > highest) {
        lowest = HighestPort + 1;
        highest = ephemeralLow - 1;
    }
    if (ephemeralLow == 0 || lowest > highest || lowest <= HighestPort)
        return 0;
    quint32 next = lowest + QRandomGenerator::global()->bounded(highest - lowest + 1);
    return freePortIn(next, lowest, highest);
}

std::uint16_t ServerUnderTest::freePortIn(quint32& next, quint32 lowest, quint32 highest)
{
    for (quint32 tries = 0; tries <= highest - lowest; ++tries) {
        next = next >= highest ? lowest : next + 1;
        const int reservation = reservePort(next);
        if (reservation == Taken)
            continue;
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, static_cast<quint16>(next)))
            return static_cast<std::uint16_t>(next);
        if (reservation >= 0)
            ::close(reservation);
    }
    return 0;
}

int ServerUnderTest::reservePort(quint32 port)
{
    // A port stays this process's until it ends, while its server stops and
    // starts again: another test running beside it finds it free in between.
    // The lock goes with the process, however it ends.
    const QString folder = QDir::temp().filePath(QStringLiteral("ov-test-ports"));
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder + u'/' + QString::number(port));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return NotKept; // nowhere to keep it: the probe alone decides
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return Taken;
}

void ServerUnderTest::setSetting(const QString& section, const QString& key, const QString& value)
{
    const SettingsFile settings(file(QString::fromLatin1(SettingsFile::FileName)));
    const Expected<void> written = settings.write(section, key, value);
    if (!written)
        ADD_FAILURE() << written.error().description.toStdString();
}

QString ServerUnderTest::setting(const QString& section, const QString& key) const
{
    return SettingsFile(file(QString::fromLatin1(SettingsFile::FileName))).read(section, key).value_or(QString());
}

QString ServerUnderTest::accessCode() const
{
    return setting(QStringLiteral("OVConnection"), QStringLiteral("AccessCode"));
}

bool ServerUnderTest::runSql(const QString& sql) const
{
    const ConnectionPtr db = Connection::create();
    return db->open(file(QStringLiteral("ov2004.mdb"))) && db->executeScript(sql);
}

QStringList ServerUnderTest::rows(const QString& sql) const
{
    QStringList result;
    const ConnectionPtr db = Connection::create();
    if (!db->open(file(QStringLiteral("ov2004.mdb"))))
        return result;
    const RecordsetPtr rs = db->execute(sql);
    for (; rs->isOpen() && !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << textOf(rs->value(i));
        result << cells.join(u'|');
    }
    return result;
}

void ServerUnderTest::setOpenFileLimit(quint64 soft, quint64 hard)
{
    softFileLimit_ = soft;
    hardFileLimit_ = hard;
}

void ServerUnderTest::runAs(uint userId, uint groupId)
{
    user_ = std::make_pair(userId, groupId);
}

bool ServerUnderTest::start(const QStringList& environment)
{
    // A variable given here replaces the test's own (TZ, for one).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf(u'=');
        env.insert(entry.left(equals), equals < 0 ? QString() : entry.mid(equals + 1));
    }
    process_.setProcessEnvironment(env);
    process_.setChildProcessModifier([soft = softFileLimit_, hard = hardFileLimit_, user = user_] {
        if (soft > 0) {
            const rlimit limit{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        // Groups first: once the user is changed, the process may no longer change them.
        if (user && (::setgroups(0, nullptr) != 0 || ::setgid(user->second) != 0 || ::setuid(user->first) != 0))
            ::_exit(126);
    });
    output_.clear();
    if (launcher_.isEmpty())
        process_.start(executable_, {});
    else
        process_.start(launcher_, {executable_});
    if (!process_.waitForStarted(StartTimeoutMs))
        return false;
    runEventsUntil([this] { return output().contains(QLatin1String(ReadyLine)) || !running(); }, StartTimeoutMs);
    return running() && output_.contains(QLatin1String(ReadyLine));
}

QString ServerUnderTest::output()
{
    output_ += QString::fromLocal8Bit(process_.readAll());
    return output_;
}

bool ServerUnderTest::terminate(int timeoutMs)
{
    return endWith(SIGTERM, timeoutMs);
}

bool ServerUnderTest::endWith(int signalNumber, int timeoutMs)
{
    if (!running())
        return false;
    ::kill(static_cast<pid_t>(process_.processId()), signalNumber);
    return waitForExit(timeoutMs);
}

bool ServerUnderTest::killHard()
{
    if (!running())
        return false;
    ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
    return waitForExit();
}

bool ServerUnderTest::waitForExit(int timeoutMs)
{
    const bool ended = runEventsUntil([this] { return !running(); }, timeoutMs);
    output();
    return ended;
}

ServerUnderTest::Finished ServerUnderTest::runAgain()
{
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(dir_.path());
    second.start(executable_, {});
    Finished finished;
    if (!second.waitForFinished(StartTimeoutMs)) {
        second.kill();
        second.waitForFinished();
        return finished;
    }
    finished.exitCode = second.exitCode();
    finished.output = QString::fromLocal8Bit(second.readAll());
    return finished;
}

} // namespace ov::test
