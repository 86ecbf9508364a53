#include "console/about/ProductPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace ov::console {
namespace {

QPixmap wordmark(QSize size, const QColor& from, const QColor& to, const QColor& ink)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient shade(0, 0, size.width(), 0);
    shade.setColorAt(0, from);
    shade.setColorAt(1, to);
    painter.fillRect(picture.rect(), shade);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size.height() / 2);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Orvane"));
    return picture;
}

} // namespace

QPixmap productLogo()
{
    static const QPixmap logo = wordmark({290, 60}, QColor(0x1f, 0x4e, 0x79), QColor(0x5b, 0x9b, 0xd5), Qt::white);
    return logo;
}

QPixmap productBanner()
{
    static const QPixmap banner = wordmark({351, 60}, Qt::white, QColor(0xdd, 0xeb, 0xf7), QColor(0x1f, 0x4e, 0x79));
    return banner;
}

} // namespace ov::console
