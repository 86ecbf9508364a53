// The customer commands of the main pane's customer accounts view, its customer
// menu and the Customers menu, against the fixture pages on a loopback server.
#include "DialogTestSupport.h"
#include "MainWindowTestSupport.h"
#include "OpeningOrders.h"

#include "console/dialogs/PageRefusalNotice.h"
#include "console/dialogs/frmCustomer.h"
#include "console/dialogs/frmCustomerID.h"
#include "console/dialogs/frmPayment.h"
#include "console/dialogs/frmRedeemPoints.h"
#include "console/pages/OperatorAuthorization.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

using namespace ov::console;
using namespace ov::test;

namespace {

const QString accountsPage = QStringLiteral("/OVM/OVCustomers.asp");
const QString accountPage = QStringLiteral("/OVM/OVCustomer.asp");
const QString newAccountPage = QStringLiteral("/ovm/OVCustomer.asp");
const QString historyPage = QStringLiteral("/OVM/OVBillingHistory.asp");
const QString paymentPage = QStringLiteral("/ovm/ovAddPayment.asp");
const QString redeemPage = QStringLiteral("/ovm/OVCustomerRedeemPoints.asp");
const QString selectPage = QStringLiteral("/ovm/ovSelectCustomer.asp");

// Where a command of the pane, its menu or the Customers menu may lead.
const QStringList dialogPages = {accountPage, newAccountPage, historyPage, paymentPage, redeemPage, selectPage};

// Elements of the customer accounts fixture.
const QString richCustomer = QStringLiteral("[CustomerId=\"c&9 x=1\"]");
const QString plainCustomer = QStringLiteral("[CustomerId=\"bob\"] .name");
const QString heading = QStringLiteral("#heading");

QString commandOf(const char* command)
{
    return richCustomer + QStringLiteral(" #") + QLatin1String(command);
}

class MainWindowCustomerCommands : public MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        MainWindowTest::SetUpTestSuite();
        pages->setBody(accountsPage, consoleFixturePage(QStringLiteral("OVCustomers.asp")));
        pages->setBody(accountPage, "<html><body><p>account</p></body></html>");
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        main = &shownMain();
        consoleContext().loginEmployee = QStringLiteral("op");
        consoleContext().loginPassword = QStringLiteral("pw");
        ASSERT_TRUE(waitFor([&] { return !main->firstActivationPending(); }));
        consoleContext().shiftActive = true;
    }

public: // the cases' steps use these
    // The view of the node, once its page has completed.
    void showView(const char* nodeKey)
    {
        main->NodeClick(main->treeNode(QString::fromLatin1(nodeKey)));
        ASSERT_TRUE(waitFor([&] { return main->ovBrowser()->hasDocument(); }));
        pages->clearRequests();
    }

    // A click or right click on the first element the selector finds, once the
    // main window has received it.
    void act(const char* event, const QString& selector)
    {
        PageView* view = main->ovBrowser();
        const bool click = qstrcmp(event, "click") == 0;
        QSignalSpy received(view, click ? &PageView::clicked : &PageView::contextMenuAsked);
        view->page()->runJavaScript(
            QStringLiteral("document.querySelector('%1').dispatchEvent(new MouseEvent('%2', "
                           "{bubbles: true, cancelable: true, button: %3}));")
                .arg(QString(selector).replace(QLatin1Char('\''), QStringLiteral("\\'")), QLatin1String(event),
                     click ? QStringLiteral("0") : QStringLiteral("2")));
        ASSERT_TRUE(waitFor([&] { return received.count() > 0; })) << event << " " << selector.toStdString();
    }

    void click(const QString& selector) { act("click", selector); }
    void rightClick(const QString& selector) { act("contextmenu", selector); }

    QMenu* customerMenu() const { return main->menu(QStringLiteral("mnuCustomer")); }

    // An entry of the customer menu, popped up by a right click on the element.
    void chooseFromMenu(const QString& selector, const char* entry)
    {
        rightClick(selector);
        ASSERT_TRUE(customerMenu()->isVisible()) << selector.toStdString();
        main->menuItem(QString::fromLatin1(entry))->trigger();
        customerMenu()->hide();
    }

    // The one request that came for the path, once it has come.
    std::optional<RecordedRequest> requestFor(const QString& path)
    {
        if (!waitForRequest(path))
            return std::nullopt;
        EXPECT_EQ(pages->requestsFor(path).size(), 1) << path.toStdString();
        return pages->requestsFor(path).first();
    }

    // Nothing opened: the events have reached the window, and a while later no
    // dialog page was asked for.
    void expectNoDialog(const std::string& name)
    {
        runFor(300);
        for (const QString& path : dialogPages)
            EXPECT_TRUE(pages->requestsFor(path).isEmpty()) << name << ": " << path.toStdString();
        EXPECT_FALSE(ConsoleWindows::customer().isShown()) << name;
        EXPECT_FALSE(ConsoleWindows::payment().isShown()) << name;
        EXPECT_FALSE(customerMenu()->isVisible()) << name;
    }

    // Closed as their close commands close them: hidden, still loaded.
    static void closeDialogs()
    {
        for (PageDialog* dialog : std::initializer_list<PageDialog*>{
                 &ConsoleWindows::customer(), &ConsoleWindows::payment(), &ConsoleWindows::redeemPoints(),
                 &ConsoleWindows::customerID()}) {
            if (dialog->isLoaded())
                dialog->window()->hide();
        }
    }

    QString bodyText(PageView* view)
    {
        const QVariant text = evaluate(view, QStringLiteral("document.body ? document.body.innerText : ''"));
        EXPECT_TRUE(text.isValid());
        return text.toString();
    }

    frmMain* main = nullptr;
};

