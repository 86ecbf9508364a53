#pragma once
// The money, logon, customer account and redemption dialogs on a loopback
// page server, linked as the console links them, with a main window that
// counts what the dialogs ask of it.
#include "CountingHost.h"
#include "DialogTestSupport.h"

#include "console/dialogs/frmCredit.h"
#include "console/dialogs/frmCustomer.h"
#include "console/dialogs/frmCustomerID.h"
#include "console/dialogs/frmLogonCustomer.h"
#include "console/dialogs/frmOptions.h"
#include "console/dialogs/frmPayment.h"
#include "console/dialogs/frmPrepaidCards.h"
#include "console/dialogs/frmRedeemPoints.h"
#include "console/context/ConsoleContext.h"

#include <QFile>

#include <vector>

namespace ov::test {

// A fixture page of the dialogs, as a file.
inline QByteArray ovmPage(const QString& name)
{
    QFile file(FixturePageServer::pagesFolder() + QStringLiteral("/ovm/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same page reporting a command as soon as it has loaded.
inline QByteArray reportingPage(const QString& name, const QString& command)
{
    return ovmPage(name).replace("<body id=\"\"", "<body id=\"" + command.toLatin1() + "\"");
}

// A message box page that answers OK until the box has gone.
inline QByteArray answeringMessagePage()
{
    return "<html id=\"ovInstance\"><body><button id=\"cmdOK\">OK</button><script>"
           "setInterval(function () { var ok = document.getElementById('cmdOK'); if (ok) ok.click(); }, 100);"
           "</script></body></html>";
}

class MoneyDialogsFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        useWebApplication();
        server = new FixturePageServer;
        server->setBody(QStringLiteral("/OVM/OVMessageBox.asp"), answeringMessagePage());
        // The account page of an existing customer lives under the upper-case folder.
        server->setBody(QStringLiteral("/OVM/OVCustomer.asp"), ovmPage(QStringLiteral("OVCustomer.asp")));
        host = new CountingHost;
        box = new console::frmMessageBox;
        box->setSite({server->host(), server->port()});
        payment = new console::frmPayment(*host);
        credit = new console::frmCredit;
        options = new console::frmOptions;
        logon = new console::frmLogonCustomer(*host);
        cards = new console::frmPrepaidCards(*host);
        customer = new console::frmCustomer(*host);
        customerID = new console::frmCustomerID(*host);
        redeem = new console::frmRedeemPoints(*host);
        payment->setCustomerDialog(customer);
        customer->setPaymentDialog(payment);
        customer->setRedeemDialog(redeem);
        customerID->setRedeemDialog(redeem);
        redeem->setCustomerDialog(customer);
        for (console::PageDialog* dialog : dialogs())
            dialog->setMessageBox(box);
    }

    static std::vector<console::PageDialog*> dialogs()
    {
        return {payment, credit, options, logon, cards, customer, customerID, redeem};
    }

    void SetUp() override
    {
        console::consoleContext().serverNameIP = server->host();
        console::consoleContext().serverHttpPort = server->port();
        console::consoleContext().shiftActive = true;
        *host = CountingHost();
        server->clearRequests();
    }

    void TearDown() override
    {
        for (console::PageDialog* dialog : dialogs())
            if (dialog->isLoaded())
                dialog->window()->close();
        console::consoleContext().shiftActive = false;
    }

    // No dialog's browser is still loading a page (an opening, a reload or the blank page of an unload).
    static bool noPageLoading()
    {
        for (console::PageDialog* dialog : dialogs())
            if (dialog->browser()->page()->isLoading())
                return false;
        return true;
    }

    static int messageBoxes() { return static_cast<int>(server->requestsFor(QStringLiteral("/OVM/OVMessageBox.asp")).size()); }

    static inline FixturePageServer* server = nullptr;
    static inline CountingHost* host = nullptr;
    static inline console::frmMessageBox* box = nullptr;
    static inline console::frmPayment* payment = nullptr;
    static inline console::frmCredit* credit = nullptr;
    static inline console::frmOptions* options = nullptr;
    static inline console::frmLogonCustomer* logon = nullptr;
    static inline console::frmPrepaidCards* cards = nullptr;
    static inline console::frmCustomer* customer = nullptr;
    static inline console::frmCustomerID* customerID = nullptr;
    static inline console::frmRedeemPoints* redeem = nullptr;
};

} // namespace ov::test
