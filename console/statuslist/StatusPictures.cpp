/*
 * Paints the status pictures in code and gathers them into two lists, each built once on first
 * use. draw checks the picture number, prepares a transparent pixmap with a painter scaled from
 * the 32-unit canvas, and hands over to drawPicture, which picks the shape functions for that
 * number. makeList calls draw for the numbers from 1 up to its count and adds each result under
 * the key at the same place in the key table. Both lists share one numbering, so 1 to 7 mean the
 * same picture at either size.
 */
#include "console/statuslist/StatusPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace ov::console::StatusPictures {

namespace {

// Every picture is drawn on a 32 by 32 canvas and scaled to its size.
constexpr qreal Canvas = 32.0;

// The mark laid over the lower right part of a device picture; None leaves the device bare.
enum class Badge { None, Clock, Stop };

void drawComputer(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 48), 1.2));
    p.setBrush(QColor(200, 204, 212));
    p.drawRoundedRect(QRectF(3, 3, 24, 18), 2, 2);
    p.setBrush(QColor(40, 110, 190));
    p.drawRect(QRectF(6, 6, 18, 12));
    p.setBrush(QColor(170, 174, 182));
    p.drawRect(QRectF(12, 21, 6, 4));
    p.drawRoundedRect(QRectF(7, 25, 16, 4), 1.5, 1.5);
}

void drawController(QPainter& p)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 9, 28, 14), 7, 7);
    body.addEllipse(QRectF(3, 14, 10, 12));
    body.addEllipse(QRectF(19, 14, 10, 12));
    p.setPen(QPen(QColor(30, 30, 36), 1.2));
    p.setBrush(QColor(70, 74, 86));
    p.drawPath(body.simplified());
    // The pen is switched off so that the small shapes on the body get no outline; the cross is
    // two bars sharing the centre (10, 15).
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 235));
    p.drawRect(QRectF(7, 14, 6, 2));
    p.drawRect(QRectF(9, 12, 2, 6));
    p.setBrush(QColor(220, 60, 60));
    p.drawEllipse(QRectF(21, 12, 3, 3));
    p.setBrush(QColor(60, 180, 90));
    p.drawEllipse(QRectF(24, 15, 3, 3));
}

void drawClock(QPainter& p)
{
    // The face spans 17 to 31 across and 15 to 29 down, which puts its centre at (24, 22). As y
    // grows downward, the offset of -4.5 points up, and the clock reads three.
    const QRectF face(17, 15, 14, 14);
    p.setPen(QPen(QColor(20, 20, 20), 1.2));
    p.setBrush(QColor(255, 250, 220));
    p.drawEllipse(face);
    p.setPen(QPen(QColor(20, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(face.center(), face.center() + QPointF(0, -4.5));
    p.drawLine(face.center(), face.center() + QPointF(3.5, 0));
}

void drawStopSign(QPainter& p)
{
    QPolygonF octagon;
    const QPointF centre(24, 22);
    // Starting at 22.5 degrees instead of 0 gives the octagon flat sides at the top, bottom, left
    // and right. The first corner, for example, is at about (30.9, 24.9).
    for (int i = 0; i < 8; ++i) {
        const qreal angle = (22.5 + 45.0 * i) * M_PI / 180.0;
        octagon << centre + QPointF(7.5 * std::cos(angle), 7.5 * std::sin(angle));
    }
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(QColor(210, 30, 30));
    p.drawPolygon(octagon);
    p.setPen(QPen(Qt::white, 2.0));
    p.drawLine(QPointF(20.5, 22), QPointF(27.5, 22));
}

// Paints over what is already there, so the device has to be drawn first.
void drawBadge(QPainter& p, Badge badge)
{
    if (badge == Badge::Clock)
        drawClock(p);
    else if (badge == Badge::Stop)
        drawStopSign(p);
}

void drawDownArrow(QPainter& p)
{
    p.setPen(QPen(QColor(30, 30, 30), 2.0));
    // The shaft ends at y 25, inside the head that spans 22 to 29, so no gap shows between them.
    p.drawLine(QPointF(24, 5), QPointF(24, 25));
    p.setBrush(QColor(30, 30, 30));
    p.drawPolygon(QPolygonF({QPointF(19, 22), QPointF(29, 22), QPointF(24, 29)}));
}

void drawLetters(QPainter& p, const QString& top, const QString& bottom)
{
    QFont font = p.font();
    // A pixel size is measured in canvas units and shrinks with the painter's scale: 13 becomes
    // 6.5 pixels in a 16-pixel picture.
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 60, 150));
    p.drawText(QRectF(2, 1, 16, 15), Qt::AlignCenter, top);
    p.drawText(QRectF(2, 16, 16, 15), Qt::AlignCenter, bottom);
    // The letters keep to x 2 to 18 and the arrow to about 19 to 29, so they do not overlap. The
    // arrow sets its own pen and brush, replacing the blue of the letters.
    drawDownArrow(p);
}

void drawTriangle(QPainter& p, bool upward)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 96));
    if (upward)
        p.drawPolygon(QPolygonF({QPointF(8, 22), QPointF(24, 22), QPointF(16, 10)}));
    else
        p.drawPolygon(QPolygonF({QPointF(8, 10), QPointF(24, 10), QPointF(16, 22)}));
}

