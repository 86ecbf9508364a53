#pragma once

#include "console/printing/ReceiptFont.h"

namespace ov::console {

// A section font as the settings store holds it: seven texts, "Name", "Size",
// "CharSet", "Bold", "Italic", "StrikeOut" and "UnderLine". The colour and the
// cancelled flag are neither stored nor read.
ReceiptFont LoadFont(const QString& section);
void SaveFont(const ReceiptFont& font, const QString& section);

} // namespace ov::console
