#include "console/about/frmAbout.h"

#include "common/settings/ChangeLang.h"
#include "console/dialogs/DesignedLayout.h"
#include "console/dialogs/DialogGeometry.h"
#include "console/about/AboutVersion.h"
#include "console/about/ProductPictures.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace ov::console {
namespace {

constexpr int windowWidth = 5265, windowHeight = 4065, bannerHeight = 900;
constexpr int textLeft = 255, textWidth = 4815, textHeight = 225, nameTop = 1080, versionTop = 1320;
constexpr int okLeft = 3510, okTop = 3570, okWidth = 1467, okHeight = 345;
constexpr int ruleTop = 3435, ruleRight = 5040;

} // namespace

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      picture_(new QLabel(this)), lblName_(new QLabel(this)), lblVersion_(new QLabel(this)),
      cmdOK_(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmAbout"));
    // Closing unloads the box: it goes away whichever way it was closed.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    lblName_->setObjectName(QStringLiteral("lblName"));
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    picture_->setPixmap(productBanner());
    picture_->setScaledContents(true);
    picture_->setStyleSheet(QStringLiteral("background: white"));
    QFont bold = lblName_->font();
    bold.setBold(true);
    lblName_->setFont(bold);
    setWindowTitle(ChangeLang::GetText(410, QStringLiteral("About Orvane")));
    lblName_->setText(ChangeLang::GetText(407, QStringLiteral("Orvane Management Console")));
    cmdOK_->setText(ChangeLang::GetText(102, QStringLiteral("OK")));
    lblVersion_->setText(aboutVersionLine(OV_VERSION_MAJOR, OV_VERSION_MINOR, OV_VERSION_PATCH));
    // The default button takes Return; a dialog's Esc rejects it: both close the box.
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    place();
}

// The designed size is the client area: the frame the window manager draws
// comes on top. The design grows where the font needs more room.
void frmAbout::place()
{
    const qreal dpi = logicalDpiX();
    const auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    const QSize client(px(windowWidth), px(windowHeight));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    const DesignedLayout layout(
        {{picture_, {0, 0, client.width(), px(bannerHeight)}},
         {lblName_, {px(textLeft), px(nameTop), px(textWidth), px(textHeight)}},
         {lblVersion_, {px(textLeft), px(versionTop), px(textWidth), px(textHeight)}},
         {rule, {px(textLeft), px(ruleTop), px(ruleRight - textLeft), rule->sizeHint().height()}},
         {cmdOK_, {px(okLeft), px(okTop), px(okWidth), px(okHeight)}}},
        client);
    setFixedSize(layout.apply());
}

void frmAbout::showAbout()
{
    exec();
}

} // namespace ov::console
