// The OVManager program against the real server: start-up, the start-up
// dialog's outcomes and the server's callbacks. Pages come from a loopback
// fixture page server that the server's page address is pointed at.
#include "tests/e2e/ConsoleSession.h"
#include "tests/support/ConsoleUnderTest.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/FolderReach.h"
#include "tests/support/FixturePageServer.h"

#include "console/toolbar/ToolbarLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <unistd.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

const QString logonPage = u"/ovm/ovLogonEmp.asp"_s;
const QString newShiftPage = u"/ovm/ovNewShift.asp"_s;
const QString messageBoxPage = u"/OVM/OVMessageBox.asp"_s;
const QString startPage = u"/OVM/startpage.asp"_s;

const QByteArray cancelPage = R"(<html id="ovInstance"><body id="cmdCancel">Cancelled</body></html>)";
const QByteArray waitingPage = R"(<html><body><div id="ovInstance"><button id="cmdOK">Log on</button></div></body></html>)";
// Reports a wrong password, then (once the operator has read the message) the page succeeds.
const QByteArray errorThenSuccessPage = R"(<html id="ovInstance" eMsg="Wrong password" eID="7"><body id="cmdError">
<script>setTimeout(function () { location.href = '/ovm/logon-ok.asp'; }, 1500);</script></body></html>)";

const QString serverProgram = u"OVServer2004"_s;

// The server processes that run one program file. A server that a console
// started is no child of the test: the test looks for it and ends it itself.
class ServersOfProgram {
public:
    explicit ServersOfProgram(const QString& program) : program_(QFileInfo(program).canonicalFilePath()) {}
    ~ServersOfProgram() { end(); }
    ServersOfProgram(const ServersOfProgram&) = delete;
    ServersOfProgram& operator=(const ServersOfProgram&) = delete;

    // Live servers only: an ended one that waits to be reaped shows no
    // program, and a server's page workers run the same program file.
    QList<qint64> running() const
    {
        QList<qint64> found;
        for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && QFileInfo(u"/proc/"_s + entry + u"/exe"_s).symLinkTarget() == program_
                && !isPageWorker(entry))
                found << pid;
        }
        return found;
    }

    void end()
    {
        for (const qint64 pid : running())
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        if (runEventsUntil([this] { return running().isEmpty(); }, ServerUnderTest::StartTimeoutMs))
            return;
        for (const qint64 pid : running())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        runEventsUntil([this] { return running().isEmpty(); }, ServerUnderTest::StartTimeoutMs);
    }

private:
    static bool isPageWorker(const QString& pid)
    {
        QFile cmdline(u"/proc/"_s + pid + u"/cmdline"_s);
        if (!cmdline.open(QIODevice::ReadOnly))
            return false;
        return cmdline.readAll().split('\0').contains("--page-worker");
    }

    QString program_;
};

bool writeProgram(const QString& path, const QByteArray& script)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

qint64 lockHolder(const ServerUnderTest& server)
{
    QFile lock(server.file(u"OVServer2004.lock"_s));
    return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
}

