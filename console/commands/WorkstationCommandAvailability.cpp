/*
 * Decides which Workstation menu items apply, using a table of rules keyed by item name. read()
 * gathers the inputs from the hub and the list, and evaluate() puts every rule to that one
 * snapshot through isEnabled(). The rules themselves touch neither hub nor list, so their result
 * is only as fresh as the snapshot. Where a command's pass has a state test,
 * WorkstationCommandRunner checks each row again at run time.
 */
#include "console/commands/WorkstationCommandAvailability.h"

#include "common/settings/wsStatesConstants.h"
#include "console/hub/HubClient.h"

#include <array>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

constexpr std::int16_t VirtualStation = -1;

using Rule = bool (*)(const AvailabilityInputs&);

// Only -1 marks a virtual station, so the 0 left by a failed lookup counts as physical.
bool physical(const AvailabilityInputs& in)
{
    return in.virtualFlag != VirtualStation;
}

// Rules that accept several rows do so without looking at the state, which is known for the
// current row only.
bool several(const AvailabilityInputs& in)
{
    return in.selectedCount > 1;
}

bool one(const AvailabilityInputs& in)
{
    return in.selectedCount == 1;
}

// Commands that act on one row need exactly one; those that act on every
// selected row take any selection of two or more and test each row when they run.
bool logon(const AvailabilityInputs& in) { return one(in) && (in.state == ovIdle || in.state == ovLocked); }
// A single row qualifies if either pass of the command has work on it: billing for the logoff,
// locked for the enable. A billing virtual station therefore qualifies, while a locked one must be
// physical.
bool logoffAndEnable(const AvailabilityInputs& in)
{
    return several(in) || (one(in) && (in.state == ovBilling || (in.state == ovLocked && physical(in))));
}
// The counterpart of logoffAndEnable: the second pass disables idle rows, so idle takes the place
// of locked.
bool logoffAndDisable(const AvailabilityInputs& in)
{
    return several(in) || (one(in) && (in.state == ovBilling || (in.state == ovIdle && physical(in))));
}
// For a single row, this rule and the next two ask for the same state as the command's pass:
// billing, locked and idle.
bool logoff(const AvailabilityInputs& in) { return several(in) || (one(in) && in.state == ovBilling); }
bool enable(const AvailabilityInputs& in) { return several(in) || (one(in) && in.state == ovLocked); }
bool disable(const AvailabilityInputs& in) { return several(in) || (one(in) && in.state == ovIdle); }
// The billing and physical conditions bind a single row only; two or more rows pass whatever their
// states.
bool sendMessage(const AvailabilityInputs& in) { return several(in) || (one(in) && in.state == ovBilling && physical(in)); }
// More than one row is refused because these commands work on one bill; virtual stations are
// accepted.
bool billCommand(const AvailabilityInputs& in) { return one(in) && in.state == ovBilling; }
bool openApps(const AvailabilityInputs& in) { return one(in) && in.state == ovBilling && physical(in); }
// The state plays no part, so a single physical station qualifies even when its state did not read
// and stands at -1.
bool machineCommand(const AvailabilityInputs& in) { return several(in) || (one(in) && physical(in)); }

struct CommandRule {
    const char* menuItem;
    Rule rule;
};

// The order here is the order menuItems() returns. The array size is written out and must change
// with the entries: too large a number would leave null names and rules at the end. Names must
// match the menu letter for letter, including "mnuWorkstaionCredit", which MoneyCommands spells
// the same way. mnuCloseClient uses the general machine rule here; its billing test is made when
// the command runs.
constexpr std::array<CommandRule, 23> rules = {{
    {"mnuWorkstationLogonVisitor", logon},
    {"mnuWorkstationLogon", logon},
    {"mnuWorkstationLogoffAndEnable", logoffAndEnable},
    {"mnuWorkstationLogoffAndDisable", logoffAndDisable},
    {"mnuWorkstationLogoff", logoff},
    {"mnuWorkstationEnable", enable},
    {"mnuWorkstationDisable", disable},
    {"mnuWorkstationSendMessage", sendMessage},
    {"mnuWorkstationEditBill", billCommand},
    {"mnuWorkstationService", billCommand},
    {"mnuWorkstationPaid", billCommand},
    {"mnuWorkstaionCredit", billCommand},
    {"mnuWorkstationOpenApps", openApps},
    {"mnuCloseActive", machineCommand},
    {"mnuWorkstationCleanUp", machineCommand},
    {"mnuWorkstationDelMyDocs", machineCommand},
    {"mnuWorkstationDelIECache", machineCommand},
    {"mnuWorkstationDelIEHistory", machineCommand},
    {"mnuWorkstationEnableCtrlAltDel", machineCommand},
    {"mnuWorkstationDisableCtrlAltDel", machineCommand},
    {"mnuCloseClient", machineCommand},
    {"mnuWorkstationRestart", machineCommand},
    {"mnuWorkstationShutdown", machineCommand},
}};