TEST_F(MainWindowCustomerCommands, EachCommandOpensItsDialogWithTheCustomersValues)
{
    const QByteArray header = operatorAuthorization(QStringLiteral("op"), QStringLiteral("pw"));
    const struct {
        const char* name;
        std::function<void(MainWindowCustomerCommands&)> act;
        QString path;
        QString query;
        bool withHeader;
    } cases[] = {
        {"click on Edit, inside its button", [](auto& t) { t.click(commandOf("EditCustomer") + " b"); }, accountPage,
         "ID=c%269%20x%3D1", true},
        {"click on Billing History", [](auto& t) { t.click(commandOf("BillingHistory")); }, historyPage,
         "customer=c%269%20x%3D1", true},
        {"click on Payment", [](auto& t) { t.click(commandOf("CustomerPayment")); }, paymentPage,
         "CustomerID=c%269%20x%3D1&Amount=0&BillId=-1&CloseBillEnabled=-1&Group=Gold", false},
        {"click on New customer", [](auto& t) { t.click("#CustomerAddnew"); }, newAccountPage, "command=AddNew", true},
        {"click on Redeem", [](auto& t) { t.click(commandOf("cmdRedeemPoints")); }, redeemPage,
         "customer=c%269%20x%3D1", false},
        {"menu Edit", [](auto& t) { t.chooseFromMenu(plainCustomer, "mnuCustomerEdit"); }, accountPage, "ID=bob",
         true},
        {"menu Billing History", [](auto& t) { t.chooseFromMenu(plainCustomer, "mnuCustomerBillingHistory"); },
         historyPage, "customer=bob", true},
        {"menu Payment", [](auto& t) { t.chooseFromMenu(plainCustomer, "mnuCustomerPayment"); }, paymentPage,
         "CustomerID=bob&Amount=0&BillId=-1&CloseBillEnabled=-1&Group=Silver", false},
        // The menu acts on the customer right-clicked, though the page has loaded again since.
        {"menu Edit after the page reloaded",
         [](auto& t) {
             t.rightClick(plainCustomer);
             t.customerMenu()->hide();
             t.showView("customers");
             t.main->menuItem("mnuCustomerEdit")->trigger();
         },
         accountPage, "ID=bob", true},
        {"Customers menu New Customer", [](auto& t) { t.main->menuItem("mnuNewCustomer")->trigger(); },
         newAccountPage, "command=AddNew", true},
        {"Customers menu Redeem points", [](auto& t) { t.main->menuItem("mnuRedeemPoints")->trigger(); }, selectPage,
         "", false},
    };
    showView("customers");
    for (const auto& c : cases) {
        pages->clearRequests();
        c.act(*this);
        const std::optional<RecordedRequest> request = requestFor(c.path);
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(request->query, c.query) << c.name;
        EXPECT_EQ(request->header("Authorization"), c.withHeader ? header : QByteArray()) << c.name;
        for (const QString& other : dialogPages) {
            if (other != c.path) {
                EXPECT_TRUE(pages->requestsFor(other).isEmpty()) << c.name << ": " << other.toStdString();
            }
        }
        closeDialogs();
    }
}

