#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ov::console {

// Where the main window opens when no placement is stored: at the designed
// corner and at least the designed size, grown to what its contents need
// (the whole toolbar, the whole tree), and kept on the screen's free area
// (moved in first, made smaller only when the screen is smaller).
QRect FirstPlacement(const QPoint& designedCorner, const QSize& designedSize, const QSize& contentsNeed,
                     const QRect& available);

} // namespace ov::console
