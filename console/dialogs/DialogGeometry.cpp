/*
 * Converts window sizes between twips and pixels, taking fixed margins off an outer size and
 * adding them back for the reverse.
 */
#include "console/dialogs/DialogGeometry.h"

#include <QtMath>

#include <algorithm>

namespace ov::console {
namespace {

constexpr int twipsPerInch = 1440;
constexpr int heightMarginTwips = 380;
constexpr int widthMarginTwips = 80;

QSize margins(qreal dotsPerInch)
{
    return {twipsToPixels(widthMarginTwips, dotsPerInch), twipsToPixels(heightMarginTwips, dotsPerInch)};
}

} // namespace

int twipsToPixels(int twips, qreal dotsPerInch)
{
    // At 96 dpi, 4500 twips give 4500 * 96 / 1440 = 300 pixels.
    return qRound(twips * dotsPerInch / twipsPerInch);
}

QSize browserSize(QSize outer, qreal dotsPerInch)
{
    const QSize inner = outer - margins(dotsPerInch);
    // An outer size smaller than the margins becomes zero here, so outerSizeForClient() cannot
    // restore it.
    return {std::max(0, inner.width()), std::max(0, inner.height())};
}

QSize clientSizeForOuter(int widthTwips, int heightTwips, qreal dotsPerInch)
{
    return browserSize({twipsToPixels(widthTwips, dotsPerInch), twipsToPixels(heightTwips, dotsPerInch)}, dotsPerInch);
}

QSize outerSizeForClient(QSize client, qreal dotsPerInch)
{
    return client + margins(dotsPerInch);
}

} // namespace ov::console
