#pragma once

#include "tests/support/ServerUnderTest.h"

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

namespace ov::test {

// The real OVManager program beside a ServerUnderTest in its program folder,
// with the fixture pages in html/ovm/ and [NetConfig] Server pinned to
// 127.0.0.1. It runs offscreen (or on the display of its caller's xvfb-run)
// with its test hooks: state() asks for its windows, send() presses keys.
class ConsoleUnderTest {
public:
#ifdef OV_SANITIZE
    // The sanitizer build's console starts and draws several times slower.
    static constexpr int WaitMs = 60000;
#else
    static constexpr int WaitMs = 20000;
#endif

    ConsoleUnderTest(ServerUnderTest& server, const QString& program);
    ~ConsoleUnderTest();

    // Points the server's page address at another web host (a fixture page server).
    bool usePages(const QString& host, const QString& port);

    // What the console starts with: the caller's environment with the test
    // hooks on, the renderer's sandbox off and offscreen unless a platform is set.
    // A test may change it before start().
    QProcessEnvironment& environment() { return environment_; }
    // Runs the program as another user (the caller must be root and hand it the folder).
    void runAs(uint userId, uint groupId);
    bool start();
    void send(const QByteArray& command);
    // The console's state as it reports it; nullopt when it gave none in time.
    std::optional<QJsonObject> state(int timeoutMs = WaitMs);
    // Asks for the state until the condition holds; the last state it saw stays in lastState.
    bool waitForState(const std::function<bool(const QJsonObject&)>& condition, int timeoutMs = WaitMs);
    QJsonObject lastState;

    // Runs a script in the page of the window in front (a page dialog or the
    // message box) and gives its result as JSON text ("null" without a page);
    // nullopt when the console gave no answer in time.
    std::optional<QByteArray> runInPage(const QString& script, int timeoutMs = WaitMs);
    // Runs the script until its result is the JSON text wanted.
    bool waitForPage(const QString& script, const QByteArray& wanted, int timeoutMs = WaitMs);

    // Saves the window in front as the screen shows it; false when the console could not.
    bool screenshot(const QString& path, int timeoutMs = WaitMs);

    bool waitForExit(int timeoutMs = WaitMs);
    // Ends the console at once (SIGKILL), without its unload.
    bool killHard();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    // Everything it wrote so far: standard output, then standard error.
    QString output();

    // The visible windows of a state whose class is the given one.
    static QList<QJsonObject> windowsOf(const QJsonObject& state, const QString& className);

private:
    // The rest of the next output line that starts with the word, once it came.
    std::optional<QByteArray> answerLine(const QByteArray& word, int timeoutMs);

    ServerUnderTest& server_;
    QString executable_;
    QProcess process_;
    QProcessEnvironment environment_;
    QByteArray output_;
    QByteArray errors_;
    qsizetype read_ = 0;
};

} // namespace ov::test
