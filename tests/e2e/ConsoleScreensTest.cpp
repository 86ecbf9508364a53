// The OVManager program under a real X server: what the operator sees at the
// start-up dialog and at the main window, kept as test artifacts.
#include "tests/support/ConsoleUnderTest.h"
#include "tests/support/DarkPixels.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FixturePageServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <unistd.h>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// An employee "emp" whose shift opens by itself when the server starts.
const QString AutomaticShiftOfEmp =
    u"INSERT INTO Employees (empID, Password) VALUES ('emp', 'pw');"
    u"INSERT OR REPLACE INTO Options (oOptionName, oOPtion) VALUES ('AutomaticShift', '1');"
    u"INSERT OR REPLACE INTO Options (oOptionName, oOPtion) VALUES ('AutomaticShiftEmployee', 'emp');"_s;

constexpr int minimumDarkPixels = 50;

QByteArray fixturePage(const QString& name)
{
    QFile file(QStringLiteral(OV_CONSOLE_FIXTURE_PAGES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes shots until one shows the drawn pages (they are drawn a few frames after their load).
QImage drawnShot(ConsoleUnderTest& console, const QString& path)
{
    QImage shot;
    runEventsUntil(
        [&] {
            shot = console.screenshot(path) ? QImage(path) : QImage();
            return darkPixels(shot) > minimumDarkPixels;
        },
        10000);
    return shot;
}

TEST(ConsoleScreens, TheLogonDialogAndTheMainWindow)
{
    ServerUnderTest server{QStringLiteral(OV_SERVER_PROGRAM)};
    ConsoleUnderTest console(server, QStringLiteral(OV_CONSOLE_PROGRAM));
    FixturePageServer pages;
    // The logon page waits for the operator; the test then makes it succeed.
    pages.setBody(u"/ovm/ovLogonEmp.asp"_s, R"(<html><body style="font-family: DejaVu Sans, sans-serif">
<div id="ovInstance"><p>Employee <input value="emp"></p><button id="cmdSuccess">Log on</button></div></body></html>)");
    for (const char* name : {"startpage.asp", "OpenBills.asp"})
        pages.setBody(u"/OVM/"_s + QLatin1String(name), fixturePage(QLatin1String(name)));
    pages.setBody(u"/ovm/OVPrepaidCard.asp"_s, fixturePage(u"OVPrepaidCard.asp"_s));
    ASSERT_TRUE(server.start() && server.terminate());
    ASSERT_TRUE(server.runSql(AutomaticShiftOfEmp));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    ASSERT_TRUE(console.usePages(pages.host(), pages.port()));
    ASSERT_TRUE(console.start());
    ASSERT_TRUE(runEventsUntil([&] { return !pages.requestsFor(u"/ovm/ovLogonEmp.asp"_s).isEmpty(); }, 15000));
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));

    const QImage logon = drawnShot(console, QStringLiteral(OV_TEST_ARTIFACTS "/console-process-logon.png"));
    EXPECT_GT(darkPixels(logon), minimumDarkPixels) << console.output().toStdString();

    console.send("close");
    ASSERT_TRUE(console.waitForExit());

    // Started again with a logon page that succeeds: the main window.
    pages.setBody(u"/ovm/ovLogonEmp.asp"_s, fixturePage(u"ovLogonEmp.asp"_s));
    ConsoleUnderTest again(server, QStringLiteral(OV_CONSOLE_PROGRAM));
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.waitForState([](const QJsonObject& s) {
        return s.value(u"main"_s).toObject().value(u"visible"_s).toBool();
    })) << again.output().toStdString();
    ASSERT_TRUE(again.waitForState([](const QJsonObject& s) {
        return s.value(u"main"_s).toObject().value(u"pagesShown"_s).toBool();
    })) << again.output().toStdString();
    runEventsUntil([] { return false; }, 300); // the first frames of the pages
    const QImage main = drawnShot(again, QStringLiteral(OV_TEST_ARTIFACTS "/console-process-main.png"));
    EXPECT_GT(darkPixels(main), minimumDarkPixels) << again.output().toStdString();
}

QJsonObject mainOf(const QJsonObject& state)
{
    return state.value(u"main"_s).toObject();
}

QRect rectOf(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
}

QStringList storedPlacement(const ServerUnderTest& server)
{
    QStringList values;
    for (const QString& key : {u"MainLeft"_s, u"MainTop"_s, u"MainWidth"_s, u"MainHeight"_s})
        values << server.setting(u"Settings"_s, key);
    return values;
}

QStringList placementOf(const QJsonObject& state)
{
    QStringList values;
    for (const QJsonValue& v : mainOf(state).value(u"placement"_s).toArray())
        values << QString::number(v.toInt());
    return values;
}

