// The console's workstation list in this process against the running server:
// workstation clients connect, log on, tick and order over TCP, the server's
// callbacks reach the main window over the local socket, and the list shows it.
#include "tests/e2e/BillingServer.h"
#include "tests/support/DarkPixels.h"

#include "common/settings/RegistryModule.h"
#include "console/app/ConsoleEnd.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/app/MainModule.h"
#include "console/statuslist/StatusListView.h"
#include "console/statuslist/StatusReportView.h"
#include "console/app/SystemBeep.h"
#include "console/app/csControlObject.h"
#include "console/mainwindow/frmMain.h"
#include "console/statuslist/StatusColumns.h"
#include "console/statuslist/WorkstationRow.h"
#include "tests/support/WebTestSupport.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::BillingServer;

const QString Order = u"30|3|coffee|Coffee|cup|0|1|1.50"_s;
constexpr int WaitMs = 15000;
// A call to the server that has no answer by then counts as hung.
constexpr int HungCallMs = 5000;

using ov::test::darkPixels;

// Every status column shown, at positions 1 to 14 in the order of the field ids.
QString statusFieldRows()
{
    QString rows;
    int position = 1;
    for (const char* id : console::StatusFieldSettings::ids())
        rows += u"INSERT OR REPLACE INTO WorkstationStatusFields (wsfName, wsfDisplayed, wsfPosition, wsfWidth) "
                u"VALUES ('%1', -1, %2, 1200);"_s.arg(QLatin1String(id)).arg(position++);
    return rows;
}

class StatusListOverTheWire : public testing::Test {
protected:
    static void SetUpTestSuite() { test::useWebApplication(); }

    void SetUp() override
    {
        console::ConsoleEnd::reset();
        console::ConsoleEnd::setEndAction([](int) {});
        console::SystemBeep::setSound([this] { ++beeps; });
    }

    void TearDown() override
    {
        console::ConsoleWindows::destroyAll();
        console::consoleContext().serverWorkstations.reset();
        console::consoleContext().serverConnection.reset();
        console::consoleContext().controlObject.reset();
        console::SystemBeep::setSound({});
        console::ConsoleEnd::setEndAction({});
    }

    // The console binds to the hub of the billing server's own session and registers its callback object.
    ::testing::AssertionResult attachConsole(BillingServer& s)
    {
        console::consoleContext().serverConnection = s.console->connection;
        console::consoleContext().serverWorkstations = s.console->hub;
        console::consoleContext().controlObject = std::make_shared<console::csControlObject>();
        if (!s.console->hub->call(u"ConnectControl"_s, {Variant(DispatchPtr(console::consoleContext().controlObject))}).ok())
            return ::testing::AssertionFailure() << "callback object refused";
        console::consoleContext().shiftActive = true;
        if (!console::MainModule::LoadStatusFieldSettings())
            return ::testing::AssertionFailure() << "no status field settings";
        console::ConsoleWindows::main();
        return ::testing::AssertionSuccess();
    }

    static console::StatusListView& list() { return *console::ConsoleWindows::main().lvWsStatus(); }
    static QString cell(const char* key, const char* fieldId)
    {
        return list().cellText(QLatin1String(key), console::positionOf(console::consoleContext().statusFieldSettings, fieldId)).value_or(u"<none>"_s);
    }
    static bool waitFor(const std::function<bool()>& condition) { return test::waitFor(condition, WaitMs); }

    int beeps = 0;
};

TEST_F(StatusListOverTheWire, ConnectLogOnTickDisconnectAndOrderShowInTheList)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, statusFieldRows()));
    ASSERT_TRUE(s.openShift());
    ASSERT_TRUE(attachConsole(s));
    console::frmMain& main = console::ConsoleWindows::main();
    main.lvWsStatus()->setViewMode(3);

    std::unique_ptr<test::FakeWorkstation> second, third;
    ASSERT_TRUE(s.connect(s.client, test::ClientName));
    ASSERT_TRUE(s.connect(second, u"PC2"_s));
    ASSERT_TRUE(s.connect(third, u"PC3"_s));
    ASSERT_TRUE(waitFor([] {
        const QStringList keys = list().keysInListOrder();
        return keys.contains(u"PC1"_s) && keys.contains(u"PC2"_s) && keys.contains(u"PC3"_s);
    })) << list().keysInListOrder().join(u',').toStdString();
    EXPECT_EQ(main.statusPanel(2)->text().endsWith(u"is connected!"_s), true);

    ASSERT_TRUE(s.logOn(*s.client));
    ASSERT_TRUE(waitFor([] { return cell("PC1", console::StateFieldId) == u"Billing"_s; })) << cell("PC1", console::StateFieldId).toStdString();
    EXPECT_EQ(list().rows().row(u"PC1"_s)->smallIcon, 2);
    EXPECT_EQ(list().rows().row(u"PC1"_s)->largeIcon, 2);
    EXPECT_EQ(cell("PC1", console::CustomerFieldId), u"ann"_s);

    third->close();
    ASSERT_TRUE(waitFor([] { return !list().hasRow(u"PC3"_s); }));
    EXPECT_TRUE(list().hasRow(u"PC2"_s));
    EXPECT_TRUE(main.statusPanel(2)->text().endsWith(u"is disconnected!"_s));

    // A minute of billing rewrites the time and money cells (the logon charged the first minute).
    ASSERT_EQ(cell("PC1", console::ElapsedTimeFieldId), u"00:01"_s);
    const int remaining = cell("PC1", console::RemainingTimeFieldId).toInt();
    list().rows().setCell(u"PC1"_s, console::positionOf(console::consoleContext().statusFieldSettings, console::AmountFieldId), QString());
    second->send(test::Ping);
    s.advanceOneMinute();
    ASSERT_TRUE(waitFor([] { return cell("PC1", console::ElapsedTimeFieldId) == u"00:02"_s; }))
        << cell("PC1", console::ElapsedTimeFieldId).toStdString();
    EXPECT_TRUE(QRegularExpression(u"^\\d+\\.\\d\\d$"_s).match(cell("PC1", console::AmountFieldId)).hasMatch())
        << cell("PC1", console::AmountFieldId).toStdString();
    EXPECT_EQ(cell("PC1", console::RemainingTimeFieldId).toInt(), remaining - 1);
    EXPECT_EQ(list().rows().row(u"PC1"_s)->label, u"PC1"_s);

    const int beepsBefore = beeps;
    s.client->send(Order);
    ASSERT_TRUE(waitFor([&] { return main.tmrOrder().isActive(); }));
    EXPECT_TRUE(main.statusPanel(4)->isVisibleTo(&main));
    EXPECT_GT(beeps, beepsBefore);
}

