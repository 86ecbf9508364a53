#include "console/about/frmSplash.h"

#include "console/dialogs/DialogGeometry.h"
#include "console/about/ProductPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace ov::console {
namespace {

constexpr int logoLeft = 360, logoTop = 250, logoWidth = 4350, logoHeight = 900;
constexpr int ruleLeft = 315, ruleRight = 4920, ruleTop = 1920;

} // namespace

frmSplash::frmSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void frmSplash::showSplash()
{
    const qreal dpi = logicalDpiX();
    setFixedSize(twipsToPixels(WidthTwips, dpi), twipsToPixels(HeightTwips, dpi));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    loaded_ = true;
    show();
}

void frmSplash::unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    hide();
}

void frmSplash::paintEvent(QPaintEvent*)
{
    const qreal dpi = logicalDpiX();
    const auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawPixmap(QRect(px(logoLeft), px(logoTop), px(logoWidth), px(logoHeight)), productLogo());
    painter.setPen(Qt::gray);
    painter.drawLine(px(ruleLeft), px(ruleTop), px(ruleRight), px(ruleTop));
}

} // namespace ov::console