void drawHandWithTray(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(QColor(190, 190, 200));
    p.drawEllipse(QRectF(4, 9, 24, 5));
    p.setBrush(QColor(240, 200, 160));
    QPainterPath hand;
    hand.moveTo(11, 14);
    hand.lineTo(21, 14);
    hand.lineTo(22, 22);
    hand.lineTo(18, 30);
    hand.lineTo(13, 30);
    hand.lineTo(10, 22);
    hand.closeSubpath();
    p.drawPath(hand);
    p.setBrush(QColor(220, 120, 60));
    p.drawEllipse(QRectF(12, 3, 8, 6));
}

// The shape functions leave their pen and brush set on the painter, so each one sets what it needs
// before drawing. A number without a case draws nothing.
void drawPicture(QPainter& p, int index)
{
    switch (index) {
    case 1: drawComputer(p); break;
    case 2: drawComputer(p); drawBadge(p, Badge::Clock); break;
    case 3:
    case 4: drawComputer(p); drawBadge(p, Badge::Stop); break;
    case 5: drawController(p); break;
    case 6: drawController(p); drawBadge(p, Badge::Clock); break;
    case 7: drawController(p); drawBadge(p, Badge::Stop); break;
    case 8: drawLetters(p, QStringLiteral("A"), QStringLiteral("Z")); break;
    case 9: drawLetters(p, QStringLiteral("Z"), QStringLiteral("A")); break;
    case 10: drawTriangle(p, false); break;
    case 11: drawTriangle(p, true); break;
    case 12: drawHandWithTray(p); break;
    default: break;
    }
}

// The keys of the pictures; the large list has only the first seven.
constexpr std::array<const char*, SmallCount> keys{"Idle", "Billing", "Disconnected", "Locked", "", "", "",
                                                    "Asc1", "Desc1", "Desc", "Asc", ""};

// Pictures count from 1 and keys from 0, so picture 8 takes keys[7], "Asc1". The count must not
// exceed SmallCount, or the key lookup would run past the array.
ImageList makeList(int size, int count)
{
    ImageList list(size);
    for (int i = 1; i <= count; ++i)
        list.add(QLatin1String(keys[static_cast<std::size_t>(i - 1)]), draw(i, size));
    return list;
}

} // namespace

QPixmap draw(int index, int size)
{
    // This check also keeps a size of zero or less away from the pixmap and the painter.
    if (index < 1 || index > SmallCount || size <= 0)
        return {};
    QPixmap picture(size, size);
    // A new QPixmap has undefined contents, so it is cleared before anything is painted on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps canvas units to pixels: a size of 16 gives a factor of 0.5, which thins a 1.2 pen to
    // 0.6 pixels.
    painter.scale(size / Canvas, size / Canvas);
    drawPicture(painter, index);
    return picture;
}

const ImageList& lvLargeIcons()
{
    // Kept for the life of the process: pictures must not outlive the application object's end.
    static const ImageList* list = new ImageList(makeList(LargeSize, SharedCount));
    return *list;
}

// The first call must come after the application object exists, because QPixmap needs it.
const ImageList& wsSmallIcons()
{
    static const ImageList* list = new ImageList(makeList(SmallSize, SmallCount));
    return *list;
}

} // namespace ov::console::StatusPictures
