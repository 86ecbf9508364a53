#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace ov::console {

class frmMain;

// Which property of an element a caption row sets.
enum class CaptionProperty { Caption, CaptionWithDots, ToolTip, Text };

// One text of the main window's frame. An element with an index is a member of
// a control array (a menu item), a toolbar button by its designed position or
// a status bar panel by its number.
struct CaptionRow {
    const char* element;
    int index;
    CaptionProperty property;
    std::int16_t number;
    const char* text;
};

// The texts the main window's caption routine sets, in the order it sets them.
std::span<const CaptionRow> mainWindowCaptions();

using TextLookup = std::function<QString(std::int16_t, const QString&)>;

// Looks every row up and assigns it; a row whose element is missing is skipped.
void applyCaptions(frmMain& window, const TextLookup& lookup);

} // namespace ov::console