// With nothing stored the main window opens wide enough for its toolbar and
// its tree, on the screen; the placement it leaves is stored, and a stored
// placement (the narrow one of earlier starts) is taken as it is.
TEST(ConsoleScreens, AFirstStartShowsTheToolbarAndTheTreeWholeAndAStoredPlacementWins)
{
    ServerUnderTest server{QStringLiteral(OV_SERVER_PROGRAM)};
    ConsoleUnderTest console(server, QStringLiteral(OV_CONSOLE_PROGRAM));
    ASSERT_TRUE(server.start() && server.terminate());
    ASSERT_TRUE(server.runSql(AutomaticShiftOfEmp));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    ASSERT_TRUE(console.start());
    ASSERT_TRUE(console.waitForState([](const QJsonObject& s) { return mainOf(s).value(u"visible"_s).toBool(); }))
        << console.output().toStdString();
    const QJsonObject first = mainOf(console.lastState);
    EXPECT_TRUE(first.value(u"toolbarWhole"_s).toBool());
    EXPECT_TRUE(first.value(u"treeWhole"_s).toBool());
    EXPECT_TRUE(rectOf(first.value(u"screen"_s)).contains(rectOf(first.value(u"frame"_s))))
        << QJsonDocument(first).toJson().toStdString();
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    EXPECT_TRUE(console.screenshot(QStringLiteral(OV_TEST_ARTIFACTS "/console-first-start.png")));
    const QStringList placed = placementOf(console.lastState);
    console.send("menu mnuFileClose");
    ASSERT_TRUE(console.waitForExit()) << console.output().toStdString();
    EXPECT_EQ(storedPlacement(server), placed);

    const QStringList narrow{u"1000"_s, u"1000"_s, u"6500"_s, u"6500"_s};
    for (int i = 0; i < narrow.size(); ++i)
        server.setSetting(u"Settings"_s, QStringList{u"MainLeft"_s, u"MainTop"_s, u"MainWidth"_s, u"MainHeight"_s}[i],
                          narrow[i]);
    ASSERT_TRUE(console.start());
    ASSERT_TRUE(console.waitForState([](const QJsonObject& s) { return mainOf(s).value(u"visible"_s).toBool(); }))
        << console.output().toStdString();
    EXPECT_EQ(placementOf(console.lastState), narrow);
    EXPECT_LT(rectOf(mainOf(console.lastState).value(u"frame"_s)).width(), rectOf(first.value(u"frame"_s)).width());
}

// As root, without the sandbox variable (scripts/test sets it; the console
// must not need it): the console switches the renderer's sandbox off itself,
// says so once, and the logon window shows its page.
TEST(ConsoleScreens, AsRootWithoutTheSandboxVariableTheLogonWindowShowsItsPage)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs only as root";
    ServerUnderTest server{QStringLiteral(OV_SERVER_PROGRAM)};
    ConsoleUnderTest console(server, QStringLiteral(OV_CONSOLE_PROGRAM));
    console.environment().remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
    FixturePageServer pages;
    pages.setBody(u"/ovm/ovLogonEmp.asp"_s, R"(<html><body style="font-family: DejaVu Sans, sans-serif">
<div id="ovInstance"><p>Employee <input value="emp"></p><button id="cmdOK">Log on</button></div></body></html>)");
    ASSERT_TRUE(server.start() && server.terminate());
    ASSERT_TRUE(server.runSql(AutomaticShiftOfEmp));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    ASSERT_TRUE(console.usePages(pages.host(), pages.port()));
    ASSERT_TRUE(console.start());
    ASSERT_TRUE(console.waitForState([](const QJsonObject& s) {
        return !ConsoleUnderTest::windowsOf(s, u"ov::console::PageDialogWindow"_s).isEmpty();
    })) << console.output().toStdString();
    EXPECT_EQ(ConsoleUnderTest::windowsOf(console.lastState, u"ov::console::PageDialogWindow"_s).first().value(u"title"_s),
              u"Login"_s);
    ASSERT_TRUE(runEventsUntil([&] { return !pages.requestsFor(u"/ovm/ovLogonEmp.asp"_s).isEmpty(); }, 15000));
    runEventsUntil([] { return false; }, 1500); // the page's first frames
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    const QImage logon = drawnShot(console, QStringLiteral(OV_TEST_ARTIFACTS "/console-root-logon.png"));
    EXPECT_GT(darkPixels(logon), minimumDarkPixels) << console.output().toStdString();
    EXPECT_EQ(console.output().count(u"sandbox is switched off"_s), 1) << console.output().toStdString();

    console.send("close");
    ASSERT_TRUE(console.waitForExit());
    EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console.exitCode(), 0) << console.output().toStdString();
}

// The start-shift page missing from the server's html folder: the "New Shift"
// dialog names the page and where the server looks for it, instead of the
// browser's own error page; closing it ends the console without a main window.
TEST(ConsoleScreens, AMissingNewShiftPageIsNamedInTheDialog)
{
    ServerUnderTest server{QStringLiteral(OV_SERVER_PROGRAM)};
    ConsoleUnderTest console(server, QStringLiteral(OV_CONSOLE_PROGRAM));
    ASSERT_TRUE(QFile::remove(server.file(u"html/ovm/ovNewShift.asp"_s)));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    ASSERT_TRUE(console.start());
    const QString words =
        u"The server has no page /ovm/ovNewShift.asp. It looks for it as html/ovm/ovNewShift.asp in its program folder."_s;
    ASSERT_TRUE(console.waitForState([&](const QJsonObject& s) {
        const QList<QJsonObject> dialogs = ConsoleUnderTest::windowsOf(s, u"ov::console::PageDialogWindow"_s);
        return !dialogs.isEmpty() && dialogs.first().value(u"notice"_s).toString() == words;
    })) << console.output().toStdString();
    EXPECT_EQ(ConsoleUnderTest::windowsOf(console.lastState, u"ov::console::PageDialogWindow"_s).first().value(u"title"_s),
              u"New Shift"_s);
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    const QImage shot = drawnShot(console, QStringLiteral(OV_TEST_ARTIFACTS "/console-new-shift-missing-page.png"));
    EXPECT_GT(darkPixels(shot), minimumDarkPixels) << console.output().toStdString();

    console.send("close");
    ASSERT_TRUE(console.waitForExit()) << console.output().toStdString();
    EXPECT_EQ(console.exitCode(), 0) << console.output().toStdString();
    EXPECT_FALSE(console.lastState.value(u"main"_s).toObject().value(u"exists"_s).toBool());
}

} // namespace
} // namespace ov::test