QByteArray fixturePage(const QString& name)
{
    QFile file(QStringLiteral(OV_CONSOLE_FIXTURE_PAGES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString requestedPaths(const FixturePageServer& pages)
{
    QStringList paths;
    for (const RecordedRequest& request : pages.requests())
        paths << request.path;
    return paths.join(u' ');
}

QJsonObject mainOf(const QJsonObject& state)
{
    return state.value(u"main"_s).toObject();
}

// Where the main window stands, in the stored form: left, top, width, height in twips.
QStringList placementOf(const QJsonObject& state)
{
    QStringList values;
    for (const QJsonValue& v : mainOf(state).value(u"placement"_s).toArray())
        values << QString::number(v.toInt());
    return values;
}

bool mainShown(const QJsonObject& state)
{
    return mainOf(state).value(u"visible"_s).toBool();
}

bool boxShown(const QJsonObject& state, const QString& name)
{
    for (const QJsonObject& box : ConsoleUnderTest::windowsOf(state, u"QMessageBox"_s)) {
        if (box.value(u"name"_s).toString() == name)
            return true;
    }
    return false;
}

bool dialogShown(const QJsonObject& state)
{
    return !ConsoleUnderTest::windowsOf(state, u"ov::console::PageDialogWindow"_s).isEmpty();
}

// The real server (optionally with a shift open), the fixture pages and the console.
class ConsoleProcess : public testing::Test {
protected:
    ServerUnderTest server{QStringLiteral(OV_SERVER_PROGRAM)};
    FixturePageServer pages;
    std::unique_ptr<ConsoleUnderTest> console;

    void SetUp() override
    {
        console = std::make_unique<ConsoleUnderTest>(server, QStringLiteral(OV_CONSOLE_PROGRAM));
        for (const char* name : {"startpage.asp", "OpenBills.asp", "OVPrepaidCard.asp", "OVMessageBox.asp"})
            pages.setBody(u"/OVM/"_s + QString::fromLatin1(name), fixturePage(QString::fromLatin1(name)));
        pages.setBody(u"/ovm/OVPrepaidCard.asp"_s, fixturePage(u"OVPrepaidCard.asp"_s));
        pages.setBody(logonPage, fixturePage(u"ovLogonEmp.asp"_s));
        pages.setBody(newShiftPage, fixturePage(u"ovNewShift.asp"_s));
        pages.setBody(u"/ovm/logon-ok.asp"_s, fixturePage(u"ovLogonEmp.asp"_s));
    }

    // A first start makes the database; the second runs with an employee and,
    // when asked, a shift that the server opens at start.
    ::testing::AssertionResult startServer(bool shiftOpen, bool fixturePageServer = true)
    {
        if (!server.start() || !server.terminate())
            return ::testing::AssertionFailure() << "first start: " << server.output().toStdString();
        QString rows = u"INSERT INTO Employees (empID, Password) VALUES ('emp', 'pw');"_s;
        if (shiftOpen)
            rows += u"INSERT OR REPLACE INTO Options (oOptionName, oOPtion) VALUES ('AutomaticShift', '1');"
                    u"INSERT OR REPLACE INTO Options (oOptionName, oOPtion) VALUES ('AutomaticShiftEmployee', 'emp');"_s;
        if (!server.runSql(rows))
            return ::testing::AssertionFailure() << "rows not stored";
        if (!server.start())
            return ::testing::AssertionFailure() << "start: " << server.output().toStdString();
        if (fixturePageServer && !console->usePages(pages.host(), pages.port()))
            return ::testing::AssertionFailure() << "page address not set";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult startToMainWindow()
    {
        if (auto started = startServer(true); !started)
            return started;
        if (!console->start() || !console->waitForState(mainShown))
            return ::testing::AssertionFailure() << "no main window: " << console->output().toStdString();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult endsAfterServerDownBox()
    {
        if (!console->waitForState([](const QJsonObject& s) { return boxShown(s, u"msg1021"_s); }))
            return ::testing::AssertionFailure() << "no server-down box: " << console->output().toStdString();
        // The box waits for the operator, whatever else the server's end brings.
        runEventsUntil([] { return false; }, 800);
        if (!console->running() || !boxShown(*console->state(), u"msg1021"_s))
            return ::testing::AssertionFailure() << "the box did not wait";
        console->send("key Return");
        if (!console->waitForExit() || console->exitCode() != 0)
            return ::testing::AssertionFailure() << "did not end with 0: " << console->output().toStdString();
        return ::testing::AssertionSuccess();
    }
};

enum class Ending { ServerUnavailable, NoMainWindow, MainWindow };

// The program file of the folder: the built server, none at all, or one that
// never opens the socket (it notes that it was started, then sleeps a while).
enum class Program { Server, Missing, NeverListens };

struct StartUpCase {
    const char* name;
    Program program;
    bool serverRuns;
    bool wrongCode;
    bool shiftOpen;
    QByteArray dialogPage; // empty: the fixture page, which succeeds
    const char* operatorCommand;
    Ending ending;
};

class ConsoleStartUp : public ConsoleProcess, public testing::WithParamInterface<StartUpCase> {};

TEST_P(ConsoleStartUp, EndsAsTheServerAndTheStartUpDialogDecide)
{
    const StartUpCase& c = GetParam();
    const QString dialogPath = c.shiftOpen ? logonPage : newShiftPage;
    if (!c.dialogPage.isEmpty())
        pages.setBody(dialogPath, c.dialogPage);
    if (c.serverRuns)
        ASSERT_TRUE(startServer(c.shiftOpen));
    if (c.program == Program::Missing)
        ASSERT_TRUE(QFile::remove(server.file(serverProgram)));
    if (c.program == Program::NeverListens) {
        ASSERT_TRUE(writeProgram(server.file(serverProgram),
                                 "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\nexec sleep 3\n"));
        server.setSetting(u"OVConnection"_s, u"ServerStartSeconds"_s, u"1"_s);
    }
    if (c.wrongCode)
        server.setSetting(u"OVConnection"_s, u"AccessCode"_s, u"not-the-code"_s);
    ASSERT_TRUE(console->start());

    if (c.ending == Ending::ServerUnavailable) {
        ASSERT_TRUE(console->waitForState([](const QJsonObject& s) { return boxShown(s, u"msg1022"_s); }))
            << console->output().toStdString();
        // The box is the only window: no dialog, no page on an address without host.
        EXPECT_EQ(console->lastState.value(u"windows"_s).toArray().size(), 1);
        EXPECT_TRUE(pages.requests().isEmpty());
        EXPECT_EQ(QFile::exists(server.file(u"started"_s)), c.program == Program::NeverListens);
        console->send("key Return");
        ASSERT_TRUE(console->waitForExit());
        EXPECT_EQ(console->exitCode(), 0);
        return;
    }
    ASSERT_TRUE(console->waitForState(dialogShown)) << console->output().toStdString();
    ASSERT_TRUE(runEventsUntil([&] { return !pages.requestsFor(dialogPath).isEmpty(); }, 10000))
        << requestedPaths(pages).toStdString() << QJsonDocument(console->lastState).toJson().toStdString();
    EXPECT_TRUE(pages.requestsFor(c.shiftOpen ? newShiftPage : logonPage).isEmpty());
    if (c.operatorCommand)
        console->send(c.operatorCommand);

    if (c.ending == Ending::NoMainWindow) {
        ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
        EXPECT_EQ(console->exitCode(), 0);
        EXPECT_FALSE(mainOf(console->lastState).value(u"exists"_s).toBool());
        EXPECT_TRUE(pages.requestsFor(startPage).isEmpty());
        return;
    }
    ASSERT_TRUE(console->waitForState(mainShown)) << console->output().toStdString();
    const QJsonObject main = mainOf(console->lastState);
    EXPECT_EQ(main.value(u"caption"_s).toString(), u"Orvane"_s);
    EXPECT_EQ(main.value(u"tree"_s).toArray().size(), 5);
    EXPECT_TRUE(main.value(u"openBills"_s).toBool());
    EXPECT_TRUE(main.value(u"newCard"_s).toBool());
    EXPECT_EQ(main.value(u"panel1"_s).toString(), c.shiftOpen ? u"Active Shift: EMP"_s : u"No Active Shift"_s);
    EXPECT_FALSE(dialogShown(console->lastState));
    ASSERT_TRUE(runEventsUntil([&] { return !pages.requestsFor(startPage).isEmpty(); }, 10000));
    const QList<RecordedRequest> boxes = pages.requestsFor(messageBoxPage);
    if (c.dialogPage == errorThenSuccessPage) {
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(QUrlQuery(boxes[0].query).queryItemValue(u"msgID"_s), u"7"_s);
        EXPECT_EQ(QUrlQuery(boxes[0].query).queryItemValue(u"Message"_s, QUrl::FullyDecoded), u"Wrong password"_s);
    } else {
        EXPECT_TRUE(boxes.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleStartUp,
    testing::Values(
        StartUpCase{"NoServerProgram", Program::Missing, false, false, false, {}, nullptr, Ending::ServerUnavailable},
        StartUpCase{"ServerDoesNotComeUpInTime", Program::NeverListens, false, false, false, {}, nullptr,
                    Ending::ServerUnavailable},
        StartUpCase{"WrongAccessCode", Program::Server, true, true, false, {}, nullptr, Ending::ServerUnavailable},
        StartUpCase{"ShiftOpenLogonSucceeds", Program::Server, true, false, true, {}, nullptr, Ending::MainWindow},
        StartUpCase{"NoShiftStartShiftSucceeds", Program::Server, true, false, false, {}, nullptr, Ending::MainWindow},
        StartUpCase{"PageCancels", Program::Server, true, false, false, cancelPage, nullptr, Ending::NoMainWindow},
        StartUpCase{"CloseBox", Program::Server, true, false, true, waitingPage, "close", Ending::NoMainWindow},
        StartUpCase{"ErrorThenSuccess", Program::Server, true, false, true, errorThenSuccessPage, nullptr,
                    Ending::MainWindow}),
    [](const testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.name); });

TEST_F(ConsoleProcess, AWorkstationThatConnectsIsAnnouncedInTheStatusBar)
{
    ASSERT_TRUE(startToMainWindow());
    FakeWorkstation station(server.tcpPort());
    ASSERT_TRUE(station.connectToServer());
    station.hello(u"PC07"_s);
    EXPECT_TRUE(console->waitForState([](const QJsonObject& s) {
        return mainOf(s).value(u"panel2"_s).toString() == u"The Workstation: PC07 is connected!"_s;
    })) << console->output().toStdString();
}

TEST_F(ConsoleProcess, AShiftClosedElsewhereEndsTheConsoleSilently)
{
    ASSERT_TRUE(startToMainWindow());
    const QStringList placed = placementOf(console->lastState);
    ASSERT_EQ(placed.size(), 4);
    ConsoleSession other;
    ASSERT_TRUE(other.attach(server));
    ASSERT_TRUE(other.hub->call(u"closeShiftNow"_s).ok());
    ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
    EXPECT_EQ(console->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console->exitCode(), 0);
    EXPECT_FALSE(boxShown(console->lastState, u"msg1021"_s));
    // The unload ran: the window's values are stored.
    EXPECT_EQ(server.setting(u"Settings"_s, u"MainWidth"_s), placed[2]);
}

TEST_F(ConsoleProcess, AServerThatStopsLeavesTheBoxUntilReturnThenTheSettingsAreStored)
{
    ASSERT_TRUE(startToMainWindow());
    const QStringList placed = placementOf(console->lastState);
    ASSERT_EQ(placed.size(), 4);
    ASSERT_TRUE(server.terminate());
    ASSERT_TRUE(endsAfterServerDownBox());
    for (const auto& [key, value] : {std::pair{u"MainLeft"_s, placed[0]}, {u"MainTop"_s, placed[1]},
                                     {u"MainWidth"_s, placed[2]}, {u"MainHeight"_s, placed[3]},
                                     {u"NewCardVisible"_s, u"True"_s}, {u"OpenBillsVisible"_s, u"True"_s}})
        EXPECT_EQ(server.setting(u"Settings"_s, key), value) << key.toStdString();
    EXPECT_EQ(server.setting(u"wsView"_s, u"LastView"_s), u"3"_s);
}

TEST_F(ConsoleProcess, AServerThatIsKilledCountsAsServerDown)
{
    ASSERT_TRUE(startToMainWindow());
    ASSERT_TRUE(server.killHard());
    EXPECT_TRUE(endsAfterServerDownBox());
}

TEST_F(ConsoleProcess, ACallbackDuringTheLogonDialogLoadsTheMainWindowHidden)
{
    pages.setBody(logonPage, waitingPage);
    ASSERT_TRUE(startServer(true));
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(console->waitForState(dialogShown)) << console->output().toStdString();
    EXPECT_FALSE(mainOf(console->lastState).value(u"exists"_s).toBool());
    FakeWorkstation station(server.tcpPort());
    ASSERT_TRUE(station.connectToServer());
    station.hello(u"PC07"_s);
    ASSERT_TRUE(console->waitForState([](const QJsonObject& s) { return mainOf(s).value(u"exists"_s).toBool(); }));
    EXPECT_FALSE(mainShown(console->lastState));
    EXPECT_TRUE(dialogShown(console->lastState));
    EXPECT_EQ(mainOf(console->lastState).value(u"panel2"_s).toString(), u"The Workstation: PC07 is connected!"_s);
    console->send("close");
    ASSERT_TRUE(console->waitForExit());
    EXPECT_EQ(console->exitCode(), 0);
}

} // namespace
} // namespace ov::test

namespace ov::test {
namespace {

// The console reads the shift back from the hub while it handles the server's
// report: a call into the server from inside a callback must not hang.
TEST_F(ConsoleProcess, AShiftOpenedElsewhereIsReadBackFromTheHubInsideTheCallback)
{
    ASSERT_TRUE(startServer(false));
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(console->waitForState(mainShown)) << console->output().toStdString();
    EXPECT_EQ(mainOf(console->lastState).value(u"panel1"_s).toString(), u"No Active Shift"_s);
    ConsoleSession other;
    ASSERT_TRUE(other.attach(server));
    const DispatchResult opened =
        other.hub->call(u"doNewShift"_s, {Variant(std::int16_t{1}), Variant(u"emp"_s), Variant(u"pw"_s)});
    ASSERT_TRUE(opened.ok() && toLong(opened.value()) == 0);
    EXPECT_TRUE(console->waitForState([](const QJsonObject& s) {
        return mainOf(s).value(u"panel1"_s).toString() == u"Active Shift: EMP"_s && s.value(u"shiftActive"_s).toBool();
    })) << console->output().toStdString();
}

// The toolbar as the operator arranged it: saved on every change in the
// customize dialog, back in place shortly after the next start by itself.
TEST_F(ConsoleProcess, ACustomisedToolbarIsBackAfterARestart)
{
    ASSERT_TRUE(startToMainWindow());
    const QString designed = console::ToolbarLayout::toText(console::ToolbarLayout::designed());
    EXPECT_EQ(mainOf(console->lastState).value(u"toolbar"_s).toString(), designed);
    console->send("menu mnuToolbarCustomize");
    ASSERT_TRUE(console->waitForState([](const QJsonObject& s) {
        return !ConsoleUnderTest::windowsOf(s, u"ov::console::ToolbarCustomizeDialog"_s).isEmpty();
    })) << console->output().toStdString();
    console->send("customize SendMessage toggle");
    console->send("customize Shift up");
    std::vector<console::ToolbarItem> customised = console::ToolbarLayout::designed();
    customised[8].shown = false;                     // "SendMessage"
    std::swap(customised[9], customised[10]);        // "Shift" before the separator in front of it
    const QString expected = console::ToolbarLayout::toText(customised);
    ASSERT_TRUE(console->waitForState([&](const QJsonObject& s) { return mainOf(s).value(u"toolbar"_s).toString() == expected; }))
        << mainOf(console->lastState).value(u"toolbar"_s).toString().toStdString();
    EXPECT_EQ(server.setting(u"ToolBar"_s, u"tb"_s), expected);
    console->send("close");
    ASSERT_TRUE(console->waitForState([](const QJsonObject& s) {
        return ConsoleUnderTest::windowsOf(s, u"ov::console::ToolbarCustomizeDialog"_s).isEmpty();
    }));
    console->send("menu mnuFileClose");
    ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
    EXPECT_EQ(console->exitCode(), 0);

    ASSERT_TRUE(console->start());
    EXPECT_TRUE(console->waitForState([&](const QJsonObject& s) {
        return mainShown(s) && mainOf(s).value(u"toolbar"_s).toString() == expected;
    })) << mainOf(console->lastState).value(u"toolbar"_s).toString().toStdString();
}

// A pane switch is stored at once: a console killed right after keeps it.
TEST_F(ConsoleProcess, APaneSwitchIsStoredBeforeTheConsoleIsKilled)
{
    ASSERT_TRUE(startToMainWindow());
    console->send("menu mnuViewOpenBills");
    console->send("menu mnuViewNewCard");
    ASSERT_TRUE(console->waitForState([](const QJsonObject& s) {
        return !mainOf(s).value(u"openBills"_s).toBool() && !mainOf(s).value(u"newCard"_s).toBool();
    })) << console->output().toStdString();
    ASSERT_TRUE(console->killHard());
    EXPECT_EQ(server.setting(u"Settings"_s, u"OpenBillsVisible"_s), u"False"_s);
    EXPECT_EQ(server.setting(u"Settings"_s, u"NewCardVisible"_s), u"False"_s);
}

} // namespace
} // namespace ov::test

namespace ov::test {
namespace {

// The pages of html/ovm/ from the server's own web host and page engine: the
// logon page succeeds and the main window shows its three pages.
TEST_F(ConsoleProcess, ThePagesOfTheServersOwnWebHostCarryTheConsoleToItsMainWindow)
{
    ASSERT_TRUE(startServer(true, false));
    ASSERT_TRUE(console->start());
    // The pages and the shift's panel come by events of their own, in either
    // order; the wait is for both, its bound only for a console that never
    // gets there (a loaded machine compiles and runs the pages slowly).
    EXPECT_TRUE(console->waitForState(
        [](const QJsonObject& s) {
            return mainOf(s).value(u"pagesShown"_s).toBool()
                && mainOf(s).value(u"panel1"_s).toString() == u"Active Shift: EMP"_s;
        },
        ConsoleUnderTest::WaitMs * 6))
        << console->output().toStdString();
    EXPECT_EQ(console->lastState.value(u"site"_s).toString().section(u':', 0, 0), u"127.0.0.1"_s);
    EXPECT_TRUE(pages.requests().isEmpty());
    EXPECT_EQ(mainOf(console->lastState).value(u"panel1"_s).toString(), u"Active Shift: EMP"_s);
}

TEST_F(ConsoleProcess, AStartShiftPageOfTheServersOwnWebHostThatCancelsEndsTheConsole)
{
    QFile page(server.file(u"html/ovm/ovNewShift.asp"_s));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate) && page.write(cancelPage) == cancelPage.size());
    page.close();
    ASSERT_TRUE(startServer(false, false));
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
    EXPECT_EQ(console->exitCode(), 0);
}

} // namespace
} // namespace ov::test

namespace ov::test {
namespace {

// Close Shift from the console's menu, confirmed on the message box page: the
// server closes the shift on every station and the console ends with success,
// at once, without the steps of closing its window.
TEST_F(ConsoleProcess, CloseShiftConfirmedClosesTheShiftEverywhereAndEndsTheConsole)
{
    ASSERT_TRUE(startToMainWindow());
    FakeWorkstation pc1(server.tcpPort());
    FakeWorkstation pc2(server.tcpPort());
    ASSERT_TRUE(pc1.connectToServer() && pc2.connectToServer());
    pc1.hello(u"PC1"_s);
    pc2.hello(u"PC2"_s);
    ASSERT_TRUE(pc1.waitForCode(35) && pc2.waitForCode(35));
    console->send("menu mnuCloseShift");
    ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
    EXPECT_EQ(console->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console->exitCode(), 0);
    const QList<RecordedRequest> boxes = pages.requestsFor(messageBoxPage);
    ASSERT_EQ(boxes.size(), 1);
    const QUrlQuery query(boxes[0].query);
    EXPECT_EQ(query.queryItemValue(u"Message"_s, QUrl::FullyDecoded), u"Are you sure?"_s);
    EXPECT_EQ(query.queryItemValue(u"msgID"_s), u"1025"_s);
    EXPECT_EQ(query.queryItemValue(u"msgStyle"_s), u"2"_s);

    ConsoleSession other;
    ASSERT_TRUE(other.attach(server));
    for (const QString& name : {u"PC1"_s, u"PC2"_s}) {
        const DispatchResult ws = other.hub->get(u"Item"_s, {Variant(name)});
        ASSERT_TRUE(ws.ok() && ws.value().isObject()) << name.toStdString();
        EXPECT_EQ(toLong(ws.value().asObject()->get(u"wsState"_s).value()), 13) << name.toStdString();
    }
    EXPECT_EQ(server.rows(u"SELECT sOpen FROM Shifts ORDER BY sID DESC LIMIT 1"_s), QStringList{u"False"_s});
    EXPECT_EQ(server.setting(u"Settings"_s, u"MainWidth"_s), QString());
}

} // namespace
} // namespace ov::test

namespace ov::test {
namespace {

// The page readers are offered to other programs of the machine: each is
// created by its ProgID over the console's own socket and runs its members
// there. Without the access code nothing is reached; the socket goes with the console.
TEST_F(ConsoleProcess, EveryPageReaderIsCreatedByItsProgIdOverTheConsolesSocket)
{
    ASSERT_TRUE(startToMainWindow());
    const QString socket = server.file(u"OVManager.sock"_s);
    rpc::ObjectClient refused;
    EXPECT_FALSE(refused.connectToServer(socket, u"not-the-code"_s));

    rpc::ObjectClient client;
    ASSERT_TRUE(client.connectToServer(socket, server.accessCode())) << console->output().toStdString();
    for (const char* name : {"ovWebBrowser", "ovBill", "ovCustomer", "ovPrepaidCard", "ovMessage", "ovServices",
                             "ovOpenApps", "ovRedemptionItem"}) {
        const DispatchResult created = client.create(u"OVManager."_s + QLatin1String(name));
        ASSERT_TRUE(created.ok() && created.value().asObject()) << name << ": " << created.error().description.toStdString();
        const DispatchPtr reader = created.value().asObject();
        ASSERT_TRUE(reader->let(u"SelectedCommand"_s, Variant(u"cmdOK"_s)).ok()) << name;
        ASSERT_TRUE(reader->let(u"ValidCommand"_s, Variant(true)).ok()) << name;
        // A walk that starts at no element resets the results, in the console.
        ASSERT_TRUE(reader->call(u"FindSelected"_s, {Variant(DispatchPtr())}).ok()) << name;
        EXPECT_EQ(reader->get(u"SelectedCommand"_s).value(), Variant(QString())) << name;
        EXPECT_EQ(reader->get(u"ValidCommand"_s).value(), Variant(false)) << name;
    }
    EXPECT_FALSE(client.create(u"OVManager.ovNothing"_s).ok());
    client.disconnectFromServer();

    console->send("menu mnuFileClose");
    ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
    EXPECT_FALSE(QFile::exists(socket));
}

} // namespace
} // namespace ov::test

namespace ov::test {
namespace {

// A page renderer that cannot start (here one replaced by a program that
// fails at once): the console says why in a box instead of waiting blank or
// crashing, and ends with 1 once the operator has read it.
TEST_F(ConsoleProcess, ARendererThatCannotStartIsToldInABoxAndEndsTheConsole)
{
    ASSERT_TRUE(startServer(true));
    console->environment().insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"--renderer-cmd-prefix=/bin/false"_s);
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(console->waitForState([](const QJsonObject& s) { return boxShown(s, u"msgWebViews"_s); }))
        << console->output().toStdString();
    console->send("key Return");
    ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
    EXPECT_EQ(console->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console->exitCode(), 1);
    EXPECT_FALSE(mainOf(console->lastState).value(u"exists"_s).toBool());
}

} // namespace
} // namespace ov::test

namespace ov::test {
namespace {

constexpr uid_t UnprivilegedUser = 65534; // nobody
constexpr gid_t UnprivilegedGroup = 65534;

// Hands the folder and all it holds to a user.
bool giveFolderTo(const QString& folder, uid_t user, gid_t group)
{
    if (::chown(QFile::encodeName(folder).constData(), user, group) != 0)
        return false;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (::lchown(QFile::encodeName(entries.next()).constData(), user, group) != 0)
            return false;
    }
    return true;
}

class ConsoleStartsServer : public ConsoleProcess {
protected:
    const QString heldProgram = serverProgram + u".bin"_s;

    // Puts a script in the server program's place that notes each start in
    // the file "starts", waits while the shell condition holds (20 s at most),
    // then runs the real server.
    ::testing::AssertionResult holdServerWhile(const QByteArray& condition)
    {
        if (!QFile::rename(server.file(serverProgram), server.file(heldProgram)))
            return ::testing::AssertionFailure() << "program not moved";
        const QByteArray script = "#!/bin/sh\n"
                                  "cd \"$(dirname \"$0\")\"\n"
                                  "echo $$ >> starts\n"
                                  "tries=0\n"
                                  "while " + condition + " && [ $tries -lt 200 ]; do\n"
                                  "  sleep 0.1; tries=$((tries + 1))\n"
                                  "done\n"
                                  "exec ./" + heldProgram.toLatin1() + "\n";
        if (!writeProgram(server.file(serverProgram), script))
            return ::testing::AssertionFailure() << "script not written";
        return ::testing::AssertionSuccess();
    }

    // A fresh folder has no shift: the start-shift page of the server's own
    // web host waits for the operator, so the console stays at its dialog.
    void SetUp() override
    {
        ConsoleProcess::SetUp();
        QFile page(server.file(u"html/ovm/ovNewShift.asp"_s));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate) && page.write(waitingPage) == waitingPage.size());
    }

    // The console of a fresh folder, no server running: it starts the folder's
    // server, reaches its start-up dialog, and the server runs on in a session
    // of its own after the console has ended.
    void startsAServerThatOutlivesIt(std::optional<uid_t> user)
    {
        ServersOfProgram servers(server.file(serverProgram));
        ASSERT_TRUE(servers.running().isEmpty());
        ASSERT_TRUE(console->start());
        ASSERT_TRUE(console->waitForState(dialogShown)) << console->output().toStdString();
        const QList<qint64> started = servers.running();
        ASSERT_EQ(started.size(), 1) << console->output().toStdString();
        EXPECT_EQ(lockHolder(server), started[0]);
        EXPECT_NE(::getsid(static_cast<pid_t>(started[0])), ::getsid(0));
        if (user)
            EXPECT_EQ(QFileInfo(u"/proc/"_s + QString::number(started[0])).ownerId(), *user);

        console->send("close");
        ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
        EXPECT_EQ(console->exitCode(), 0);
        EXPECT_FALSE(mainOf(console->lastState).value(u"exists"_s).toBool());
        EXPECT_EQ(servers.running(), started);
        ConsoleSession other;
        ASSERT_TRUE(other.attach(server));
        // What it writes to its standard error after the console has gone
        // (a workstation's open windows, which it reports there) costs it nothing.
        FakeWorkstation station(server.tcpPort());
        ASSERT_TRUE(station.connectToServer());
        station.hello(u"PC07"_s);
        ASSERT_TRUE(runEventsUntil([&] { return other.wsIndex(u"PC07"_s) >= 0; }, 10000));
        const DispatchResult ws = other.hub->get(u"Item"_s, {Variant(u"PC07"_s)});
        ASSERT_TRUE(ws.ok() && ws.value().asObject());
        EXPECT_TRUE(ws.value().asObject()->call(u"DisplayOpenApp"_s).ok());
        EXPECT_EQ(servers.running(), started);
    }
};

