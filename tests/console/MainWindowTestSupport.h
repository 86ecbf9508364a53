/*
 * Lets tests drive the console's real windows against a page server they control. One server is
 * made for the whole suite and given its page bodies; before each test the recorded requests are
 * dropped and the process-wide console context is pointed at the server's host and port, with
 * shift and logon state cleared. A test then opens the main window through shownMain, follows what
 * the pages ask for with waitForRequest, and finds a requested process end as a code in endedWith.
 */
#pragma once

#include "common/settings/RegistryModule.h"
#include "console/app/ConsoleEnd.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/mainwindow/frmMain.h"
#include "tests/support/FixturePageServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WebTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace ov::test {

inline QByteArray consoleFixturePage(const QString& name)
{
    QFile file(QStringLiteral(OV_CONSOLE_FIXTURE_PAGES "/") + name);
    // A page that cannot be opened gives an empty body and no failure here; the test notices it
    // later, when it waits for that page.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The console's windows in this process, with a fresh program folder, the
// fixture pages on a loopback page server and no server behind the hub: each
// call into the hub fails and is skipped, as the windows allow. Ending the
// process is recorded instead.
class MainWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        useWebApplication();
        pages = new FixturePageServer;
        for (const char* name : {"startpage.asp", "OpenBills.asp"})
            pages->setBody(QStringLiteral("/OVM/") + QLatin1String(name), consoleFixturePage(QLatin1String(name)));
        for (const char* name : {"OVPrepaidCard.asp", "ovLogonEmp.asp", "ovNewShift.asp"})
            pages->setBody(QStringLiteral("/ovm/") + QLatin1String(name), consoleFixturePage(QLatin1String(name)));
        pages->setBody(QStringLiteral("/OVM/OVMessageBox.asp"), consoleFixturePage(QStringLiteral("OVMessageBox.asp")));
    }

    void SetUp() override
    {
        pages->clearRequests();
        console::consoleContext().serverNameIP = pages->host();
        console::consoleContext().serverHttpPort = pages->port();
        console::consoleContext().shiftActive = false;
        console::consoleContext().logonOK = false;
        console::consoleContext().loginEmployee.clear();
        console::consoleContext().loginPassword.clear();
        console::consoleContext().statusFieldSettings = {};
        console::ConsoleEnd::reset();
        console::ConsoleEnd::setEndAction([this](int code) { endedWith = code; });
    }

    void TearDown() override
    {
        // The windows go before the end action is dropped, because that action holds this test
        // object: an end requested while they are destroyed still lands in endedWith.
        console::ConsoleWindows::destroyAll();
        console::ConsoleEnd::setEndAction({});
    }

    console::frmMain& shownMain()
    {
        console::frmMain& main = console::ConsoleWindows::main();
        main.show();
        main.activateWindow();
        return main;
    }

    bool waitForRequest(const QString& path, int count = 1)
    {
        return waitFor([&] { return pages->requestsFor(path).size() >= count; }, 15000);
    }

    static QString stored(const QString& section, const QString& key)
    {
        // The marker default tells a setting that was never written from one stored as empty text.
        return RegistryModule::GetRegSetting(section, key, QStringLiteral("<none>"));
    }

    static inline FixturePageServer* pages = nullptr;
    TempFolder folder;
    std::optional<int> endedWith;
};

} // namespace ov::test
