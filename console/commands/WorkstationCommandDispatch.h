#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;

namespace ov::console {

class StatusListView;

// The Workstation menu's machine commands: each menu item runs its command
// over the status list's selection, asking the operator first where the
// command wants that.
class WorkstationCommandDispatch : public QObject {
public:
    // afterRow runs after the command went to each row (and builds the menus
    // anew); menusCurrent tells whether the menus stand for the rows chosen now.
    WorkstationCommandDispatch(StatusListView& list, std::function<void()> afterRow,
                               std::function<bool()> menusCurrent = {});

    // Every command's menu item, found by its name, runs that command.
    void connectMenu(const std::function<QAction*(const QString&)>& menuItem);
    // Runs the command of that menu item; any other name does nothing.
    void run(const QString& menuItem);

private:
    StatusListView& list_;
    std::function<void()> afterRow_;
    std::function<bool()> menusCurrent_;
};

} // namespace ov::console
