#pragma once

#include "common/automation/Dispatch.h"
#include "console/pages/PageAddress.h"
#include "console/statuslist/StatusFieldSettings.h"

#include <QString>

#include <memory>

namespace ov::console {

class csControlObject;

// The console's process-wide state: set by start-up, read by every window.
inline DispatchPtr gServerConnection;               // the server's OVConnection
inline DispatchPtr gServerWorkstations;             // the server's hub
inline std::shared_ptr<csControlObject> gControlObject; // the callback object registered with the hub
inline bool gShiftActive = false;
inline QString gServerNameIP;
inline QString gServerHttpPort;
inline bool gLogonOK = false;
inline StatusFieldSettings gStatusFieldSettings;

// Where every page of the console lives.
inline PageSite consolePageSite()
{
    return {gServerNameIP, gServerHttpPort};
}

} // namespace ov::console
