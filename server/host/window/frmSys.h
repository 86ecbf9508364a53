#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTextBrowser;

namespace ov {

class OVWorkstations;
class ovSysTray;
class frmAbout;

// The server window "Orvane Server": the status page of the server's own web
// host, the number of connected computers and the shift, and the four
// buttons. The tray icon stays while the window is hidden; without a tray,
// closing and minimising leave the window minimised so that it can always
// come back. Nothing here waits in a loop of its own: the stop question and
// the about box open with QDialog::open, the status page loads in the
// background.
class frmSys : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* TrayTip = "Click to open the Orvane Server properties";
    static constexpr const char* StatusPagePath = "/ovt/started.asp";
    static constexpr const char* AdministrationPath = "/index.asp";

    // `trayAvailable` is whether the desktop shows tray icons.
    frmSys(std::shared_ptr<OVWorkstations> hub, bool trayAvailable);
    ~frmSys() override;

    void RefreshPage();
    void RestoreForm();
    void ChangeLang();
    // Lets the window close at shutdown (a close from the user only hides it).
    void unload();
    void setTrayIcon(bool present);

    // The status bar's two panels, as shown.
    QString computersPanel() const;
    QString shiftPanel() const;
    QTextBrowser* statusPane() const { return wbMain_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    const std::shared_ptr<ovSysTray>& sysTray() const { return mSysTray_; }

public slots:
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildTray();
    void connectButtons();
    void statusRefresh();
    void reloadPage();
    void showPage(QNetworkReply* reply);
    void startConsole();
    void openAdministration();
    void showAbout();
    void askStop();
    QString serverAddress() const;
    QString countText() const;
    QString shiftText() const;
    // Out of sight: hidden when a tray icon can bring it back, else minimised.
    void putAway();

    std::shared_ptr<OVWorkstations> hub_;
    std::shared_ptr<ovSysTray> mSysTray_;
    bool trayAvailable_;
    bool firstActivation_ = true;
    bool unloading_ = false;
    bool trayShown_ = false;
    QTextBrowser* wbMain_ = nullptr;
    QPushButton* cmdOVManager_ = nullptr;
    QPushButton* cmdOVAdministrator_ = nullptr;
    QPushButton* cmdAbout_ = nullptr;
    QPushButton* cmdStopServer_ = nullptr;
    QLabel* computers_ = nullptr;
    QLabel* shift_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* mPopupSys_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> pending_;
    QPointer<frmAbout> about_;
};

} // namespace ov
