#pragma once

#include "console/printing/ChooseFont.h"

namespace ov::console {

// The console's one font choice, over the system font dialog, for the whole run.
ChooseFont& consoleFontChooser();

// The system font dialog. It offers no colour: the colour comes back as the
// dialog was opened with it. The character set is handed back unchanged.
class SystemFontDialog : public FontDialog {
public:
    std::optional<FontDialogChoice> run(QWidget* owner, const FontDialogStart& start) override;
};

} // namespace ov::console
