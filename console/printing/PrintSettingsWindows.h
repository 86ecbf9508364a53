#pragma once

namespace ov::console {

class frmReceipt;
class frmReceiptPrepaidCard;

// The receipt and ticket settings windows, one of each for the process. A
// window stays loaded, shown or not, until its OK, Cancel or close box.
class PrintSettingsWindows {
public:
    // The loaded window; one not loaded is loaded without being shown.
    static frmReceipt& receipt();
    static frmReceiptPrepaidCard& prepaidCard();
    static bool receiptLoaded();
    static bool prepaidCardLoaded();

    // The View items: the window shown modeless without owner; a loaded one
    // shows with its content as it stands.
    static void showReceipt();
    static void showPrepaidCard();

    // Drops both windows (tests start each case afresh).
    static void destroyAll();
};

} // namespace ov::console