TEST_F(ConsoleStartsServer, WithoutARunningServerTheConsoleStartsOneThatOutlivesIt)
{
    startsAServerThatOutlivesIt(std::nullopt);
}

TEST_F(ConsoleStartsServer, AsAnUnprivilegedUserTheConsoleStartsTheServerAsThatUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the console as another user";
    if (!test::othersReach(server.folder()))
        GTEST_SKIP() << "the temporary folder is out of other users' reach: " << server.folder().toStdString();
    for (const QString& own : {u"home"_s, u"run"_s, u"tmp"_s}) {
        ASSERT_TRUE(QDir(server.folder()).mkdir(own));
        QFile::setPermissions(server.file(own), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    console->environment().insert(u"HOME"_s, server.file(u"home"_s));
    console->environment().insert(u"XDG_RUNTIME_DIR"_s, server.file(u"run"_s));
    console->environment().insert(u"TMPDIR"_s, server.file(u"tmp"_s));
    ASSERT_TRUE(giveFolderTo(server.folder(), UnprivilegedUser, UnprivilegedGroup));
    console->runAs(UnprivilegedUser, UnprivilegedGroup);
    startsAServerThatOutlivesIt(UnprivilegedUser);
}

// Two consoles started together each start a server: the program here waits
// until both starts have happened, so neither console finds a socket early.
// The lock file refuses the second server, and both consoles bind to the first.
TEST_F(ConsoleStartsServer, TwoConsolesStartedTogetherLeaveOneServerRunning)
{
    ASSERT_TRUE(holdServerWhile("[ \"$(wc -l < starts)\" -lt 2 ]"));
    ServersOfProgram servers(server.file(heldProgram));
    ConsoleUnderTest second(server, QStringLiteral(OV_CONSOLE_PROGRAM));
    ASSERT_TRUE(console->start() && second.start());
    ASSERT_TRUE(console->waitForState(dialogShown)) << console->output().toStdString();
    ASSERT_TRUE(second.waitForState(dialogShown)) << second.output().toStdString();

    QFile starts(server.file(u"starts"_s));
    ASSERT_TRUE(starts.open(QIODevice::ReadOnly));
    EXPECT_EQ(starts.readAll().count('\n'), 2);
    // The refused one ends once it has found the lock taken.
    EXPECT_TRUE(runEventsUntil([&] { return servers.running().size() == 1; }, ServerUnderTest::StartTimeoutMs));
    const QList<qint64> running = servers.running();
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(lockHolder(server), running[0]);
}

// A started server that ends at its start, on a file that is no database:
// the console gives up at once, long before its wait would run out, and says
// why in the box's detail and on its standard error.
TEST_F(ConsoleStartsServer, AStartedServerThatEndsAtOnceIsToldWithItsReason)
{
    QFile bad(server.file(u"ov2004.mdb"_s));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly) && bad.write(QByteArray(4096, 'x')) == 4096);
    bad.close();
    server.setSetting(u"OVConnection"_s, u"ServerStartSeconds"_s, u"600"_s);
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(console->waitForState([](const QJsonObject& s) { return boxShown(s, u"msg1022"_s); }))
        << console->output().toStdString();
    const QList<QJsonObject> boxes = ConsoleUnderTest::windowsOf(console->lastState, u"QMessageBox"_s);
    ASSERT_EQ(boxes.size(), 1);
    const QString detail = boxes[0].value(u"detail"_s).toString();
    EXPECT_TRUE(detail.contains(u"not a database"_s, Qt::CaseInsensitive)) << detail.toStdString();
    EXPECT_TRUE(detail.contains(u"exit code 1"_s)) << detail.toStdString();
    console->send("key Return");
    ASSERT_TRUE(console->waitForExit());
    EXPECT_EQ(console->exitCode(), 0);
    EXPECT_TRUE(console->output().contains(u"not a database"_s, Qt::CaseInsensitive)) << console->output().toStdString();
}

