/*
 * Checks, in two parameterized suites, which workstation commands the menu offers and where the
 * facts for that decision come from. The first hands hand-made inputs (pane, selected count,
 * state, virtual flag) to evaluate and compares the enabled items with the exact expected set. The
 * second lets read gather the same inputs from a fake hub and a fake list and counts the hub
 * lookups it makes. Taken together they follow the path from list and hub through the inputs to
 * the item states.
 */
#include "console/commands/WorkstationCommandAvailability.h"
#include "tests/console/commands/CommandFakes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ov::test {
namespace {

using console::AvailabilityInputs;
using console::WorkstationCommandAvailability;

// These ten go on together: for one physical workstation in each tested state, and for two
// selected rows whatever the virtual flag. A single virtual row gets none of them.
const std::set<std::string> machine = {"mnuCloseActive",
                                       "mnuWorkstationCleanUp",
                                       "mnuWorkstationDelMyDocs",
                                       "mnuWorkstationDelIECache",
                                       "mnuWorkstationDelIEHistory",
                                       "mnuWorkstationEnableCtrlAltDel",
                                       "mnuWorkstationDisableCtrlAltDel",
                                       "mnuCloseClient",
                                       "mnuWorkstationRestart",
                                       "mnuWorkstationShutdown"};
const std::set<std::string> logons = {"mnuWorkstationLogonVisitor", "mnuWorkstationLogon"};
const std::set<std::string> billCommands = {"mnuWorkstationEditBill", "mnuWorkstationService", "mnuWorkstationPaid",
                                            "mnuWorkstaionCredit"};

// Takes the first set by value, so the shared constants stay unchanged and calls can be nested to
// join three sets.
std::set<std::string> with(std::set<std::string> all, const std::set<std::string>& more)
{
    all.insert(more.begin(), more.end());
    return all;
}

// Starts from menuItems() rather than from the sets above, so an item that no set here spells out
// still counts as expected.
std::set<std::string> everyCommandBut(const std::set<std::string>& left)
{
    std::set<std::string> all;
    for (const QString& item : WorkstationCommandAvailability::menuItems())
        if (!left.contains(item.toStdString()))
            all.insert(item.toStdString());
    return all;
}

struct AvailabilityCase {
    const char* name;
    // Filled by position: {2, 1, 0, -1} is pane 2, one selected row, state 0, virtual flag -1.
    AvailabilityInputs inputs; // pane, n, s, v
    std::set<std::string> enabled;
};

class Availability : public testing::TestWithParam<AvailabilityCase> {};

TEST_P(Availability, EnablesExactlyTheCommandsThatApply)
{
    const AvailabilityCase& c = GetParam();
    const QHash<QString, bool> states = WorkstationCommandAvailability::evaluate(c.inputs);
    // The result must hold a state for disabled commands too; comparing the enabled ones alone
    // would not notice a missing key.
    ASSERT_EQ(states.size(), 23);
    std::set<std::string> enabled;
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        if (it.value())
            enabled.insert(it.key().toStdString());
    // Set equality fails both for a command wrongly on and for one wrongly off.
    EXPECT_EQ(enabled, c.enabled);
}

// Only pane 2 enables anything here; panes 0, 1, 3 and 4 give an empty set even with rows
// selected. For one physical row, states -1, 3 and 13 leave just the machine commands.
// PhysicalBilling drops four items: both logons, Enable and Disable.
INSTANTIATE_TEST_SUITE_P(
    Table, Availability,
    testing::Values(
        AvailabilityCase{"NothingSelected", {2, 0, 1, 0}, {}},
        AvailabilityCase{"PhysicalIdle", {2, 1, 0, 0},
                         with(with(machine, logons), {"mnuWorkstationLogoffAndDisable", "mnuWorkstationDisable"})},
        AvailabilityCase{"PhysicalLocked", {2, 1, 2, 0},
                         with(with(machine, logons), {"mnuWorkstationLogoffAndEnable", "mnuWorkstationEnable"})},
        AvailabilityCase{"PhysicalBilling", {2, 1, 1, 0},
                         everyCommandBut(with(logons, {"mnuWorkstationEnable", "mnuWorkstationDisable"}))},
        AvailabilityCase{"VirtualInUse", {2, 1, 1, -1},
                         with(billCommands, {"mnuWorkstationLogoffAndEnable", "mnuWorkstationLogoffAndDisable",
                                             "mnuWorkstationLogoff"})},
        AvailabilityCase{"VirtualIdle", {2, 1, 0, -1}, with(logons, {"mnuWorkstationDisable"})},
        AvailabilityCase{"VirtualLocked", {2, 1, 2, -1}, with(logons, {"mnuWorkstationEnable"})},
        AvailabilityCase{"PhysicalDisconnectedOrUnknown", {2, 1, -1, 0}, machine},
        AvailabilityCase{"PhysicalWithAnOpenBill", {2, 1, 3, 0}, machine},
        AvailabilityCase{"PhysicalWithoutShift", {2, 1, 13, 0}, machine},
        AvailabilityCase{"TwoVirtualIdle", {2, 2, 0, -1},
                         with(machine, {"mnuWorkstationLogoff", "mnuWorkstationEnable", "mnuWorkstationDisable",
                                        "mnuWorkstationLogoffAndEnable", "mnuWorkstationLogoffAndDisable",
                                        "mnuWorkstationSendMessage"})},
        AvailabilityCase{"StartPage", {0, 1, 1, 0}, {}}, AvailabilityCase{"RecentBills", {1, 1, 1, 0}, {}},
        AvailabilityCase{"Shifts", {3, 2, 0, 0}, {}}, AvailabilityCase{"CustomerAccounts", {4, 1, 0, 0}, {}}),
    [](const testing::TestParamInfo<AvailabilityCase>& info) { return std::string(info.param.name); });

struct ReadingCase {
    const char* name;
    QString current;
    bool hubFails;
    std::int32_t state;
    std::int16_t virtualFlag;
    // Two for any named current row, even when the hub fails or lacks the name, so a failed first
    // lookup does not cut the second; zero without a current row.
    int lookups;
};

class AvailabilityReading : public testing::TestWithParam<ReadingCase> {};

// The state and the flag come live from the hub, each through a lookup of its own.
TEST_P(AvailabilityReading, ReadsTheCurrentRowsWorkstationTwice)
{
    const ReadingCase& c = GetParam();
    auto hub = std::make_shared<FakeHub>();
    // PC1 has state 2 and no virtual flag, V1 has state 1 and flag -1; Gone and PC3 are in the
    // list but not in the hub.
    hub->add(QStringLiteral("PC1"), 2);
    hub->add(QStringLiteral("V1"), 1, -1);
    hub->failing = c.hubFails;
    FakeWorkstationList list;
    list.rows = {{QStringLiteral("PC1"), true, {}}, {QStringLiteral("Gone"), false, {}},
                 {QStringLiteral("V1"), true, {}}, {QStringLiteral("PC3"), true, {}}};
    list.current = c.current;

    const AvailabilityInputs inputs = WorkstationCommandAvailability::read(hub, list, 2);
    EXPECT_EQ(inputs.activeList, 2);
    // PC1, V1 and PC3 are selected. The count comes from the list alone, so PC3 counts although
    // the hub does not hold it, and the current row need not be selected, as Gone shows.
    EXPECT_EQ(inputs.selectedCount, 3);
    EXPECT_EQ(inputs.state, c.state);
    EXPECT_EQ(inputs.virtualFlag, c.virtualFlag);
    EXPECT_EQ(hub->lookups, c.lookups);
}

// State -1 with flag 0 is the fallback whenever nothing can be read; for a physical row the
// evaluation above turns that into the machine commands only.
INSTANTIATE_TEST_SUITE_P(
    Table, AvailabilityReading,
    testing::Values(ReadingCase{"Physical", QStringLiteral("PC1"), false, 2, 0, 2},
                    ReadingCase{"Virtual", QStringLiteral("V1"), false, 1, -1, 2},
                    ReadingCase{"NameTheHubDoesNotHold", QStringLiteral("Gone"), false, -1, 0, 2},
                    ReadingCase{"HubFails", QStringLiteral("PC1"), true, -1, 0, 2},
                    ReadingCase{"NoCurrentRow", QString(), false, -1, 0, 0}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ov::test