// Null for a name without a rule, which isEnabled() reports as disabled.
const CommandRule* ruleOf(const QString& menuItem)
{
    for (const CommandRule& entry : rules) {
        if (menuItem == QLatin1String(entry.menuItem))
            return &entry;
    }
    return nullptr;
}

} // namespace

const QStringList& WorkstationCommandAvailability::menuItems()
{
    // Built from the rules on the first call and kept, so the list of names cannot drift from the
    // table.
    static const QStringList items = [] {
        QStringList names;
        for (const CommandRule& entry : rules)
            names << QString::fromLatin1(entry.menuItem);
        return names;
    }();
    return items;
}

const QList<WorkstationCommandAvailability::MirrorButton>& WorkstationCommandAvailability::mirrorButtons()
{
    // Each button takes the state of an item that has a rule. The keys are matched as text, so the
    // space in "Logon User" is part of the key.
    static const QList<MirrorButton> buttons = {{u"Logon User"_s, u"mnuWorkstationLogon"_s},
                                                {u"LogonVisitor"_s, u"mnuWorkstationLogonVisitor"_s},
                                                {u"LogoffAndEnable"_s, u"mnuWorkstationLogoffAndEnable"_s},
                                                {u"LogoffAndDisable"_s, u"mnuWorkstationLogoffAndDisable"_s},
                                                {u"SendMessage"_s, u"mnuWorkstationSendMessage"_s}};
    return buttons;
}

const QStringList& WorkstationCommandAvailability::itemsOffAtReset()
{
    // Derived by removal, so a command added to the rules is covered by the reset without a change
    // here; 23 names less two leaves 21.
    static const QStringList items = [] {
        QStringList names = menuItems();
        names.removeAll(u"mnuWorkstationLogoffAndEnable"_s);
        names.removeAll(u"mnuWorkstationLogoffAndDisable"_s);
        return names;
    }();
    return items;
}

const QStringList& WorkstationCommandAvailability::buttonsOffAtReset()
{
    // The two Logoff buttons are listed although itemsOffAtReset() leaves their menu items out;
    // LogonVisitor and SendMessage are not listed.
    static const QStringList buttons = {u"Logon User"_s, u"LogoffAndEnable"_s, u"LogoffAndDisable"_s};
    return buttons;
}

bool WorkstationCommandAvailability::isEnabled(const QString& menuItem, const AvailabilityInputs& inputs)
{
    const CommandRule* entry = ruleOf(menuItem);
    // The null test must come first, as the rule is called through the entry. On any pane but the
    // workstation status pane every command is off, whatever is selected.
    return entry && inputs.activeList == WorkstationStatusPane && entry->rule(inputs);
}

QHash<QString, bool> WorkstationCommandAvailability::evaluate(const AvailabilityInputs& inputs)
{
    QHash<QString, bool> states;
    for (const QString& item : menuItems())
        states.insert(item, isEnabled(item, inputs));
    return states;
}

// Two lookups, as each read stands alone: a failed one leaves its value at the fallback.
AvailabilityInputs WorkstationCommandAvailability::read(const DispatchPtr& hub, const WorkstationList& list,
                                                        std::int32_t activeList)
{
    AvailabilityInputs inputs;
    inputs.activeList = activeList;
    const QString current = list.currentKey();
    // Without a current row the hub is not asked, and the defaults stand: state -1 and flag 0. The
    // selection is counted all the same.
    if (!current.isEmpty()) {
        const HubClient client(hub);
        inputs.state = client.Item(current).wsState().value_or(-1);
        inputs.virtualFlag = client.Item(current).wsVirtual().value_or(0);
    }
    inputs.selectedCount = selectedCount(list);
    return inputs;
}

std::int16_t WorkstationCommandAvailability::selectedCount(const WorkstationList& list)
{
    std::int16_t count = 0;
    for (const QString& key : list.keysInListOrder()) {
        // The count stops at 32767 instead of overflowing. The rules distinguish only none, one
        // and more, so the cap does not change their result.
        if (list.isSelected(key) && count < INT16_MAX)
            ++count;
    }
    return count;
}

} // namespace ov::console
