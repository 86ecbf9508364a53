#include "server/host/window/frmSys.h"

#include "common/settings/ChangeLang.h"
#include "common/settings/ProgramFolder.h"
#include "server/host/process/ovSysTray.h"
#include "server/host/window/frmAbout.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/ServerContext.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWindowStateChangeEvent>

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using ChangeLang::GetText;

// The window's layout in pixels (its design grid is 15 twips to the pixel).
constexpr QSize ClientSize(452, 415);
constexpr QRect PaneArea(8, 8, 329, 377);
constexpr QRect ConsoleButtonArea(344, 8, 105, 65);
constexpr QRect AdministrationButtonArea(344, 80, 105, 65);
constexpr QRect AboutButtonArea(344, 152, 105, 33);
constexpr QRect StopButtonArea(344, 320, 105, 65);
constexpr int StatusBarHeight = 20;
constexpr int ComputersPanelWidth = 200;

const QString ConsoleProgram = u"OVManager"_s;
const QString ProgramTitle = u"OV Server"_s;

} // namespace

frmSys::frmSys(std::shared_ptr<OVWorkstations> hub, bool trayAvailable)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      hub_(std::move(hub)), trayAvailable_(trayAvailable)
{
    setObjectName(u"frmSys"_s);
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    network_ = new QNetworkAccessManager(this);
    buildLayout();
    connectButtons();
    mSysTray_ = std::make_shared<ovSysTray>(hub_);
    connect(mSysTray_.get(), &ovSysTray::ServerStatusChanged, this, &frmSys::statusRefresh);
    ChangeLang();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    buildTray();
    wbMain_->setHtml(QString());
    mSysTray_->Attach();
    mSysTray_->StatusChanged();
}

frmSys::~frmSys()
{
    if (pending_)
        pending_->abort();
}

void frmSys::buildLayout()
{
    setFixedSize(ClientSize.width(), ClientSize.height() + StatusBarHeight);
    wbMain_ = new QTextBrowser(this);
    wbMain_->setObjectName(u"wbMain"_s);
    wbMain_->setGeometry(PaneArea);
    wbMain_->setOpenLinks(false);
    const auto button = [this](const char* name, const QRect& area) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(area);
        return b;
    };
    cmdOVManager_ = button("cmdOVManager", ConsoleButtonArea);
    cmdOVAdministrator_ = button("cmdOVAdministrator", AdministrationButtonArea);
    cmdAbout_ = button("cmdAbout", AboutButtonArea);
    cmdStopServer_ = button("cmdStopServer", StopButtonArea);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(u"sbMain"_s);
    bar->setSizeGripEnabled(false);
    bar->setGeometry(0, ClientSize.height(), ClientSize.width(), StatusBarHeight);
    computers_ = new QLabel(bar);
    computers_->setMinimumWidth(ComputersPanelWidth);
    shift_ = new QLabel(bar);
    bar->addWidget(computers_);
    bar->addWidget(shift_, 1);
    // The key "r" restores the window whatever control has the focus.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void frmSys::buildTray()
{
    mPopupSys_ = new QMenu(this);
    mPopupSys_->addAction(u"&OV Server Properties"_s, this, &frmSys::RestoreForm);
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setToolTip(QString::fromLatin1(TrayTip));
    tray_->setContextMenu(mPopupSys_);
    connect(tray_, &QSystemTrayIcon::activated, this, &frmSys::onTrayActivated);
    setTrayIcon(true);
}

void frmSys::connectButtons()
{
    connect(cmdOVManager_, &QPushButton::clicked, this, &frmSys::startConsole);
    connect(cmdOVAdministrator_, &QPushButton::clicked, this, &frmSys::openAdministration);
    connect(cmdAbout_, &QPushButton::clicked, this, &frmSys::showAbout);
    connect(cmdStopServer_, &QPushButton::clicked, this, &frmSys::askStop);
}

namespace {

// A caption longer than its button is set in a smaller type, so it shows whole.
void fitCaption(QPushButton* button, const QString& text)
{
    constexpr int Margin = 8;
    constexpr qreal SmallestPoints = 6;
    button->setText(text);
    QFont font = button->font();
    while (QFontMetrics(font).horizontalAdvance(text) > button->width() - Margin && font.pointSizeF() > SmallestPoints)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    button->setFont(font);
}

} // namespace

