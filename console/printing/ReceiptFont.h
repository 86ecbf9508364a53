#pragma once

#include <QString>

#include <cstdint>

namespace ov::console {

// One print font of a receipt or ticket section. An empty name means that no
// font is set; the empty font has every flag false and every number 0.
struct ReceiptFont {
    QString Name;
    bool Cancelled = false;
    bool Bold = false;
    bool Italic = false;
    std::int16_t Size = 0;   // whole points
    bool Underline = false;
    bool StrikeOut = false;
    std::int32_t Color = 0;  // red in the low byte, then green, then blue
    std::uint8_t CharSet = 0;

    bool operator==(const ReceiptFont&) const = default;
};

} // namespace ov::console