// The same customer page in every view: only the customer accounts view acts on it.
TEST_F(MainWindowCustomerCommands, ClicksActOnlyInTheCustomerAccountsView)
{
    for (const char* path : {"/OVM/startpage.asp", "/OVM/OvRecentBills.asp", "/OVM/OVShifts.asp"})
        pages->setBody(QString::fromLatin1(path), consoleFixturePage(QStringLiteral("OVCustomers.asp")));
    const struct {
        const char* name;
        const char* node;   // the view, its page showing
        const char* second; // then this node, when set
    } views[] = {
        {"start page", "main", nullptr},
        {"recent bills", "recentbills", nullptr},
        {"shifts", "shifts", nullptr},
        {"workstation list over the customer page", "customers", "workstationstatus"},
    };
    for (const auto& v : views) {
        showView(v.node);
        if (v.second)
            main->NodeClick(main->treeNode(QString::fromLatin1(v.second)));
        click(commandOf("EditCustomer"));
        click("#CustomerAddnew");
        rightClick(plainCustomer);
        expectNoDialog(v.name);
    }
    pages->setBody("/OVM/startpage.asp", consoleFixturePage(QStringLiteral("startpage.asp")));
}

TEST_F(MainWindowCustomerCommands, InTheCustomerAccountsViewOnlyACommandInsideACustomerActs)
{
    const struct {
        const char* name;
        const char* event;
        QString selector;
    } cases[] = {
        {"right click outside every customer: no menu", "contextmenu", heading},
        {"right click on the page's body: no menu", "contextmenu", "body"},
        {"click on a customer without a command", "click", plainCustomer},
        {"click on a command this view has no use for", "click", commandOf("CustomerCancel")},
        {"click outside every customer", "click", heading},
    };
    showView("customers");
    for (const auto& c : cases) {
        act(c.event, c.selector);
        expectNoDialog(c.name);
    }
    // The entries act only on a reading inside a customer: the last one was not.
    main->menuItem("mnuCustomerEdit")->trigger();
    expectNoDialog("menu Edit after a reading outside every customer");
}

TEST_F(MainWindowCustomerCommands, PaymentWithoutAnOpenShiftDoesNothing)
{
    showView("customers");
    consoleContext().shiftActive = false;
    click(commandOf("CustomerPayment"));
    expectNoDialog("click on Payment");
    chooseFromMenu(plainCustomer, "mnuCustomerPayment");
    expectNoDialog("menu Payment");
    // Once a shift is open, the same menu entry opens the payment.
    consoleContext().shiftActive = true;
    chooseFromMenu(plainCustomer, "mnuCustomerPayment");
    ASSERT_TRUE(requestFor(paymentPage));
}

// A payment made from the customer accounts list: once the server has booked
// it, the list shows the balance as the server makes it after the payment.
TEST_F(MainWindowCustomerCommands, APaymentFromTheListShowsTheNewBalanceInIt)
{
    const auto accounts = [](const char* balance) {
        return consoleFixturePage(QStringLiteral("OVCustomers.asp"))
            .replace("</body>", QByteArray("<p id=\"balance\">") + balance + "</p></body>");
    };
    const auto balance = [&] {
        return evaluate(main->ovBrowser(), "document.getElementById('balance') ? "
                                           "document.getElementById('balance').textContent : ''")
            .toString();
    };
    pages->setBody(accountsPage, accounts("10.00"));
    showView("customers");
    ASSERT_EQ(balance(), "10.00");
    pages->setBody(paymentPage, "<html id=\"ovInstance\"><body id=\"cmdSuccess\"><p>booked</p></body></html>");
    pages->hold(paymentPage);
    click(commandOf("CustomerPayment"));
    ASSERT_TRUE(waitForRequest(paymentPage));
    // The payment books: from now on the server makes the list with its figures.
    pages->setBody(accountsPage, accounts("12.50"));
    pages->release(paymentPage);
    EXPECT_TRUE(waitFor([&] { return !ConsoleWindows::payment().isShown() && balance() == "12.50"; }));
    EXPECT_EQ(pages->requestsFor(accountsPage).size(), 1);
    EXPECT_EQ(main->activeList(), 4);
    pages->clearBody(paymentPage);
    pages->setBody(accountsPage, consoleFixturePage(QStringLiteral("OVCustomers.asp")));
}

