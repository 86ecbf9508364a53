// The real server on the X display of the test's own Xvfb: its window, found
// by its caption as a second start finds it, follows the hub; without the
// option or without a display there is none; the tray link stops the server.
#include "tests/e2e/BillingServer.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

const QString Caption = u"Orvane Server"_s;

// The ids of the X windows (or only the visible ones) whose name is exactly the caption.
QStringList windowsNamed(const QString& name, bool onlyVisible = false)
{
    QProcess search;
    QStringList arguments{u"search"_s};
    if (onlyVisible)
        arguments << u"--onlyvisible"_s;
    search.start(u"xdotool"_s, arguments << u"--name"_s << u'^' + name + u'$');
    if (!search.waitForFinished(10000))
        return {u"<xdotool did not finish>"_s};
    return QString::fromLocal8Bit(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString hideOption(const QString& value)
{
    return u"INSERT INTO Options (oOptionName, oOPtion) VALUES ('HideOVServerWindow', '%1');"_s.arg(value);
}

class ServerWindowOnADisplay : public ::testing::Test {
protected:
    QString panels()
    {
        const DispatchResult result = billing.hooks->call(u"ServerWindowPanels"_s);
        return result.ok() ? result.value().asString() : u"<failed>"_s;
    }

    bool panelsBecome(const QString& expected)
    {
        return runEventsUntil([&] { return panels() == expected; }, 10000);
    }

    BillingServer billing;
};

TEST_F(ServerWindowOnADisplay, OneWindowFollowsTheHubAndTheTrayLinkStopsTheServer)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs under its own Xvfb";
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks, hideOption(u"0"_s)));
    EXPECT_TRUE(runEventsUntil([] { return windowsNamed(Caption).size() == 1; }, 10000)) << windowsNamed(Caption).join(u',').toStdString();
    EXPECT_TRUE(panelsBecome(u"Connected Computers: 0|No Active Shift"_s)) << panels().toStdString();

    std::unique_ptr<FakeWorkstation> station;
    ASSERT_TRUE(billing.connect(station, ClientName));
    EXPECT_TRUE(panelsBecome(u"Connected Computers: 1|No Active Shift"_s)) << panels().toStdString();
    ASSERT_TRUE(billing.openShift());
    EXPECT_TRUE(panelsBecome(u"Connected Computers: 1|Shift: emp"_s)) << panels().toStdString();

    const QString artifacts = QStringLiteral(OV_TEST_ARTIFACTS);
    ASSERT_TRUE(QDir().mkpath(artifacts));
    const QString image = artifacts + u"/server-window.png"_s;
    QFile::remove(image);
    const DispatchResult saved = billing.hooks->call(u"SaveServerWindowImage"_s, {Variant(image)});
    EXPECT_TRUE(saved.ok() && saved.value().asBool()) << "no picture";
    EXPECT_GT(QFileInfo(image).size(), 0);

    // Hidden by the option reload, the window comes back when the server is started a second time.
    ASSERT_TRUE(billing.server.runSql(u"UPDATE Options SET oOPtion = '1' WHERE oOptionName = 'HideOVServerWindow'"_s));
    ASSERT_TRUE(billing.console->hub->call(u"ReloadOptions"_s).ok());
    EXPECT_TRUE(runEventsUntil([] { return windowsNamed(Caption, true).isEmpty(); }, 10000));
    EXPECT_EQ(billing.server.runAgain().exitCode, 1);
    EXPECT_TRUE(runEventsUntil([] { return windowsNamed(Caption, true).size() == 1; }, 10000));

    const QString stopsLogged = u"SELECT COUNT(*) FROM EventLog WHERE elEvent = 'OV Server service terminated!'"_s;
    const int stopsBefore = billing.one(stopsLogged).toInt();
    const DispatchResult tray = billing.console->client.create(u"OVServer2004.ovSysTray"_s);
    ASSERT_TRUE(tray.ok() && tray.value().asObject()) << tray.error().description.toStdString();
    tray.value().asObject()->call(u"StopServer"_s);
    ASSERT_TRUE(billing.server.waitForExit());
    EXPECT_EQ(billing.server.exitCode(), 0);
    EXPECT_EQ(billing.one(stopsLogged).toInt(), stopsBefore + 1);
}

TEST_F(ServerWindowOnADisplay, TheOptionMinusOneOrNoDisplayStartsWithoutAWindow)
{
    // 1 hides the window only when the options are reloaded: a start shows it.
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks, hideOption(u"1"_s)));
    EXPECT_TRUE(runEventsUntil([] { return windowsNamed(Caption).size() == 1; }, 10000));
    ASSERT_TRUE(billing.server.terminate());

    billing.server.runSql(u"UPDATE Options SET oOPtion = '-1' WHERE oOptionName = 'HideOVServerWindow'"_s);
    ASSERT_TRUE(billing.restart());
    EXPECT_EQ(panels(), QString());
    EXPECT_TRUE(windowsNamed(Caption).isEmpty());
    ASSERT_TRUE(billing.server.terminate());

    billing.server.runSql(u"UPDATE Options SET oOPtion = '0' WHERE oOptionName = 'HideOVServerWindow'"_s);
    ASSERT_TRUE(billing.server.start({u"OVSERVER_TEST_HOOKS=1"_s, u"DISPLAY="_s, u"QT_QPA_PLATFORM="_s,
                                      u"WAYLAND_DISPLAY="_s}))
        << billing.server.output().toStdString();
    EXPECT_TRUE(windowsNamed(Caption).isEmpty());
    EXPECT_TRUE(billing.server.terminate());
    EXPECT_EQ(billing.server.exitCode(), 0);
}

} // namespace
} // namespace ov::test
