#pragma once

#include <QSize>

namespace ov::console {

// Twips (1/1440 inch) at the screen's logical resolution.
int twipsToPixels(int twips, qreal dotsPerInch);

// The browser's size in a window of the given outer size: the height less 380
// twips and the width less 80, never below nothing.
QSize browserSize(QSize outer, qreal dotsPerInch);

// The client area of a window of the given outer size in twips. The window's
// frame is counted as the browser's margins, so the browser fills the client
// area whatever frame the window manager draws.
QSize clientSizeForOuter(int widthTwips, int heightTwips, qreal dotsPerInch);

// The outer size of a window with the given client area (the margins added back).
QSize outerSizeForClient(QSize client, qreal dotsPerInch);

} // namespace ov::console