// The page is held back by the server: the window shows the wait text until it comes.
TEST_F(MainWindowCustomerCommands, BillingHistoryShowsTheWaitTextUntilItsPageArrives)
{
    pages->setBody(historyPage, "<html><body><p>history page</p></body></html>");
    const QString waitText = QStringLiteral("Getting data from the server. Please wait!");
    const struct {
        const char* name;
        std::function<void(frmMain&)> before;
    } cases[] = {
        {"account dialog never loaded", [](frmMain&) {}},
        {"account dialog showing an account", [](frmMain& m) { m.EditCustomer("bob"); }},
        {"account dialog hidden after an account", [](frmMain& m) {
             m.EditCustomer("bob");
             closeDialogs();
         }},
        {"account dialog unloaded right after an account", [](frmMain& m) {
             m.EditCustomer("bob");
             ConsoleWindows::unloadOthers();
         }},
        {"account dialog unloaded once its account showed", [](frmMain& m) {
             m.EditCustomer("bob");
             waitFor([] { return ConsoleWindows::customer().browser()->hasDocument(); });
             ConsoleWindows::unloadOthers();
         }},
    };
    for (const auto& c : cases) {
        c.before(*main);
        PageView* browser = ConsoleWindows::customer().browser();
        if (ConsoleWindows::customer().isLoaded()) {
            ASSERT_TRUE(waitFor([&] { return bodyText(browser).contains("account"); })) << c.name;
        }
        pages->clearRequests();
        pages->hold(historyPage);
        main->BillingHistory(QStringLiteral("ann & co"));
        ASSERT_TRUE(waitForRequest(historyPage)) << c.name;
        EXPECT_TRUE(ConsoleWindows::customer().isShown()) << c.name;
        EXPECT_TRUE(browser->isVisible()) << c.name;
        EXPECT_TRUE(bodyText(browser).contains(waitText)) << c.name;
        const RecordedRequest request = pages->requestsFor(historyPage).first();
        EXPECT_EQ(request.query, "customer=ann%20%26%20co") << c.name;
        EXPECT_EQ(request.header("Authorization"), operatorAuthorization("op", "pw")) << c.name;
        pages->release(historyPage);
        EXPECT_TRUE(waitFor([&] { return bodyText(browser).contains("history page"); })) << c.name;
        closeDialogs();
    }
}

// The operator asks for a customer's billing history and soon after edits a
// customer, in the account window: whatever the history brings (the server's
// refusal, late or at once, a late page) and whenever, the window ends on
// the account, asked for once, with no refusal notice over it.
TEST_F(MainWindowCustomerCommands, AnEditAfterABillingHistoryEndsOnTheAccount)
{
    const OpeningPages windowPages{*pages, historyPage, accountPage};
    frmCustomer& window = ConsoleWindows::customer();
    holdEveryOrder(
        window.browser(), windowPages, [&] { main->BillingHistory(QStringLiteral("ann")); },
        [&] { main->EditCustomer(QStringLiteral("bob")); }, [&] { return window.refusalNotice()->isVisible(); });
    pages->clearBody(historyPage);
    pages->setBody(accountPage, "<html><body><p>account</p></body></html>");
}

// The operator chooses Billing History of a customer whose history page is
// missing, then Edit on the same customer, both from the customer menu,
// 0-19 ms apart or at once: Edit's time may come while the history's command
// still runs (it lets the window paint its wait text). Every trial ends on the
// account, asked for once, with no refusal notice over it.
TEST_F(MainWindowCustomerCommands, AnEditFromTheMenuAfterAMissingHistoryIsNeverLost)
{
    pages->clearBody(historyPage);
    pages->setBody(accountPage, "<html id=\"ovInstance\"><body id=\"account\"><p>account</p></body></html>");
    showView("customers");
    rightClick(plainCustomer);
    customerMenu()->hide();
    frmCustomer& window = ConsoleWindows::customer();
    QAction* history = main->menuItem("mnuCustomerBillingHistory");
    QAction* edit = main->menuItem("mnuCustomerEdit");
    // -1: Edit chosen right after the history's command returned; otherwise
    // Edit's time is set before the history is chosen, that many ms later.
    std::vector<int> gaps{-1};
    for (int gap = 0; gap < 19; ++gap)
        gaps.push_back(gap);
    for (const int gap : gaps) {
        SCOPED_TRACE(gap);
        pages->clearRequests();
        if (gap >= 0)
            QTimer::singleShot(gap, edit, &QAction::trigger);
        history->trigger();
        if (gap < 0)
            edit->trigger();
        const auto onAccount = [&] {
            return window.browser()->hasDocument() &&
                   evaluate(window.browser(), "location.pathname").toString() == accountPage;
        };
        EXPECT_TRUE(waitFor(onAccount, 10000));
        // Whatever the history brings has come by now.
        runFor(300);
        EXPECT_TRUE(onAccount());
        EXPECT_EQ(pages->requestsFor(accountPage).size(), 1);
        EXPECT_EQ(pages->requestsFor(accountPage).value(0).query, "ID=bob");
        EXPECT_FALSE(window.refusalNotice()->isVisible());
        closeDialogs();
    }
    pages->setBody(accountPage, "<html><body><p>account</p></body></html>");
}

} // namespace
