#include "server/host/window/frmAbout.h"

#include "common/settings/ChangeLang.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using ChangeLang::GetText;

// The box's layout in pixels (its design grid is 15 twips to the pixel).
constexpr QSize ClientSize(351, 271);
constexpr QRect BannerArea(0, 0, 350, 60);
constexpr QRect ProductArea(16, 76, 320, 24);
constexpr QRect VersionArea(16, 104, 320, 24);
constexpr QRect FirstLineArea(8, 212, 335, 2);
constexpr QRect SecondLineArea(8, 216, 335, 2);
constexpr QRect OkArea(256, 232, 85, 28);

QFrame* separator(QWidget* owner, const QRect& area)
{
    auto* line = new QFrame(owner);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(area);
    return line;
}

} // namespace

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"frmAbout"_s);
    setFixedSize(ClientSize);
    auto* banner = new QLabel(this);
    banner->setGeometry(BannerArea);
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(u"background: white"_s);
    product_ = new QLabel(this);
    product_->setGeometry(ProductArea);
    QFont bold = product_->font();
    bold.setBold(true);
    product_->setFont(bold);
    version_ = new QLabel(this);
    version_->setGeometry(VersionArea);
    separator(this, FirstLineArea);
    separator(this, SecondLineArea);
    cmdOK_ = new QPushButton(this);
    cmdOK_->setObjectName(u"cmdOK"_s);
    cmdOK_->setGeometry(OkArea);
    cmdOK_->setDefault(true);
    cmdOK_->setFocus();
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    ChangeLang();
}

QString frmAbout::versionLine(int major, int minor, int revision)
{
    return GetText(409, u"Version"_s) + u' ' + QString::number(major) + u" (Build "_s + QString::number(minor)
           + QString::number(revision) + u')';
}

void frmAbout::ChangeLang()
{
    setWindowTitle(GetText(410, u"About Orvane"_s));
    product_->setText(GetText(1204, u"Orvane Server"_s));
    version_->setText(versionLine(OV_VERSION_MAJOR, OV_VERSION_MINOR, OV_VERSION_REVISION));
    cmdOK_->setText(GetText(102, u"OK"_s));
    ChangeLang::ApplyLanguage(this);
}

QString frmAbout::productText() const
{
    return product_->text();
}

QString frmAbout::versionText() const
{
    return version_->text();
}

} // namespace ov