// A new install: the database's own status columns, no settings page. The
// Details view shows all fourteen, each as wide as its caption; the List view
// labels a billing row with its elapsed time and amount, which follow the
// logon and each minute. The List view is kept as a picture.
TEST_F(StatusListOverTheWire, ANewInstallShowsEveryColumnAndTheListViewLabelsFill)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShift());
    ASSERT_TRUE(attachConsole(s));
    console::frmMain& main = console::ConsoleWindows::main();
    main.resize(1000, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    main.lvWsStatus()->setViewMode(3);
    ASSERT_EQ(list().columnKeys().size(), 14) << list().columnKeys().join(u',').toStdString();
    const QHeaderView* header = list().reportView()->header();
    for (int column = 0; column < 14; ++column) {
        SCOPED_TRACE(list().columnCaption(column).toStdString());
        EXPECT_FALSE(header->isSectionHidden(column));
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }

    main.lvWsStatus()->setViewMode(2);
    ASSERT_TRUE(s.connect(s.client, test::ClientName));
    ASSERT_TRUE(waitFor([] { return list().hasRow(u"PC1"_s); }));
    const auto label = [] { return list().rows().row(u"PC1"_s)->label; };
    ASSERT_TRUE(s.logOn(*s.client));
    ASSERT_TRUE(waitFor([&] { return label().startsWith(u"PC1: ET=00:01;  AM.= "_s); })) << label().toStdString();
    s.advanceOneMinute();
    const QRegularExpression billing(u"^PC1: ET=00:02; AM= \\d+\\.\\d\\d$"_s);
    ASSERT_TRUE(waitFor([&] { return billing.match(label()).hasMatch(); })) << label().toStdString();

    // The list shows where a page would once its node is chosen.
    main.NodeClick(main.treeNode(u"workstationstatus"_s));
    ASSERT_TRUE(waitFor([] { return list().isVisible(); }));
    QTest::qWait(300);
    const QWidget& shown = list();
    const QPoint origin = shown.mapTo(&main, QPoint(0, 0));
    const QImage shot = main.screen()->grabWindow(main.winId(), origin.x(), origin.y(), shown.width(), shown.height()).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(darkPixels(shot), 50) << "the row's picture and label are drawn";
    const QString folder = QStringLiteral(OV_TEST_ARTIFACTS);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(shot.save(folder + u"/status-list-billing-new-database.png"_s, "PNG"));
}

// The console answers UpdateState by asking the hub for the selected
// workstation (Item) on the same connection, from inside the server's call:
// the answer must come, while the server goes on calling the console.
TEST_F(StatusListOverTheWire, UpdateStateAsksTheHubForTheSelectedStationOnTheSameConnection)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, statusFieldRows()));
    ASSERT_TRUE(s.openShift());
    ASSERT_TRUE(attachConsole(s));
    // A call that hung would give up well within the waits below, and close the connection.
    s.console->client.setCallTimeout(HungCallMs);
    console::frmMain& main = console::ConsoleWindows::main();
    const auto enabled = [&main](const char* item) { return main.menuItem(QLatin1String(item))->isEnabled(); };
    ASSERT_TRUE(s.connect(s.client, test::ClientName));
    ASSERT_TRUE(waitFor([] { return list().hasRow(u"PC1"_s); }));
    ASSERT_TRUE(list().selectRow(u"PC1"_s));
    main.UpdateWorkstationMenus();
    ASSERT_TRUE(enabled("mnuWorkstationLogon"));
    ASSERT_FALSE(enabled("mnuWorkstationPaid"));

    // The logon reaches the console as UpdateState; only the hub's answer to
    // Item, asked inside it, tells the menus that PC1 now bills.
    ASSERT_TRUE(s.logOn(*s.client));
    EXPECT_TRUE(waitFor([&] { return enabled("mnuWorkstationPaid"); }));
    EXPECT_FALSE(enabled("mnuWorkstationLogon"));
    EXPECT_EQ(cell("PC1", console::StateFieldId), u"Billing"_s);
    EXPECT_TRUE(s.console->client.isConnected());
}

} // namespace
} // namespace ov
