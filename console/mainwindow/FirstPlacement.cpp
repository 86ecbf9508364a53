#include "console/mainwindow/FirstPlacement.h"

#include <algorithm>

namespace ov::console {

namespace {

// The start of a span of `length` within [low, low + room): `wanted` when it fits.
int keptWithin(int wanted, int length, int low, int room)
{
    return std::clamp(wanted, low, std::max(low, low + room - length));
}

} // namespace

QRect FirstPlacement(const QPoint& designedCorner, const QSize& designedSize, const QSize& contentsNeed,
                     const QRect& available)
{
    const QSize size = designedSize.expandedTo(contentsNeed).boundedTo(available.size());
    return {QPoint(keptWithin(designedCorner.x(), size.width(), available.left(), available.width()),
                   keptWithin(designedCorner.y(), size.height(), available.top(), available.height())),
            size};
}

} // namespace ov::console
