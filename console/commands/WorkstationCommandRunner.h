#pragma once

#include "common/automation/Dispatch.h"
#include "console/commands/WorkstationCommand.h"
#include "console/hub/HubClient.h"
#include "console/statuslist/WorkstationList.h"

#include <functional>

namespace ov::console {

// Runs a workstation command over the rows of the status list: the operator's
// confirmation first where the command asks for it, then each pass walks every
// row in list order and calls the member on each selected row's workstation,
// looked up afresh. The selection and the states are read only once the
// operator has answered, since the list may change while the box is shown. A
// row whose workstation the hub does not return, whose state does not read,
// or whose call fails is passed over.
class WorkstationCommandRunner {
public:
    using Confirmation = std::function<bool()>;
    using ItemClick = std::function<void()>;

    WorkstationCommandRunner(const WorkstationList& list, DispatchPtr hub, Confirmation confirm, ItemClick itemClick);

    // False when the operator declined.
    bool run(const WorkstationCommand& command);

private:
    void runPass(const RowPass& pass);
    void callOn(const QString& wsName, const RowPass& pass);

    const WorkstationList& list_;
    HubClient hub_;
    Confirmation confirm_;
    ItemClick itemClick_;
};

} // namespace ov::console
