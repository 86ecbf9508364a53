// The workstation commands of the console's main window against the running
// server, its clients over TCP and the message box on its fixture page (which
// the operator answers with OK).
#include "tests/console/commands/CommandsOverTheWire.h"
#include "tests/console/commands/ListOperator.h"

using namespace ov;
using namespace ov::console;
using namespace ov::test;
using namespace Qt::StringLiterals;

namespace {

// Pairs a menu item with the message code its client must receive.
struct WireCase {
    const char* menuItem;
    int code;
    QString field; // the first field after the code, where the command has one
};

// Enabling and disabling Ctrl+Alt+Del share code 13 and differ only in the field, so the ten
// commands use nine codes.
const QList<WireCase> wireCases = {
    {"mnuCloseActive", 21, {}},
    {"mnuWorkstationCleanUp", 19, {}},
    {"mnuWorkstationDelMyDocs", 44, {}},
    {"mnuWorkstationDelIECache", 42, {}},
    {"mnuWorkstationDelIEHistory", 43, {}},
    {"mnuWorkstationEnableCtrlAltDel", 13, u"-1"_s},
    {"mnuWorkstationDisableCtrlAltDel", 13, u"0"_s},
    {"mnuCloseClient", 22, {}},
    {"mnuWorkstationRestart", 28, {}},
    {"mnuWorkstationShutdown", 7, {}},
};

// Counts messages per code. Code 13 is looked up twice but stored under one key, so it is not
// counted double.
std::map<int, qsizetype> codeCounts(const FakeWorkstation& station)
{
    std::map<int, qsizetype> counts;
    for (const WireCase& c : wireCases)
        counts[c.code] = station.receivedWithCode(c.code).size();
    return counts;
}

// PC1 and the virtual V1 selected, PC2 not: each command reaches PC1 alone.
TEST_F(CommandsOverTheWire, EachMachineCommandReachesExactlyTheSelectedClients)
{
    ASSERT_TRUE(startServerAndConsole());
    std::unique_ptr<FakeWorkstation> pc1, pc2;
    frmMain& main = shownMain();
    ASSERT_TRUE(s.connect(pc1, u"PC1"_s));
    ASSERT_TRUE(s.connect(pc2, u"PC2"_s));
    mainWithRows({u"PC1"_s, u"PC2"_s, u"V1"_s});
    ASSERT_TRUE(clickRow(main.lvWsStatus(), u"PC1"_s));
    // The Control modifier adds V1 to the selection; a plain click would replace PC1.
    ASSERT_TRUE(clickRow(main.lvWsStatus(), u"V1"_s, Qt::LeftButton, Qt::ControlModifier));
    ASSERT_EQ(main.SelectedWorkstationCount(), 2);

    // Taken after connecting and selecting, so that messages already received do not count against
    // the commands.
    const std::map<int, qsizetype> pc1Before = codeCounts(*pc1);
    const std::map<int, qsizetype> pc2Before = codeCounts(*pc2);
    for (const WireCase& c : wireCases) {
        SCOPED_TRACE(c.menuItem);
        // Read anew for each command because code 13 occurs twice: the second time the wait must
        // be for one more message, or the first one would satisfy it.
        const qsizetype before = pc1->receivedWithCode(c.code).size();
        QAction* item = main.menuItem(QLatin1String(c.menuItem));
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        ASSERT_TRUE(pc1->waitForCode(c.code, static_cast<int>(before) + 1)) << pc1->received().join(u'\n').toStdString();
        // The newest message is the one this command caused; field 0 is the code, so the argument
        // is field 1.
        const QStringList fields = fieldsOf(pc1->receivedWithCode(c.code).last());
        if (!c.field.isEmpty()) {
            EXPECT_EQ(fields.value(1), c.field);
        }
    }
    // That PC2 gets nothing cannot be waited for as an event, so a stray message is given time to
    // arrive before the counts are compared.
    runFor(300);
    EXPECT_EQ(codeCounts(*pc2), pc2Before) << pc2->received().join(u'\n').toStdString();
    // Each went out once to PC1; what was meant for the virtual station went nowhere.
    std::map<int, qsizetype> pc1Expected = pc1Before;
    // Adds one per command rather than per code, so code 13 is expected twice more and the other
    // eight once more.
    for (const WireCase& c : wireCases)
        ++pc1Expected[c.code];
    EXPECT_EQ(codeCounts(*pc1), pc1Expected) << pc1->received().join(u'\n').toStdString();
}

// Another console disables the selected station: the menu follows by itself.
TEST_F(CommandsOverTheWire, AStateChangeOnTheServerReEvaluatesTheMenu)
{
    ASSERT_TRUE(startServerAndConsole());
    std::unique_ptr<FakeWorkstation> pc1;
    frmMain& main = shownMain();
    ASSERT_TRUE(s.connect(pc1, u"PC1"_s));
    mainWithRows({u"PC1"_s});
    ASSERT_TRUE(clickRow(main.lvWsStatus(), u"PC1"_s));
    // An idle station offers one of the pair and a disabled one the other, so both must swap for
    // the change to be seen.
    ASSERT_TRUE(main.menuItem(u"mnuWorkstationLogoffAndDisable"_s)->isEnabled());
    ASSERT_FALSE(main.menuItem(u"mnuWorkstationLogoffAndEnable"_s)->isEnabled());

    // A second session on the same server; the first console gets no click or call after this, so
    // only a report from the server can change its menu.
    ConsoleSession other;
    ASSERT_TRUE(other.attach(s.server));
    const DispatchResult pc1Object = other.hub->get(u"Item"_s, {Variant(u"PC1"_s)});
    ASSERT_TRUE(pc1Object.ok() && pc1Object.value().isObject());
    ASSERT_TRUE(pc1Object.value().asObject()->call(u"Disable"_s).ok());
    // Disable() returns in the other session before this console need have heard of it, hence the
    // wait.
    EXPECT_TRUE(waitFor([&] {
        return main.menuItem(u"mnuWorkstationLogoffAndEnable"_s)->isEnabled() &&
               !main.menuItem(u"mnuWorkstationLogoffAndDisable"_s)->isEnabled();
    }));
    // The toolbar buttons must have changed along with the menu items, so no further wait is made
    // for them.
    EXPECT_TRUE(main.toolButton(u"LogoffAndEnable"_s)->isEnabled());
    EXPECT_FALSE(main.toolButton(u"LogoffAndDisable"_s)->isEnabled());
}

// WithParamInterface only adds the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's own. The parameter is the LogoffState option.
class LogoffAndEnable : public CommandsOverTheWire, public testing::WithParamInterface<int> {};

// Whether the logoff leaves the station idle (0) or disabled (2), the second pass ends it idle.
TEST_P(LogoffAndEnable, EndsABillingStationIdle)
{
    ASSERT_TRUE(startServerAndConsole());
    // The option is set and reloaded before the client logs on, so it is in place by the time the
    // command logs the client off.
    ASSERT_TRUE(s.console->hub->call(u"SetOption"_s, {Variant(u"LogoffState"_s), Variant(QString::number(GetParam()))}).ok());
    ASSERT_TRUE(s.console->hub->call(u"ReloadOptions"_s).ok());
    std::unique_ptr<FakeWorkstation> pc1;
    frmMain& main = shownMain();
    ASSERT_TRUE(s.connect(pc1, u"PC1"_s));
    ASSERT_TRUE(s.logOn(*pc1));
    mainWithRows({u"PC1"_s});
    ASSERT_TRUE(clickRow(main.lvWsStatus(), u"PC1"_s));
    // mnuWorkstationPaid is off for an idle physical row and on for a billing one, so its turning
    // on shows that the console has learned of the logon and rebuilt the menu.
    ASSERT_TRUE(waitFor([&] { return main.menuItem(u"mnuWorkstationPaid"_s)->isEnabled(); }));
    // Baseline of code 0 messages, so that the wait below needs a new one.
    const int attributes = static_cast<int>(pc1->receivedWithCode(0).size());

    main.menuItem(u"mnuWorkstationLogoffAndEnable"_s)->trigger();
    // Checked without waiting: both the logoff and the enabling must be done when trigger()
    // returns.
    EXPECT_EQ(stateOf(u"PC1"_s), 0);
    ASSERT_TRUE(pc1->waitForCode(0, attributes + 1));
    // The first new message may still carry a state from partway through, so events run until the
    // latest one reports 0.
    EXPECT_TRUE(runEventsUntil([&] { return fieldsOf(pc1->receivedWithCode(0).last()).value(StateField) == u"0"_s; }))
        << pc1->received().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(LogoffState, LogoffAndEnable, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int>& info) { return info.param == 0 ? "Idle" : "Disabled"; });

} // namespace
