#pragma once

// The console's main window in this process against the real server: the hub
// of a ConsoleSession is the console's hub, and the console's own callback
// object is registered with it, so the list fills from the server's reports.
#include "tests/console/MainWindowTestSupport.h"
#include "tests/e2e/BillingServer.h"

#include "console/statuslist/StatusListView.h"
#include "console/app/csControlObject.h"

#include <algorithm>

namespace ov::test {

// PC2 in group Games beside PC1, the virtual V1, the list's name column shown,
// and the server's own window hidden (it would stand over the console).
inline const QString StationRows = uR"(
    INSERT INTO Workstations (wsName, wsVirtual, wsGroup) VALUES ('PC2', 0, 'Games'), ('V1', -1, 'Games');
    INSERT OR REPLACE INTO WorkstationStatusFields (wsfName, wsfDisplayed, wsfPosition, wsfWidth)
        VALUES ('displayworkstationfield', -1, 1, 1500);
    INSERT OR REPLACE INTO Options (oOptionName, oOPtion) VALUES ('HideOVServerWindow', '-1');
)"_s;

class CommandsOverTheWire : public MainWindowTest {
protected:
    void TearDown() override
    {
        // Leave the server first, then let what it sent before run down, then drop the windows.
        if (s.console)
            s.console->client.disconnectFromServer();
        runFor(200);
        MainWindowTest::TearDown();
        console::consoleContext().serverWorkstations.reset();
        control.reset();
        s.server.terminate();
    }

    // The server with an open shift and the console registered with its hub.
    ::testing::AssertionResult startServerAndConsole()
    {
        if (auto started = s.start(0, BillingServer::Time::TestHooks, StationRows); !started)
            return started;
        if (auto opened = s.openShift(); !opened)
            return opened;
        console::consoleContext().serverWorkstations = s.console->hub;
        console::consoleContext().shiftActive = true;
        control = std::make_shared<console::csControlObject>();
        if (!s.console->hub->call(u"ConnectControl"_s, {Variant(DispatchPtr(control))}).ok())
            return ::testing::AssertionFailure() << "callback object not registered";
        return ::testing::AssertionSuccess();
    }

    // The shown window once the server has reported the stations connected.
    console::frmMain& mainWithRows(const QStringList& names)
    {
        console::frmMain& main = shownMain();
        // The start page's completion hides the list: it must be in before the list is shown.
        EXPECT_TRUE(waitFor([&] { return !main.firstActivationPending() && main.ovBrowser()->hasDocument(); }));
        main.NodeClick(main.treeNode(u"workstationstatus"_s));
        EXPECT_TRUE(waitFor([&] {
            const QStringList rows = main.lvWsStatus()->keysInListOrder();
            return std::all_of(names.begin(), names.end(), [&](const QString& n) { return rows.contains(n); });
        })) << main.lvWsStatus()->keysInListOrder().join(u' ').toStdString();
        return main;
    }

    std::int32_t stateOf(const QString& wsName)
    {
        const DispatchResult ws = s.console->hub->get(u"Item"_s, {Variant(wsName)});
        if (!ws.ok() || !ws.value().isObject())
            return -100;
        return toLong(ws.value().asObject()->get(u"wsState"_s).value()).value_or(-100);
    }

    BillingServer s;
    std::shared_ptr<console::csControlObject> control;
};

} // namespace ov::test
