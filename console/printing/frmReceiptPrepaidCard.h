#pragma once

#include "console/printing/PrintSettingsWindow.h"

namespace ov::console {

// The ticket settings window "Ticket Settings": section "PrepaidCardPrinting"
// and the three "PrepaidCardFont..." sections.
class frmReceiptPrepaidCard : public PrintSettingsWindow {
    Q_OBJECT
public:
    frmReceiptPrepaidCard();
    static PrintSettingsDefinition definition();
};

} // namespace ov::console
