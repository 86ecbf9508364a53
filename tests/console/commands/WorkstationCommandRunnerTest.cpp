/*
 * Runs single workstation commands through the runner against a fake list and a fake hub, and
 * checks what the operator's selection turns into. Each case fills list and hub from its rows,
 * answers the confirmation box through a callback, and runs one command found by its menu item.
 * The hub's journal then shows which workstations were called and in what order, while the final
 * states and a callback counter show the rest. Several cases depend on the state a logoff leaves
 * behind, since a later step of the same command tests it again.
 */
#include "console/commands/WorkstationCommand.h"
#include "console/commands/WorkstationCommandRunner.h"
#include "tests/console/commands/CommandFakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;
using console::WorkstationCommand;
using console::WorkstationCommandRunner;

struct Row {
    QString name;
    std::int32_t state;     // -99: a row whose workstation the hub does not hold
    std::int16_t virtualFlag;
    bool selected;
};

// Marks a row that goes into the list but is never added to the hub.
constexpr std::int32_t NotHeld = -99;

struct CommandCase {
    const char* name;
    QString menuItem;
    std::vector<Row> rows;            // in list order
    // Three outcomes: true confirms, false cancels, and nullopt means the command must run without
    // asking.
    std::optional<bool> answer;       // the operator's answer; nothing when no box may show
    QStringList journal;              // the calls the hub's workstations got, in order
    // The state the fake workstation takes on when logoffUser() is called, which decides whether
    // the following Enable or Disable still applies.
    std::int32_t logoffState = 0;
    // Names listed here must belong to rows the hub holds, since their stations are looked up
    // directly.
    std::vector<std::pair<QString, std::int32_t>> statesAfter = {};
    // How often the runner's second callback fires: once for Disable, twice for the two logoff-and
    // commands, not at all for the others in the table.
    int itemClicks = 0;
    QStringList selectedDuringBox = {}; // the selection as the operator leaves it while the box shows
};

class Commands : public testing::TestWithParam<CommandCase> {};

TEST_P(Commands, ActOnTheSelectedRowsThatPassTheStateTest)
{
    const CommandCase& c = GetParam();
    auto hub = std::make_shared<FakeHub>();
    hub->logoffState = c.logoffState;
    FakeWorkstationList list;
    for (const Row& row : c.rows) {
        list.rows.push_back({row.name, row.selected, {}});
        // The row stays in the list either way, so the runner meets a selected name that the hub
        // cannot resolve.
        if (row.state != NotHeld)
            hub->add(row.name, row.state, row.virtualFlag);
    }
    // Both counters are declared before the runner because its callbacks hold references to them.
    int boxes = 0;
    int itemClicks = 0;
    WorkstationCommandRunner runner(
        list, hub,
        [&] {
            ++boxes;
            // Changing the selection inside the callback imitates an operator who clicks other
            // rows while the box is open.
            if (!c.selectedDuringBox.isEmpty())
                list.select(c.selectedDuringBox);
            // An unexpected box is confirmed rather than cancelled, so the command still runs and
            // the box count below reports the mistake.
            return c.answer.value_or(true);
        },
        [&] { ++itemClicks; });
    const WorkstationCommand* command = WorkstationCommand::find(c.menuItem);
    ASSERT_NE(command, nullptr);

    runner.run(*command);
    EXPECT_EQ(boxes, c.answer ? 1 : 0);
    // Compares the whole journal, so an extra call or a changed order fails as well as a missing
    // one.
    EXPECT_EQ(*hub->journal, c.journal);
    for (const auto& [name, state] : c.statesAfter)
        EXPECT_EQ(hub->stations.at(name)->state, state) << name.toStdString();
    EXPECT_EQ(itemClicks, c.itemClicks);
}

// The numbers are state and virtual flag: 0 is idle, 1 billing, 2 locked, and flag -1 marks the
// virtual V1.
const Row idle1{u"PC1"_s, 0, 0, true};
const Row idle2{u"PC2"_s, 0, 0, true};
const Row billing1{u"PC1"_s, 1, 0, true};
const Row locked1{u"PC1"_s, 2, 0, true};
const Row virtualIdle{u"V1"_s, 0, -1, true};

// Builds the common case of a confirmed machine command. The unselected PC3 sits between the two
// selected rows, so the expected journal has PC1 and PC2 in list order and nothing for PC3.
CommandCase machineCase(const char* name, const QString& menuItem, const QString& call)
{
    return {name, menuItem, {idle1, {u"PC3"_s, 0, 0, false}, idle2}, true,
            {u"PC1."_s + call, u"PC2."_s + call}};
}

