#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>
#include <utility>

namespace ov::test {

// The real OVServer2004 program in a fresh program folder of its own, with a
// workstation port and web host port chosen free at test time, so tests can
// run in parallel.
class ServerUnderTest {
public:
    static constexpr int StartTimeoutMs = 20000;
    static constexpr quint32 LowestPort = 20000;
    static constexpr quint32 HighestPort = 32767;

    // `program` is the built executable; it is copied into the folder, which
    // the program takes as its program folder.
    explicit ServerUnderTest(const QString& program);
    ~ServerUnderTest();

    QString folder() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    std::uint16_t tcpPort() const { return tcpPort_; }
    // The web host's port as the settings file holds it: the free port chosen
    // for this folder, or what the running server wrote back.
    std::uint16_t httpPort() const;
    QString socketPath() const;

    // Writes one value into the program folder's settings file.
    void setSetting(const QString& section, const QString& key, const QString& value);
    QString setting(const QString& section, const QString& key) const;
    // The code a local-socket client presents, as the first start stored it.
    QString accessCode() const;
    // Runs statements on the folder's database (created by a first start).
    bool runSql(const QString& sql) const;
    // The rows of a query, cells joined by "|".
    QStringList rows(const QString& sql) const;

    // The open-file limits the program starts with (as a service manager sets them).
    void setOpenFileLimit(quint64 soft, quint64 hard);
    // The user and group the program runs as (a root test only).
    void runAs(uint userId, uint groupId);
    // A program that starts the server, given the server's path as its one
    // argument, in the folder (a script that ends in exec keeps its process).
    void startThrough(const QString& launcher) { launcher_ = launcher; }
    // The folder the program is started in (by default its program folder).
    void startIn(const QString& folder) { process_.setWorkingDirectory(folder); }

    // Starts the program and waits until it reports that it runs; false when
    // it ended instead (see exitCode and output).
    bool start(const QStringList& environment = {});
    // Sends SIGTERM and waits for the end; false when it did not end in time.
    bool terminate(int timeoutMs = StartTimeoutMs);
    // The same with another signal that ends the server in order (SIGHUP, SIGINT).
    bool endWith(int signalNumber, int timeoutMs = StartTimeoutMs);
    // Sends SIGKILL, as a crash or a power cut ends the process, and waits for the end.
    bool killHard();
    bool waitForExit(int timeoutMs = StartTimeoutMs);
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 processId() const { return process_.processId(); }
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    QString output();

    // Runs a second copy of the program in the same folder to its end.
    struct Finished {
        int exitCode = -1;
        QString output;
    };
    Finished runAgain();

    // A port no other test process holds and nothing listens on; it stays
    // reserved for this process until it ends.
    static std::uint16_t freePort();
    // The same above 32767 (where a signed 16-bit number ends) and outside the
    // system's range of ephemeral ports; 0 when that range leaves no such port.
    static std::uint16_t freeHighPort();

private:
    // The open lock that reserves the port, or one of these.
    static constexpr int Taken = -1;
    static constexpr int NotKept = -2;
    static constexpr quint32 MaxPort = 65535;
    static int reservePort(quint32 port);
    // Tries the ports of [lowest, highest] from the one after `next`.
    static std::uint16_t freePortIn(quint32& next, quint32 lowest, quint32 highest);

    QTemporaryDir dir_;
    QString executable_;
    std::uint16_t tcpPort_ = 0;
    QProcess process_;
    QString output_;
    quint64 softFileLimit_ = 0;
    quint64 hardFileLimit_ = 0;
    std::optional<std::pair<uint, uint>> user_;
    QString launcher_;
};

} // namespace ov::test
