#pragma once

#include "common/automation/Dispatch.h"
#include "console/context/MoneyCommandsInFlight.h"
#include "console/pages/PageAddress.h"
#include "console/statuslist/StatusFieldSettings.h"

#include <QString>

#include <memory>

namespace ov::console {

class csControlObject;
struct ConsoleWindowSet;

// What the console holds for the length of its run: the server it works with,
// the operator's logon and shift, the status list's fields and the windows it
// has made. Start-up fills it; every window reads it.
class ConsoleContext {
public:
    ConsoleContext();
    ~ConsoleContext();
    ConsoleContext(const ConsoleContext&) = delete;
    ConsoleContext& operator=(const ConsoleContext&) = delete;

    DispatchPtr serverConnection;                  // the server's OVConnection
    DispatchPtr serverWorkstations;                // the server's hub
    std::shared_ptr<csControlObject> controlObject; // the callback object registered with the hub
    bool shiftActive = false;
    QString serverNameIP;
    QString serverHttpPort;
    bool logonOK = false;
    // The operator's name and password for the pages' "Authorization" header;
    // the name also keys the saved toolbar. The logon page does the logon
    // against the server and hands the console no credentials, so both stay
    // empty and the header carries the lone colon.
    QString loginEmployee;
    QString loginPassword;
    StatusFieldSettings statusFieldSettings;
    // The money commands sent and not yet answered, named if the server goes.
    MoneyCommandsInFlight moneyInFlight;

    // Where every page of the console lives.
    PageSite pageSite() const;

    // The windows made so far, one of each (ConsoleWindows makes and finds them).
    ConsoleWindowSet& windows();

private:
    std::unique_ptr<ConsoleWindowSet> windows_;
};

// The console's context for this process, made on first use.
ConsoleContext& consoleContext();

} // namespace ov::console
