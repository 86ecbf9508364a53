#pragma once

namespace ov {

// Workstation states shared by both programs (there is no 5 or 6).
enum wsStatesConstants : int {
    ovDisconnected = -1,
    ovIdle = 0,
    ovBilling = 1,
    ovLocked = 2,
    ovBill = 3,
    ovIdlePeriod = 4,
    ovusername = 7,
    ovpassword = 8,
    ovInternetStatus = 9,
    ovCtrlAltDelEnabled = 10,
    ovCtrlAltDelDisabled = 11,
    ovShutDown = 12,
    ovNoShift = 13,
    ovStopped = 14,
    ovInUse = 15,
};

} // namespace ov
