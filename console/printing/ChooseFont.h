#pragma once

#include "console/printing/FontDialog.h"
#include "console/printing/ReceiptFont.h"

namespace ov::console {

// Lets the operator pick the font of one receipt or ticket section. The point
// size and colour that an accepted dialog leaves, and a colour given by a font
// text, carry over to the next call for the whole run.
class ChooseFont {
public:
    explicit ChooseFont(FontDialog& dialog) : dialog_(&dialog) {}

    // Opens the dialog at the font (Courier New 8, not bold, when it has no name).
    ReceiptFont PickFont(QWidget* owner, const ReceiptFont& font);
    // Opens the dialog at the font text "name,charset[,colour],size" and the
    // style text "bold,italic,underline,strikeout"; a cancelled dialog gives the
    // empty font with Cancelled set.
    ReceiptFont ShowFontDialog(QWidget* owner, const QString& fontText, const QString& styleText);

    // The font texts of a record.
    static QString fontText(const ReceiptFont& font);
    static QString styleText(const ReceiptFont& font);

    void setDialog(FontDialog& dialog) { dialog_ = &dialog; }

private:
    // What stays from call to call.
    struct DialogState {
        int pointSizeTenths = 0;
        std::uint32_t color = 0;
    };

    FontDialog* dialog_;
    DialogState state_;
};

} // namespace ov::console
