#include "console/mainwindow/IdleWorkstationMenu.h"

#include "common/automation/Conversions.h"
#include "console/commands/WorkstationLookup.h"
#include "console/statuslist/WorkstationObjectReader.h"

#include <QAction>
#include <QMenu>

namespace ov::console {
namespace {

constexpr std::int32_t IdleState = 0;
constexpr std::int32_t LockedState = 2;

bool isIdle(const DispatchPtr& workstation)
{
    const std::optional<std::int32_t> state = WorkstationLookup::state(workstation);
    return state && (*state == IdleState || *state == LockedState);
}

std::optional<QString> nameOf(const DispatchPtr& workstation)
{
    const DispatchResult name = workstation->get(QStringLiteral("wsName"));
    return name.ok() ? std::optional<QString>(textOf(name.value())) : std::nullopt;
}

QAction* placeholderOf(QMenu* submenu, const QString& entryName)
{
    return submenu ? submenu->findChild<QAction*>(entryName + QLatin1Char('0')) : nullptr;
}

} // namespace

IdleWorkstationMenu::IdleWorkstationMenu(QMenu* submenu, QString entryName, Chosen chosen)
    : submenu_(submenu), entryName_(std::move(entryName)), chosen_(std::move(chosen))
{
}

void IdleWorkstationMenu::fill(const DispatchPtr& hub)
{
    if (!submenu_)
        return;
    QAction* placeholder = placeholderOf(submenu_, entryName_);
    if (placeholder)
        placeholder->setVisible(true);
    removeEntries();
    const int added = hub ? addIdleEntries(*hub) : 0;
    if (placeholder) {
        placeholder->setEnabled(false);
        placeholder->setVisible(false);
    }
    submenu_->menuAction()->setEnabled(added > 0);
}

bool IdleWorkstationMenu::isEnabled() const
{
    return submenu_ && submenu_->menuAction()->isEnabled();
}

// Workstations are read one by one: one that fails to answer is left out.
int IdleWorkstationMenu::addIdleEntries(Dispatch& hub)
{
    int added = 0;
    for (const DispatchPtr& workstation : WorkstationObjectReader::workstationsOf(hub)) {
        if (!isIdle(workstation))
            continue;
        if (const std::optional<QString> name = nameOf(workstation))
            addEntry(*name, ++added);
    }
    return added;
}

void IdleWorkstationMenu::removeEntries()
{
    for (QAction* entry : submenu_->actions()) {
        if (entry->objectName() == entryName_ + QLatin1Char('0'))
            continue;
        submenu_->removeAction(entry);
        // Out of the menu's children at once: a lookup by name finds only the new entries.
        entry->setParent(nullptr);
        entry->deleteLater();
    }
}

// The name rides in the entry's data: a caption holding "&" would lose it to the mnemonic.
void IdleWorkstationMenu::addEntry(const QString& wsName, int number)
{
    QAction* entry = submenu_->addAction(QString(wsName).replace(QLatin1Char('&'), QLatin1String("&&")));
    entry->setObjectName(entryName_ + QString::number(number));
    entry->setData(wsName);
    QObject::connect(entry, &QAction::triggered, submenu_, [chosen = chosen_, wsName] {
        if (chosen)
            chosen(wsName);
    });
}

} // namespace ov::console
