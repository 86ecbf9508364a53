#pragma once

#include "common/automation/Dispatch.h"

#include <QPointer>
#include <QString>

#include <functional>

class QMenu;

namespace ov::console {

class HubClient;

// A submenu that lists the hub's idle workstations (state 0 or 2, virtual ones
// too, in the hub's order) under its placeholder entry "<none>". Rebuilt on
// demand; a chosen entry hands its workstation name to the owner.
class IdleWorkstationMenu {
public:
    using Chosen = std::function<void(const QString& wsName)>;

    // The placeholder is the submenu's entry named entryName + "0".
    IdleWorkstationMenu(QMenu* submenu, QString entryName, Chosen chosen);

    // Rebuilds the entries from the hub; the submenu's own item is enabled
    // when at least one workstation was listed.
    void fill(const DispatchPtr& hub);
    bool isEnabled() const;
    QMenu* submenu() const { return submenu_; }

private:
    void removeEntries();
    int addIdleEntries(const HubClient& hub);
    void addEntry(const QString& wsName, int number);

    QPointer<QMenu> submenu_;
    QString entryName_;
    Chosen chosen_;
};

} // namespace ov::console