// With logoff state 2, LogoffAndEnable takes PC1 from 1 to 2 by logoffUser() and then to 0 by
// Enable(). LogoffAndDisable with the same setting stops at 2 without a Disable() for PC1, because
// that call applies only to an idle station. With logoff state 3 neither follow-up call is made
// and the station keeps 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Commands,
    testing::Values(
        CommandCase{"CancelSendsNothing", u"mnuWorkstationRestart"_s, {idle1, idle2}, false, {}},
        CommandCase{"CancelledCloseWorkstation", u"mnuCloseClient"_s, {idle1, virtualIdle}, false, {}},
        machineCase("CloseActiveApplication", u"mnuCloseActive"_s, u"CloseActiveApp()"_s),
        machineCase("CloseAllApplications", u"mnuWorkstationCleanUp"_s, u"CleanUp()"_s),
        machineCase("DeleteMyDocs", u"mnuWorkstationDelMyDocs"_s, u"DeleteMyDocs()"_s),
        machineCase("DeleteIECache", u"mnuWorkstationDelIECache"_s, u"DeleteIECache()"_s),
        machineCase("DeleteIEHistory", u"mnuWorkstationDelIEHistory"_s, u"DeleteIEHistory()"_s),
        machineCase("Restart", u"mnuWorkstationRestart"_s, u"Restart()"_s),
        machineCase("Shutdown", u"mnuWorkstationShutdown"_s, u"ShutDown()"_s),
        CommandCase{"CloseWorkstationLeavesTheBillingOne", u"mnuCloseClient"_s, {billing1, idle2}, true,
                    {u"PC2.CloseClient()"_s}},
        CommandCase{"EnableCtrlAltDelWithoutABoxVirtualToo", u"mnuWorkstationEnableCtrlAltDel"_s,
                    {idle1, virtualIdle}, std::nullopt, {u"PC1.EnableCtrlAltDel(-1)"_s, u"V1.EnableCtrlAltDel(-1)"_s}},
        CommandCase{"DisableCtrlAltDelWithoutABoxVirtualToo", u"mnuWorkstationDisableCtrlAltDel"_s,
                    {virtualIdle, idle1}, std::nullopt, {u"V1.EnableCtrlAltDel(0)"_s, u"PC1.EnableCtrlAltDel(0)"_s}},
        CommandCase{"ARowTheHubDoesNotHoldIsPassedOver", u"mnuWorkstationShutdown"_s,
                    {{u"Gone"_s, NotHeld, 0, true}, idle2}, true, {u"PC2.ShutDown()"_s}},
        CommandCase{"TheSelectionIsReadAfterTheAnswer", u"mnuWorkstationRestart"_s,
                    {idle1, {u"PC2"_s, 0, 0, false}}, true, {u"PC2.Restart()"_s}, 0, {}, 0, {u"PC2"_s}},
        CommandCase{"DisableOnlyTheIdleOne", u"mnuWorkstationDisable"_s, {billing1, idle2}, std::nullopt,
                    {u"PC2.Disable()"_s}, 0, {{u"PC1"_s, 1}, {u"PC2"_s, 2}}, 1},
        CommandCase{"LogoffAndDisableWithLogoffState0", u"mnuWorkstationLogoffAndDisable"_s, {billing1, idle2},
                    std::nullopt, {u"PC1.logoffUser()"_s, u"PC1.Disable()"_s, u"PC2.Disable()"_s}, 0,
                    {{u"PC1"_s, 2}, {u"PC2"_s, 2}}, 2},
        CommandCase{"LogoffAndDisableWithLogoffState2", u"mnuWorkstationLogoffAndDisable"_s, {billing1, idle2},
                    std::nullopt, {u"PC1.logoffUser()"_s, u"PC2.Disable()"_s}, 2, {{u"PC1"_s, 2}, {u"PC2"_s, 2}}, 2},
        CommandCase{"LogoffAndEnableOverLockedAndIdle", u"mnuWorkstationLogoffAndEnable"_s, {locked1, idle2},
                    std::nullopt, {u"PC1.Enable()"_s}, 0, {{u"PC1"_s, 0}, {u"PC2"_s, 0}}, 2},
        CommandCase{"LogoffAndEnableWithLogoffState2", u"mnuWorkstationLogoffAndEnable"_s, {billing1}, std::nullopt,
                    {u"PC1.logoffUser()"_s, u"PC1.Enable()"_s}, 2, {{u"PC1"_s, 0}}, 2},
        CommandCase{"LogoffAndEnableLeavesAnOpenBillStation", u"mnuWorkstationLogoffAndEnable"_s, {billing1},
                    std::nullopt, {u"PC1.logoffUser()"_s}, 3, {{u"PC1"_s, 3}}, 2},
        CommandCase{"LogoffAndDisableLeavesAnOpenBillStation", u"mnuWorkstationLogoffAndDisable"_s, {billing1},
                    std::nullopt, {u"PC1.logoffUser()"_s}, 3, {{u"PC1"_s, 3}}, 2}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ov::test
