#pragma once

#include "console/printing/PrintSettingsWindow.h"

namespace ov::console {

// The receipt settings window "Receipt Settings": section "ReceiptPrinting"
// and the fonts "FontHeader", "FontFooter" and "FontDetails".
class frmReceipt : public PrintSettingsWindow {
    Q_OBJECT
public:
    frmReceipt();
    static PrintSettingsDefinition definition();
};

} // namespace ov::console