void frmSys::ChangeLang()
{
    setWindowTitle(GetText(1204, u"Orvane Server"_s));
    fitCaption(cmdOVManager_, GetText(1200, u"Run OVManager"_s));
    fitCaption(cmdOVAdministrator_, GetText(1201, u"Run OVAdminstrator"_s));
    fitCaption(cmdAbout_, GetText(410, u"About Orvane"_s));
    fitCaption(cmdStopServer_, GetText(1202, u"Stop OVServer"_s));
    ChangeLang::ApplyLanguage(this);
}

void frmSys::setTrayIcon(bool present)
{
    trayShown_ = present && trayAvailable_;
    if (tray_)
        tray_->setVisible(trayShown_);
}

QString frmSys::serverAddress() const
{
    const ServerAddress address = hub_->ServerSettings();
    return u"http://"_s + address.serverNameOrIp + u':' + address.httpPort;
}

void frmSys::RefreshPage()
{
    if (pending_)
        pending_->abort();
    QNetworkRequest request(QUrl(serverAddress() + QString::fromLatin1(StatusPagePath)));
    pending_ = network_->get(request);
    QNetworkReply* reply = pending_;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { showPage(reply); });
}

void frmSys::showPage(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return; // a newer refresh took its place
    if (reply->error() != QNetworkReply::NoError)
        wbMain_->setPlainText(reply->errorString());
    else
        wbMain_->setHtml(QString::fromUtf8(reply->readAll()));
}

void frmSys::statusRefresh()
{
    RefreshPage();
    // From the first refresh on, the tray shows that the server has started.
    if (tray_)
        tray_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    computers_->setText(countText());
    shift_->setText(shiftText());
}

QString frmSys::computersPanel() const
{
    return computers_->text();
}

QString frmSys::shiftPanel() const
{
    return shift_->text();
}

QString frmSys::countText() const
{
    return GetText(1043, u"Connected Computers"_s) + u": "_s + QString::number(hub_->Count());
}

QString frmSys::shiftText() const
{
    const ShiftState& shift = hub_->context().shift;
    if (shift.isOpen())
        return GetText(4400, u"Shift"_s) + u": "_s + shift.employee();
    return GetText(216, u"No Active Shift"_s);
}

void frmSys::RestoreForm()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void frmSys::unload()
{
    unloading_ = true;
    setTrayIcon(false);
    close();
}

void frmSys::putAway()
{
    if (trayShown_)
        hide();
    else
        setWindowState(windowState() | Qt::WindowMinimized);
}

void frmSys::closeEvent(QCloseEvent* event)
{
    if (unloading_) {
        event->accept();
        return;
    }
    event->ignore();
    putAway();
}

void frmSys::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // After the change: a minimise shows the window minimised once its state is set.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && !unloading_)
        QTimer::singleShot(0, this, [this] {
            if (windowState() & Qt::WindowMinimized)
                putAway();
        });
}

bool frmSys::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && firstActivation_) {
        firstActivation_ = false;
        QTimer::singleShot(0, this, &frmSys::statusRefresh);
    }
    return QWidget::event(event);
}

bool frmSys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == u"r"_s)
        RestoreForm();
    return QWidget::eventFilter(watched, event);
}

void frmSys::onTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        RestoreForm();
}

void frmSys::startConsole()
{
    QProcess::startDetached(ProgramFolder::file(ConsoleProgram), {}, ProgramFolder::path());
}

void frmSys::openAdministration()
{
    QDesktopServices::openUrl(QUrl(serverAddress() + QString::fromLatin1(AdministrationPath)));
}

void frmSys::showAbout()
{
    if (!about_)
        about_ = new frmAbout(this);
    about_->open();
}

void frmSys::askStop()
{
    auto* box = new QMessageBox(QMessageBox::Warning, ProgramTitle,
                                GetText(1041, u"Are you sure you want to close OV Server?"_s),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(u"stopQuestion"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this](int answer) {
        if (answer != QMessageBox::Yes)
            return;
        // The answer's own events finish first.
        QTimer::singleShot(0, this, [hub = hub_] { hub->CloseServer(); });
    });
    box->open();
}

} // namespace ov
