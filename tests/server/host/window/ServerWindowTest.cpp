// The server window offscreen: what it shows, how it goes out of sight and
// comes back, and which tray link the hub follows.
#include "server/host/process/ProcessHostServices.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/process/ovSysTray.h"
#include "server/host/window/ServerWindow.h"
#include "server/host/window/frmAbout.h"
#include "server/host/window/frmSys.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FixturePageServer.h"
#include "tests/support/HubFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

void ensureApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_server_window";
    static char* argv[] = {name, nullptr};
    // Made once and kept to the end of the process: its end comes after main.
    static auto* application = new QApplication(argc, argv);
    Q_UNUSED(application);
}

// The application exists before any object of the fixture.
struct Application {
    Application() { ensureApplication(); }
};

struct WindowFixture : Application, HubFixture {
    ServerProcess process{clock};
    ProcessHostServices host{process, {}};
    FixturePageServer pages;

    explicit WindowFixture(bool trayAvailable = true)
    {
        process.hub = hub;
        context.host = &host;
        pages.setBody(u"/ovt/started.asp"_s, "<p>Server <b>started</b></p>");
        hub->SetServerSettigns(pages.host(), pages.port(), QString());
        host.setServerWindow(std::make_unique<ServerWindow>(process, trayAvailable));
        host.showServerWindow(true);
    }

    frmSys& window() { return *static_cast<ServerWindow*>(host.serverWindow())->window(); }
    bool outOfSight() { return !window().isVisible() || window().isMinimized(); }
    void putAway() { window().close(); }
};

TEST(ServerWindow, ShowsTheStatusPageAndFollowsConnectsAndShifts)
{
    WindowFixture f;
    EXPECT_EQ(f.window().windowTitle(), u"Orvane Server"_s);
    EXPECT_EQ(f.window().computersPanel(), u"Connected Computers: 0"_s);
    EXPECT_EQ(f.window().shiftPanel(), u"No Active Shift"_s);
    EXPECT_TRUE(runEventsUntil([&] { return f.window().statusPane()->toPlainText() == u"Server started"_s; }))
        << f.window().statusPane()->toPlainText().toStdString();

    f.hello(u"PC1"_s);
    EXPECT_EQ(f.window().computersPanel(), u"Connected Computers: 1"_s);
    f.store.employees.push_back({u"E"_s, u"pw"_s});
    ASSERT_EQ(f.hub->doNewShift(1, u"E"_s, u"pw"_s), 0);
    EXPECT_EQ(f.window().shiftPanel(), u"Shift: E"_s);

    // A status page that cannot be reached shows why.
    f.hub->SetServerSettigns(u"127.0.0.1"_s, u"1"_s, QString());
    f.context.consoles.UpdateSysTray();
    EXPECT_TRUE(runEventsUntil([&] { return f.window().statusPane()->toPlainText().contains(u"refused"_s); }));
}

TEST(ServerWindow, CloseAndMinimiseHideWithATrayAndMinimiseWithout)
{
    for (const bool tray : {true, false}) {
        WindowFixture f(tray);
        for (const auto away : {+[](frmSys& w) { w.close(); }, +[](frmSys& w) { w.showMinimized(); }}) {
            away(f.window());
            runEventsUntil([] { return false; }, 50);
            EXPECT_EQ(f.window().isVisible(), !tray) << "tray " << tray;
            EXPECT_TRUE(f.outOfSight());
            f.window().RestoreForm();
            EXPECT_FALSE(f.outOfSight());
        }
    }
}

TEST(ServerWindow, TrayClicksAndTheLowerCaseRRestore)
{
    WindowFixture f;
    const struct {
        const char* what;
        std::function<void(frmSys&)> act;
        bool restores;
    } cases[] = {
        {"click", [](frmSys& w) { w.onTrayActivated(QSystemTrayIcon::Trigger); }, true},
        {"double click", [](frmSys& w) { w.onTrayActivated(QSystemTrayIcon::DoubleClick); }, true},
        {"middle click", [](frmSys& w) { w.onTrayActivated(QSystemTrayIcon::MiddleClick); }, false},
        {"r", [](frmSys& w) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, u"r"_s);
             QApplication::sendEvent(w.statusPane(), &key);
         }, true},
        {"R", [](frmSys& w) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_R, Qt::ShiftModifier, u"R"_s);
             QApplication::sendEvent(w.statusPane(), &key);
         }, false},
    };
    for (const auto& c : cases) {
        f.putAway();
        ASSERT_TRUE(f.outOfSight());
        c.act(f.window());
        EXPECT_EQ(!f.outOfSight(), c.restores) << c.what;
    }
    ASSERT_TRUE(f.window().trayIcon()->contextMenu());
    const auto items = f.window().trayIcon()->contextMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front()->text(), u"&OV Server Properties"_s);
    f.putAway();
    items.front()->trigger();
    EXPECT_FALSE(f.outOfSight());
}

