#pragma once

#include <QImage>

namespace ov::test {

// How many pixels of a screenshot are dark: text and lines, not background.
// A window that drew nothing has next to none.
inline int darkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    return dark;
}

} // namespace ov::test
