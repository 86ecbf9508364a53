#pragma once

#include "console/about/frmSplash.h"
#include "console/dialogs/frmCredit.h"
#include "console/dialogs/frmCustomer.h"
#include "console/dialogs/frmCustomerID.h"
#include "console/dialogs/frmEditBill.h"
#include "console/dialogs/frmLogin.h"
#include "console/dialogs/frmLogonCustomer.h"
#include "console/dialogs/frmMessageBox.h"
#include "console/dialogs/frmNewShift.h"
#include "console/dialogs/frmOpenApps.h"
#include "console/dialogs/frmOptions.h"
#include "console/dialogs/frmOrderedServices.h"
#include "console/dialogs/frmPayment.h"
#include "console/dialogs/frmPrepaidCards.h"
#include "console/dialogs/frmRedeemPoints.h"
#include "console/dialogs/frmSendHtmlMessage.h"
#include "console/dialogs/frmServices.h"
#include "console/dialogs/frmWsStatusOptions.h"
#include "console/mainwindow/MainWindowDialogHost.h"
#include "console/mainwindow/frmMain.h"

#include <functional>
#include <memory>
#include <vector>

namespace ov::console {

// The console's windows, each empty until first used, and what the page
// dialogs ask of the main window.
struct ConsoleWindowSet {
    ConsoleWindowSet() : dialogHost([this] { return main.get(); }) {}

    std::unique_ptr<frmMain> main;
    std::unique_ptr<frmSplash> splash;
    std::unique_ptr<frmLogin> login;
    std::unique_ptr<frmNewShift> newShift;
    std::unique_ptr<frmMessageBox> messageBox;
    // money, logon, customer account and redemption dialogs
    std::unique_ptr<frmPayment> payment;
    std::unique_ptr<frmCredit> credit;
    std::unique_ptr<frmOptions> options;
    std::unique_ptr<frmLogonCustomer> logonCustomer;
    std::unique_ptr<frmPrepaidCards> prepaidCards;
    std::unique_ptr<frmCustomer> customer;
    std::unique_ptr<frmCustomerID> customerID;
    std::unique_ptr<frmRedeemPoints> redeemPoints;
    // the desk dialogs of services, bills, orders, messages, status columns and open applications
    std::unique_ptr<frmServices> services;
    std::unique_ptr<frmSendHtmlMessage> sendHtmlMessage;
    std::unique_ptr<frmEditBill> editBill;
    std::unique_ptr<frmOrderedServices> orderedServices;
    std::unique_ptr<frmWsStatusOptions> wsStatusOptions;
    std::unique_ptr<frmOpenApps> openApps;
    std::vector<std::function<void()>> unloaders; // in the order the windows were made

    MainWindowDialogHost dialogHost;
};

} // namespace ov::console