TEST(ServerWindow, ASecondAttachTakesOverTheStatusChanges)
{
    WindowFixture f;
    auto other = std::make_shared<ovSysTray>(f.hub);
    QSignalSpy otherChanges(other.get(), &ovSysTray::ServerStatusChanged);
    QSignalSpy windowChanges(f.window().sysTray().get(), &ovSysTray::ServerStatusChanged);
    other->Attach();
    f.hello(u"PC1"_s);
    EXPECT_EQ(otherChanges.count(), 1);
    EXPECT_EQ(windowChanges.count(), 0);
    EXPECT_EQ(f.window().computersPanel(), u"Connected Computers: 0"_s);
}

TEST(ServerWindow, AReloadWithANonZeroOptionHidesAndZeroShowsAgain)
{
    WindowFixture f;
    for (const auto& [option, visible] : {std::pair{"1", false}, {"0", true}, {"-1", false}}) {
        f.store.options[u"hideovserverwindow"_s] = QString::fromLatin1(option);
        f.hub->ReloadOptions();
        EXPECT_EQ(f.window().isVisible(), visible) << option;
    }
}

TEST(ServerWindow, TheAboutBoxShowsTheVersionAndClosesWithReturnEscapeOrOk)
{
    EXPECT_EQ(frmAbout::versionLine(2004, 1, 5), u"Version 2004 (Build 15)"_s);
    WindowFixture f;
    for (const auto close : {+[](frmAbout& box) { QTest::keyClick(&box, Qt::Key_Return); },
                             +[](frmAbout& box) { QTest::keyClick(&box, Qt::Key_Escape); },
                             +[](frmAbout& box) { box.findChild<QPushButton*>(u"cmdOK"_s)->click(); }}) {
        f.window().findChild<QPushButton*>(u"cmdAbout"_s)->click();
        auto* box = f.window().findChild<frmAbout*>();
        ASSERT_TRUE(box && box->isVisible());
        EXPECT_EQ(box->windowTitle(), u"About Orvane"_s);
        EXPECT_EQ(box->productText(), u"Orvane Server"_s);
        close(*box);
        EXPECT_FALSE(box->isVisible());
    }
}

TEST(ServerWindow, TheStopQuestionAnsweredNoLeavesTheServerAndYesStopsIt)
{
    int stops = 0;
    WindowFixture f;
    ProcessHostServices stopping(f.process, [&] { ++stops; });
    stopping.setServerWindow(std::make_unique<ServerWindow>(f.process, true));
    f.context.host = &stopping;
    stopping.showServerWindow(true);
    frmSys& window = *static_cast<ServerWindow*>(stopping.serverWindow())->window();
    for (const auto& [answer, stopped] : {std::pair{QMessageBox::No, 0}, {QMessageBox::Yes, 1}}) {
        window.findChild<QPushButton*>(u"cmdStopServer"_s)->click();
        // An answered question closes, and goes once the event loop gets back to it.
        QMessageBox* question = nullptr;
        for (QMessageBox* box : window.findChildren<QMessageBox*>(u"stopQuestion"_s))
            if (box->isVisible())
                question = box;
        ASSERT_TRUE(question);
        EXPECT_EQ(question->text(), u"Are you sure you want to close OV Server?"_s);
        question->button(answer)->click();
        runEventsUntil([&] { return stops == stopped; }, 1000);
        EXPECT_EQ(stops, stopped);
    }
    EXPECT_EQ(stopping.serverWindow()->statusPanels(), QStringList());
    f.context.host = &f.host; // `stopping` goes first
}

} // namespace
} // namespace ov::test
