#include "console/mainwindow/IdleWorkstationMenu.h"

#include "common/automation/Conversions.h"
#include "common/settings/wsStatesConstants.h"
#include "console/hub/HubClient.h"
#include "console/statuslist/WorkstationObjectReader.h"

#include <QAction>
#include <QMenu>

namespace ov::console {
namespace {

bool isIdle(const WorkstationClient& workstation)
{
    const std::optional<std::int32_t> state = workstation.wsState();
    return state && (*state == ovIdle || *state == ovLocked);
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
    const int added = hub ? addIdleEntries(HubClient(hub)) : 0;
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
int IdleWorkstationMenu::addIdleEntries(const HubClient& hub)
{
    int added = 0;
    for (const WorkstationClient& workstation : hub.workstations()) {
        if (!isIdle(workstation))
            continue;
        if (const std::optional<QString> name = workstation.wsName())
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
