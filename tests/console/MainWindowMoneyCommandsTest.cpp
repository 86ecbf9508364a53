// The main window's payment and credit routines and the menu items that open
// the money, logon and options dialogs.
#include "DialogTestSupport.h"
#include "MainWindowTestSupport.h"

#include "console/dialogs/frmCredit.h"
#include "console/dialogs/frmCustomer.h"
#include "console/dialogs/frmLogonCustomer.h"
#include "console/dialogs/frmOptions.h"
#include "console/dialogs/frmPayment.h"
#include "console/dialogs/frmPrepaidCards.h"

#include <QAction>

using namespace ov::console;
using namespace ov::test;

namespace {

class MainWindowMoneyCommands : public MainWindowTest {
protected:
    // Shown and through its first activation, which loads the right-hand pane.
    frmMain& activeMain()
    {
        frmMain& main = shownMain();
        EXPECT_TRUE(waitFor([&] { return !main.firstActivationPending(); }));
        return main;
    }

    // The availability rules are not under test: the item is chosen as if enabled.
    static void choose(frmMain& main, const char* item)
    {
        QAction* action = main.menuItem(QString::fromLatin1(item));
        action->setEnabled(true);
        action->trigger();
    }

    // The query of the one request for the path, once it has come.
    std::optional<QString> requested(const QString& path)
    {
        if (!waitForRequest(path))
            return std::nullopt;
        return pages->requestsFor(path).first().query;
    }
};

TEST_F(MainWindowMoneyCommands, RoutinesOpenTheirDialogsOnlyAsTheShiftAllows)
{
    const struct {
        const char* name;
        bool shift;
        std::function<void(frmMain&)> act;
        QString path; // empty: nothing opens
        QString query;
    } cases[] = {
        {"bill payment", true, [](frmMain& m) { m.BillPayment("ann", 9, 4.5, 1); }, "/ovm/ovAddPayment.asp",
         "CustomerID=ann&Amount=4.5&BillId=9&CloseBillEnabled=-1&Group="},
        {"customer payment", true, [](frmMain& m) { m.CustomerPayment("ann", "Gold"); }, "/ovm/ovAddPayment.asp",
         "CustomerID=ann&Amount=0&BillId=-1&CloseBillEnabled=-1&Group=Gold"},
        {"bill payment without a shift", false, [](frmMain& m) { m.BillPayment("ann", 9, 4.5, 1); }, "", ""},
        {"customer payment without a shift", false, [](frmMain& m) { m.CustomerPayment("ann", "Gold"); }, "", ""},
        {"Payment menu without a shift", false,
         [](frmMain& m) { choose(m, "mnuWorkstationPaid"); }, "", ""},
        {"Allow Credit menu without a shift or row", false,
         [](frmMain& m) { choose(m, "mnuWorkstaionCredit"); }, "/ovm/ovCustomerAllowCredit.asp",
         "BillID=0&Amount=0"},
        {"Logon Member menu", false, [](frmMain& m) { choose(m, "mnuWorkstationLogon"); },
         "/ovm/OVLogonCustomer.asp", "CustomerID=&CustomerPassword=&Credit=-2&Payment=0&BillID=-1&wsName="},
        {"Logon Visitor menu", false, [](frmMain& m) { choose(m, "mnuWorkstationLogonVisitor"); },
         "/ovm/OVLogonCard.asp", "action=GenerateNew&wsName="},
    };
    frmMain& main = activeMain();
    for (const auto& c : cases) {
        consoleContext().shiftActive = c.shift;
        pages->clearRequests();
        c.act(main);
        if (c.path.isEmpty()) {
            EXPECT_FALSE(ConsoleWindows::payment().isShown()) << c.name;
            continue;
        }
        EXPECT_EQ(requested(c.path), c.query) << c.name;
        ConsoleWindows::unloadOthers();
    }
    // The bill callback changes nothing.
    pages->clearRequests();
    main.UpdateBill(9, "PC01", "ann", ov::AutomationDate(), 5, 4.5, 1, 0, true, 1);
    runFor(200);
    EXPECT_TRUE(pages->requests().isEmpty());
}

TEST_F(MainWindowMoneyCommands, OptionsMenuShowsTheOptionsPageUntilItsOutcome)
{
    pages->setBody("/ovm/OVOptions.asp", "<html id=\"ovInstance\"><body id=\"cmdSuccess\">saved</body></html>");
    frmMain& main = activeMain();
    Watchdog watchdog(&ConsoleWindows::options());
    choose(main, "mnuViewOptions");
    EXPECT_FALSE(ConsoleWindows::options().isShown());
    ASSERT_EQ(pages->requestsFor("/ovm/OVOptions.asp").size(), 1);
    pages->clearBody("/ovm/OVOptions.asp");
}

// The main pane shows the answer of a search form sent by POST; a payment's
// success reloads the pane: the search reaches the server once, and the pane
// shows its node's page as the node asked for it.
TEST_F(MainWindowMoneyCommands, APaymentsReloadOfTheMainPaneNeverSendsItsSearchAgain)
{
    const QString shifts = QStringLiteral("/OVM/OVShifts.asp");
    pages->setBody(shifts, "<html id=\"ovInstance\"><body id=\"shiftsPage\"><form method=\"post\" action=\"?search=1\">"
                           "<input type=\"hidden\" name=\"name\" value=\"ann\"><button type=\"submit\" id=\"search\">Search"
                           "</button></form></body></html>");
    pages->setBody("/ovm/ovAddPayment.asp", "<html id=\"ovInstance\" BillID=\"9\" PaymentAmount=\"4.5\" CustomerId=\"ann\">"
                                            "<body id=\"cmdSuccess\">paid</body></html>");
    frmMain& main = activeMain();
    const auto shows = [&](const char* search) {
        return main.ovBrowser()->hasDocument() &&
               evaluate(main.ovBrowser(), "location.pathname + location.search").toString() == shifts + search;
    };
    main.NodeClick(main.treeNode(QStringLiteral("shifts")));
    ASSERT_TRUE(waitFor([&] { return shows(""); }));
    clickIn(main.ovBrowser(), "search");
    ASSERT_TRUE(waitFor([&] { return shows("?search=1"); }));
    consoleContext().shiftActive = true;
    main.BillPayment("ann", 9, 4.5, 1);
    EXPECT_TRUE(waitFor([&] { return pages->requestsFor(shifts, "GET").size() == 2 && shows(""); }));
    runFor(500);
    ASSERT_EQ(pages->requestsFor(shifts, "POST").size(), 1);
    EXPECT_EQ(pages->requestsFor(shifts, "POST").first().body, "name=ann");
    const QList<RecordedRequest> gets = pages->requestsFor(shifts, "GET");
    ASSERT_EQ(gets.size(), 2);
    EXPECT_EQ(gets.last().query, "");
    EXPECT_EQ(gets.last().header("Authorization"), gets.first().header("Authorization"));
    pages->clearBody(shifts);
    pages->clearBody("/ovm/ovAddPayment.asp");
}

// Whatever the pane showed, and whether or not it was in view.
TEST_F(MainWindowMoneyCommands, AccountDialogsCancelLoadsTheCustomerAccountsList)
{
    frmMain& main = activeMain();
    consoleContext().loginEmployee = "op";
    consoleContext().loginPassword = "pw";
    const std::int32_t listBefore = main.activeList();
    pages->clearRequests();
    ConsoleWindows::customer().ShowForm("cmdCancel");
    ASSERT_TRUE(waitForRequest("/OVM/OVCustomers.asp"));
    EXPECT_EQ(pages->requestsFor("/OVM/OVCustomers.asp").first().header("Authorization"), "Basic b3A6cHc=");
    EXPECT_EQ(main.activeList(), listBefore);
}

} // namespace