// A settings file the console cannot read whole: it says which and why in a
// box and on its standard error, starts no server and ends with 1 once the
// operator has read it; the file stays as it was.
TEST_F(ConsoleStartsServer, ASettingsFileThatCannotBeReadIsToldInABoxAndStartsNoServer)
{
    ServersOfProgram servers(server.file(serverProgram));
    const QString path = server.file(u"ov2004.conf"_s);
    const QByteArray bytes = "[NetConfig]\r\nServer=127.0.0.1\r\nNote=Caf\xE9\x81\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }
    const QString told = u"The settings file "_s + QDir(QFileInfo(server.folder()).canonicalFilePath()).filePath(u"ov2004.conf"_s)
                         + u" cannot be read: byte 0x81 at byte offset 40 is neither UTF-8 nor a character of windows-1252"_s;
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(console->waitForState([](const QJsonObject& s) { return boxShown(s, u"msgSettingsFile"_s); }))
        << console->output().toStdString();
    const QList<QJsonObject> boxes = ConsoleUnderTest::windowsOf(console->lastState, u"QMessageBox"_s);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].value(u"text"_s).toString(), told);
    console->send("key Return");
    ASSERT_TRUE(console->waitForExit());
    EXPECT_EQ(console->exitCode(), 1);
    EXPECT_TRUE(console->output().contains(told)) << console->output().toStdString();
    EXPECT_TRUE(servers.running().isEmpty());
    EXPECT_FALSE(QFile::exists(server.file(u"OVServer2004.lock"_s)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// The server here waits for the test before it starts: meanwhile the console
// shows its splash alone and answers on its event loop.
TEST_F(ConsoleStartsServer, TheSplashShowsWhileTheStartedServerComesUp)
{
    ASSERT_TRUE(holdServerWhile("[ ! -e go ]"));
    ServersOfProgram servers(server.file(heldProgram));
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(console->waitForState([this](const QJsonObject& s) { return QFile::exists(server.file(u"starts"_s)); }));
    const QJsonArray windows = console->lastState.value(u"windows"_s).toArray();
    ASSERT_EQ(windows.size(), 1) << QJsonDocument(console->lastState).toJson().toStdString();
    EXPECT_EQ(windows[0].toObject().value(u"name"_s).toString(), u"frmSplash"_s);
    EXPECT_TRUE(servers.running().isEmpty());

    QFile go(server.file(u"go"_s));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(console->waitForState(dialogShown)) << console->output().toStdString();
    EXPECT_EQ(servers.running().size(), 1);
}

} // namespace
} // namespace ov::test
