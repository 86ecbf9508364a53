#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace ov {

// An icon file as PNG at one of the four icon sizes a request may ask for:
// 0 small (16 pixels), 1 large (32), 2 the shell's small (16), 3 the shell's
// large (48); any other number the large size.
class IconAsPng {
public:
    static constexpr std::int16_t DefaultSize = 1;

    static int pixelsFor(std::int16_t size);
    // The request's "size" item: absent, empty or not a 16-bit number gives 1.
    static std::int16_t sizeOf(const QString& item);
    // The PNG bytes of the icon file at that many pixels; none when the file
    // is missing or is no readable picture.
    static std::optional<QByteArray> png(const QString& iconFile, int pixels);
};

} // namespace ov
