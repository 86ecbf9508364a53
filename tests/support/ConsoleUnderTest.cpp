#include "tests/support/ConsoleUnderTest.h"

#include "common/automation/Conversions.h"
#include "common/rpc/ObjectClient.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <grp.h>
#include <unistd.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

void copyFolder(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(source, target);
    }
}

} // namespace

ConsoleUnderTest::ConsoleUnderTest(ServerUnderTest& server, const QString& program) : server_(server)
{
    executable_ = server.file(u"OVManager"_s);
    QFile::copy(program, executable_);
    QFile::setPermissions(executable_, QFile::permissions(program));
    copyFolder(QStringLiteral(OV_CONSOLE_FIXTURE_PAGES), server.file(u"html/ovm"_s));
    server.setSetting(u"NetConfig"_s, u"Server"_s, u"127.0.0.1"_s);
    process_.setWorkingDirectory(server.folder());
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(u"OVMANAGER_TEST_HOOKS"_s, u"1"_s);
    environment_.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    if (!environment_.contains(u"QT_QPA_PLATFORM"_s) || environment_.value(u"QT_QPA_PLATFORM"_s).isEmpty())
        environment_.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Libraries the build wants loaded into the console alone (not into the
    // test, nor into the X server that xvfb-run starts); see CMakeLists.txt.
    if (const QString preload = environment_.value(u"OV_CONSOLE_LD_PRELOAD"_s); !preload.isEmpty())
        environment_.insert(u"LD_PRELOAD"_s, preload);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
}

ConsoleUnderTest::~ConsoleUnderTest()
{
    if (running()) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool ConsoleUnderTest::usePages(const QString& host, const QString& port)
{
    rpc::ObjectClient client;
    if (!client.connectToServer(server_.socketPath(), server_.accessCode()))
        return false;
    const DispatchResult created = client.create(u"OVServer2004.OVConnection"_s);
    if (!created.ok() || !created.value().asObject())
        return false;
    const DispatchResult hub = created.value().asObject()->call(u"Workstations"_s, {Variant(server_.accessCode())});
    if (!hub.ok() || !hub.value().asObject())
        return false;
    return hub.value().asObject()->call(u"SetServerSettigns"_s, {Variant(host), Variant(port), Variant(server_.file(u"html"_s))}).ok();
}

void ConsoleUnderTest::runAs(uint userId, uint groupId)
{
    process_.setChildProcessModifier([userId, groupId] {
        // Groups first: once the user is changed, the process may no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(groupId) != 0 || ::setuid(userId) != 0)
            ::_exit(126);
    });
}

bool ConsoleUnderTest::start()
{
    process_.setProcessEnvironment(environment_);
    process_.start(executable_, {});
    return process_.waitForStarted(WaitMs);
}

bool ConsoleUnderTest::killHard()
{
    process_.kill();
    return process_.waitForFinished(WaitMs);
}

void ConsoleUnderTest::send(const QByteArray& command)
{
    process_.write(command + '\n');
}

QString ConsoleUnderTest::output()
{
    output_ += process_.readAllStandardOutput();
    errors_ += process_.readAllStandardError();
    return QString::fromUtf8(output_) + QString::fromLocal8Bit(errors_);
}

std::optional<QByteArray> ConsoleUnderTest::answerLine(const QByteArray& word, int timeoutMs)
{
    const QByteArray prefix = word + ' ';
    std::optional<QByteArray> found;
    runEventsUntil(
        [&] {
            output_ += process_.readAllStandardOutput();
            qsizetype start = output_.indexOf(prefix, read_);
            while (start > 0 && output_[start - 1] != '\n')
                start = output_.indexOf(prefix, start + 1);
            const qsizetype end = start < 0 ? -1 : output_.indexOf('\n', start);
            if (end < 0)
                return !running();
            read_ = end + 1;
            found = output_.mid(start + prefix.size(), end - start - prefix.size());
            return true;
        },
        timeoutMs);
    return found;
}

std::optional<QJsonObject> ConsoleUnderTest::state(int timeoutMs)
{
    if (!running())
        return std::nullopt;
    send("state");
    const std::optional<QByteArray> line = answerLine("state", timeoutMs);
    if (!line)
        return std::nullopt;
    lastState = QJsonDocument::fromJson(*line).object();
    return lastState;
}

std::optional<QByteArray> ConsoleUnderTest::runInPage(const QString& script, int timeoutMs)
{
    if (!running())
        return std::nullopt;
    QByteArray line = script.toUtf8();
    line.replace('\n', ' ');
    send("page " + line);
    return answerLine("page", timeoutMs);
}

bool ConsoleUnderTest::waitForPage(const QString& script, const QByteArray& wanted, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && running()) {
        if (runInPage(script, timeoutMs) == wanted)
            return true;
        runEventsUntil([] { return false; }, 100);
    }
    return false;
}

bool ConsoleUnderTest::waitForState(const std::function<bool(const QJsonObject&)>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && running()) {
        if (const auto now = state(timeoutMs); now && condition(*now))
            return true;
        runEventsUntil([] { return false; }, 100);
    }
    return false;
}

bool ConsoleUnderTest::screenshot(const QString& path, int timeoutMs)
{
    if (!running())
        return false;
    send("shot " + path.toUtf8());
    const QByteArray answer = "shot " + path.toUtf8() + '\n';
    return runEventsUntil(
        [&] {
            output_ += process_.readAllStandardOutput();
            return output_.indexOf(answer, read_) >= 0 || !running();
        },
        timeoutMs) &&
           output_.indexOf(answer, read_) >= 0;
}

bool ConsoleUnderTest::waitForExit(int timeoutMs)
{
    if (running())
        runEventsUntil([this] { return !running(); }, timeoutMs);
    return !running();
}

QList<QJsonObject> ConsoleUnderTest::windowsOf(const QJsonObject& state, const QString& className)
{
    QList<QJsonObject> found;
    for (const QJsonValue& window : state.value(u"windows"_s).toArray()) {
        if (window.toObject().value(u"class"_s).toString() == className)
            found << window.toObject();
    }
    return found;
}

} // namespace ov::test
