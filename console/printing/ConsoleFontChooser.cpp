#include "console/printing/ConsoleFontChooser.h"

#include <QFontDialog>

#include <cmath>

namespace ov::console {

ChooseFont& consoleFontChooser()
{
    static SystemFontDialog dialog;
    static ChooseFont chooser(dialog);
    return chooser;
}

std::optional<FontDialogChoice> SystemFontDialog::run(QWidget* owner, const FontDialogStart& start)
{
    QFont initial(start.faceName);
    initial.setWeight(static_cast<QFont::Weight>(start.weight));
    initial.setItalic(start.italic != 0);
    initial.setUnderline(start.underline != 0);
    initial.setStrikeOut(start.strikeOut != 0);
    if (start.pointSize > 0)
        initial.setPointSize(start.pointSize);
    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, initial, owner);
    if (!accepted)
        return std::nullopt;
    FontDialogChoice choice;
    choice.faceName = chosen.family();
    choice.weight = chosen.weight();
    choice.italic = chosen.italic();
    choice.underline = chosen.underline();
    choice.strikeOut = chosen.strikeOut();
    choice.charSet = start.charSet;
    choice.pointSizeTenths = static_cast<int>(std::lround(chosen.pointSizeF() * 10));
    choice.color = start.color;
    return choice;
}

} // namespace ov::console
