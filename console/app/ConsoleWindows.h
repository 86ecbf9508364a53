#pragma once

namespace ov::console {

class MainWindowDialogHost;
class frmCredit;
class frmCustomer;
class frmCustomerID;
class frmLogin;
class frmLogonCustomer;
class frmOptions;
class frmPayment;
class frmPrepaidCards;
class frmRedeemPoints;
class frmMain;
class frmMessageBox;
class frmNewShift;
class frmSplash;
// The desk dialogs of services, bills, orders, messages, status columns and open applications.
class frmEditBill;
class frmOpenApps;
class frmOrderedServices;
class frmSendHtmlMessage;
class frmServices;
class frmWsStatusOptions;

// The console's windows, one of each for the process, each made on first use.
// Touching the main window creates and loads it (hidden until start-up shows it).
class ConsoleWindows {
public:
    static frmMain& main();
    static frmMain* existingMain();
    // The main window once start-up has shown it; null before and while hidden.
    static frmMain* visibleMain();
    // Unloads the main window, which ends the process; with no main window the process ends at once.
    static void unloadMain();

    static frmSplash& splash();
    static frmLogin& login();
    static frmNewShift& newShift();
    static frmMessageBox& messageBox();

    // What the page dialogs ask of the main window.
    static MainWindowDialogHost& dialogHost();
    // The money, logon, customer account and redemption dialogs.
    static frmPayment& payment();
    static frmCredit& credit();
    static frmOptions& options();
    static frmLogonCustomer& logonCustomer();
    static frmPrepaidCards& prepaidCards();
    static frmCustomer& customer();
    static frmCustomerID& customerID();
    static frmRedeemPoints& redeemPoints();
    // The desk dialogs of services, bills, orders, messages, status columns and open applications.
    static frmServices& services();
    static frmSendHtmlMessage& sendHtmlMessage();
    static frmEditBill& editBill();
    static frmOrderedServices& orderedServices();
    static frmWsStatusOptions& wsStatusOptions();
    static frmOpenApps& openApps();

    // Unloads every loaded window but the main one, the last made first.
    static void unloadOthers();
    // Drops every window (tests start each case afresh).
    static void destroyAll();
};

} // namespace ov::console
