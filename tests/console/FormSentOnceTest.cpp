// Each operator command of the console's page dialogs happens once: a form a
// dialog's page sends reaches the server once, however the operator repeats
// it, and the dialog acts once on its answer; after a payment the account
// window shows the account as the server made it after the payment.
#include "MoneyDialogsFixture.h"
#include "OperatorInput.h"

#include "console/app/ConsoleEnd.h"
#include "console/app/csControlObject.h"
#include "console/dialogs/frmNewShift.h"
#include "console/dialogs/frmOrderedServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace ov::console;
using namespace ov::test;

namespace {

const QString booked = QStringLiteral("/ovm/booked.asp");

// A dialog's page: one form that books by POST, with a field and a button.
QByteArray bookingPage()
{
    return "<html><body><div id=\"ovInstance\"><form method=\"post\" action=\"/ovm/booked.asp\">"
           "<input type=\"text\" id=\"amount\" name=\"amount\" value=\"10\">"
           "<button type=\"submit\" id=\"book\" style=\"width:120px;height:30px\">Book</button></form>"
           "<button type=\"button\" id=\"cmdCancel\" style=\"width:120px;height:30px\">Cancel</button></div></body></html>";
}

class FormSentOnce : public MoneyDialogsFixture {
protected:
    static void SetUpTestSuite()
    {
        MoneyDialogsFixture::SetUpTestSuite();
        orders = new frmOrderedServices(*host);
        newShift = new frmNewShift;
        // The answer of every booking reports the dialog's success on load.
        server->setBody(booked, "<html id=\"ovInstance\"><body id=\"cmdSuccess\"><p>booked</p></body></html>");
    }

    void TearDown() override
    {
        MoneyDialogsFixture::TearDown();
        for (PageDialog* dialog : std::initializer_list<PageDialog*>{orders, newShift})
            if (dialog->isLoaded())
                dialog->window()->close();
    }

    struct DialogCase {
        const char* name;
        QString page;
        PageDialog* dialog;
        std::function<void()> open;
        bool modal; // its opening returns once it has closed
        int mainReloads;
    };
    struct Repeat {
        const char* name;
        std::function<void(OperatorInput&, const std::function<void()>&)> repeat;
    };
    static inline const Repeat repeats[] = {
        {"a double-click", [](OperatorInput& input, const std::function<void()>& between) { input.doubleClick("book", between); }},
        {"Enter twice", [](OperatorInput& input, const std::function<void()>& between) { input.pressEnterTwice("amount", between); }},
    };

    // Opens the dialog and books on its page as the repeat does, while the
    // server holds the booking's answer. The operator's second click or key
    // comes once the first one's booking has reached the server. Whether the
    // dialog closed on the answer.
    bool bookTwice(const DialogCase& d, const Repeat& r)
    {
        SetUp();
        server->hold(booked);
        bool operated = false;
        const auto operate = [&] {
            PageView* view = d.dialog->browser();
            const bool shown = waitFor([&] { return view->hasDocument() && view->url().path() == d.page; });
            EXPECT_TRUE(shown);
            if (shown) {
                runFor(100);
                OperatorInput input(view);
                r.repeat(input, [] { EXPECT_TRUE(waitFor([] { return !server->requestsFor(booked).isEmpty(); })); });
                // A second booking would be on the wire by now.
                runFor(300);
            }
            server->release(booked);
            operated = true;
        };
        const Watchdog watchdog(d.dialog);
        if (d.modal) {
            // Inside the dialog's own loop.
            QTimer::singleShot(0, operate);
            d.open();
        } else {
            d.open();
            operate();
        }
        const bool closed = waitFor([&] { return operated && !d.dialog->isShown(); });
        runFor(300);
        return closed;
    }

    // A payment for c-7 opened and its form sent, the server holding the
    // answer, which reports the command given. Whether the form reached the server.
    static bool sendHeldPayment(const char* command)
    {
        server->setBody(booked, reportingPage("ovAddPayment.asp", command));
        return sendHeldForm(payment, QStringLiteral("/ovm/ovAddPayment.asp"),
                            [] { payment->ShowForm("AddPayment", "c-7", 12, 2.5, -1, "Members"); });
    }

    // The dialog opened on its page and the page's form sent, the server
    // holding the answer. Whether the form reached the server.
    static bool sendHeldForm(PageDialog* dialog, const QString& page, const std::function<void()>& open)
    {
        server->hold(booked);
        open();
        PageView* view = dialog->browser();
        if (!waitFor([&] { return view->hasDocument() && view->url().path() == page; }))
            return false;
        runFor(100);
        OperatorInput(view).click("book");
        return waitFor([] { return !server->requestsFor(booked).isEmpty(); });
    }

    // What the console's last box says once its server has gone: its text
    // and its informative text. The console's end is caught, not made.
    struct LastBox {
        QString text;
        QString named;
        std::optional<int> ended;
    };
    static LastBox serverLost()
    {
        LastBox last;
        ConsoleEnd::reset();
        ConsoleEnd::setEndAction([&](int code) { last.ended = code; });
        QTimer::singleShot(100, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                last.text = box->text();
                last.named = box->informativeText();
                box->close();
            }
        });
        csControlObject().serverLost();
        ConsoleEnd::setEndAction({});
        ConsoleEnd::reset();
        return last;
    }

    // What the payment page's answer brings about: a receipt or a notice.
    struct PaymentAnswer {
        const char* command;
        int receipts;
        int notices;
    };
    static inline const PaymentAnswer answers[] = {{"cmdSuccessPrint", 1, 0}, {"cmdSuccess", 0, 1}};

    static inline frmOrderedServices* orders = nullptr;
    static inline frmNewShift* newShift = nullptr;
};

// Double-click on the page's button, Enter twice in its field: the server
// answers slowly, and the booking reaches it once; the dialog acts on its
// success once (it closes, and the payment reloads the main pane once).
TEST_F(FormSentOnce, EachDialogsFormReachesTheServerOnce)
{
    const DialogCase dialogs[] = {
        {"Order List", "/ovm/ovOrders.asp", orders, [] { orders->ShowForm("cmdView", 0); }, false, 0},
        {"Payment", "/ovm/ovAddPayment.asp", payment, [] { payment->ShowForm("AddPayment", "c-7", 12, 2.5, -1, "Members"); },
         false, 1},
        {"Points Redemption", "/ovm/OVCustomerRedeemPoints.asp", redeem, [] { redeem->ShowForm("cmdRedeem", "c-7"); },
         false, 0},
        {"New Shift", "/ovm/ovNewShift.asp", newShift, [] { newShift->ShowForm("NewShift"); }, true, 0},
    };
    for (const auto& d : dialogs) {
        server->setBody(d.page, bookingPage());
        for (const auto& r : repeats) {
            SCOPED_TRACE(std::string(d.name) + ", " + r.name);
            ASSERT_TRUE(bookTwice(d, r));
            const QList<RecordedRequest> sent = server->requestsFor(booked);
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.first().method, "POST");
            EXPECT_EQ(sent.first().body, "amount=10");
            EXPECT_EQ(host->mainReloads, d.mainReloads);
        }
        server->clearBody(d.page);
    }
}

// How pages send their forms: the browser's own sending, stopped by a check
// that fails; the page stopping the event, checking and sending the form
// itself, there and then or a moment later; a button whose click handler
// sends the form by script. Each book once however the operator repeats.
struct SendingPattern {
    const char* name;
    QByteArray form;   // the form element's opening tag and its button
    QByteArray script; // what the page runs on its form
};

const SendingPattern sendingPatterns[] = {
    {"onsubmit returns the check",
     "<form id=\"f\" method=\"post\" action=\"/ovm/booked.asp\" onsubmit=\"return check()\">"
     "<button type=\"submit\" id=\"book\" style=\"width:120px;height:30px\">Book</button>",
     ""},
    {"preventDefault, then submit()",
     "<form id=\"f\" method=\"post\" action=\"/ovm/booked.asp\">"
     "<button type=\"submit\" id=\"book\" style=\"width:120px;height:30px\">Book</button>",
     "form.addEventListener('submit', function (e) { e.preventDefault(); if (check()) this.submit(); });"},
    {"preventDefault, then submit() from a timer",
     "<form id=\"f\" method=\"post\" action=\"/ovm/booked.asp\">"
     "<button type=\"submit\" id=\"book\" style=\"width:120px;height:30px\">Book</button>",
     "form.addEventListener('submit', function (e) { e.preventDefault();"
     " if (check()) setTimeout(function () { form.submit(); }, 0); });"},
    {"a button's click handler calls submit()",
     "<form id=\"f\" method=\"post\" action=\"/ovm/booked.asp\">"
     "<button type=\"button\" id=\"book\" style=\"width:120px;height:30px\" "
     "onclick=\"if (check()) this.form.submit()\">Book</button>",
     ""},
    {"a button's click handler calls requestSubmit()",
     "<form id=\"f\" method=\"post\" action=\"/ovm/booked.asp\">"
     "<button type=\"button\" id=\"book\" style=\"width:120px;height:30px\" "
     "onclick=\"if (check()) this.form.requestSubmit()\">Book</button>",
     ""},
};

// The page of a pattern; its check fails while the amount is empty.
QByteArray patternPage(const SendingPattern& pattern, const char* amount = "10")
{
    return QByteArray("<html><body><div id=\"ovInstance\">") + pattern.form +
           "<input type=\"text\" id=\"amount\" name=\"amount\" value=\"" + amount + "\"></form></div><script>"
           "var form = document.getElementById('f');"
           "function check() { return document.getElementById('amount').value !== ''; }" +
           pattern.script + "</script></body></html>";
}

// Every pattern in the Payment dialog and in New Shift (a modal showing):
// a double-click and Enter twice each book once, and the dialog closes on
// the answer.
TEST_F(FormSentOnce, APagesOwnSendingGoesOnce)
{
    const DialogCase dialogs[] = {
        {"Payment", "/ovm/ovAddPayment.asp", payment, [] { payment->ShowForm("AddPayment", "c-7", 12, 2.5, -1, "Members"); },
         false, 1},
        {"New Shift", "/ovm/ovNewShift.asp", newShift, [] { newShift->ShowForm("NewShift"); }, true, 0},
    };
    for (const auto& d : dialogs) {
        for (const SendingPattern& pattern : sendingPatterns) {
            server->setBody(d.page, patternPage(pattern));
            for (const auto& r : repeats) {
                SCOPED_TRACE(std::string(d.name) + ", " + pattern.name + ", " + r.name);
                ASSERT_TRUE(bookTwice(d, r));
                const QList<RecordedRequest> sent = server->requestsFor(booked);
                ASSERT_EQ(sent.size(), 1);
                EXPECT_EQ(sent.first().method, "POST");
                EXPECT_EQ(sent.first().body, "amount=10");
            }
        }
        server->clearBody(d.page);
    }
}

// A check that fails stops the sending and holds nothing back: the operator
// fills the field in and the next click books, once.
TEST_F(FormSentOnce, AStoppedSendingHoldsNothingBack)
{
    const QString page = QStringLiteral("/ovm/ovAddPayment.asp");
    for (const SendingPattern& pattern : sendingPatterns) {
        SCOPED_TRACE(pattern.name);
        SetUp();
        server->setBody(page, patternPage(pattern, ""));
        const Watchdog watchdog(payment);
        payment->ShowForm("AddPayment", "c-7", 12, 2.5, -1, "Members");
        PageView* view = payment->browser();
        ASSERT_TRUE(waitFor([&] { return view->hasDocument() && view->url().path() == page; }));
        runFor(100);
        OperatorInput input(view);
        input.click("book");
        runFor(300);
        EXPECT_TRUE(server->requestsFor(booked).isEmpty());
        evaluate(view, "document.getElementById('amount').value = '7'; true");
        input.click("book");
        ASSERT_TRUE(waitFor([&] { return !payment->isShown(); }));
        runFor(300);
        const QList<RecordedRequest> sent = server->requestsFor(booked);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().body, "amount=7");
    }
    server->clearBody(page);
}

// The operator closes the Payment dialog, by its close box or Escape, while
// its form is on its way: the request is kept and booked once, and its
// outcome shows when it comes: the receipt printed as for an open dialog, or
// a notice in the main window naming the customer and the amount.
TEST_F(FormSentOnce, AClosedDialogsFormIsAnswered)
{
    const QString page = QStringLiteral("/ovm/ovAddPayment.asp");
    const struct {
        const char* name;
        void (*close)(PageDialog*);
    } closings[] = {
        {"close box", [](PageDialog* dialog) { dialog->window()->close(); }},
        {"Escape", [](PageDialog* dialog) {
             QWidget* keys = dialog->window()->focusWidget();
             QTest::keyClick(keys ? keys : dialog->window(), Qt::Key_Escape);
         }},
        // The page still shows while its form is on its way: its Cancel cannot
        // call the form back, so the window goes as by its close box.
        {"the page's Cancel", [](PageDialog* dialog) {
             OperatorInput(dialog->browser()).click("cmdCancel");
             EXPECT_TRUE(waitFor([&] { return !dialog->isShown(); }));
         }},
    };
    server->setBody(page, bookingPage());
    for (const auto& closing : closings) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(closing.name) + ", " + answer.command);
            SetUp();
            const Watchdog watchdog(payment);
            ASSERT_TRUE(sendHeldPayment(answer.command));
            closing.close(payment);
            EXPECT_FALSE(payment->isShown());
            runFor(200);
            EXPECT_TRUE(host->receipts.empty());
            EXPECT_TRUE(host->notices.empty());
            server->release(booked);
            EXPECT_TRUE(waitFor([&] {
                return static_cast<int>(host->receipts.size()) == answer.receipts &&
                       static_cast<int>(host->notices.size()) == answer.notices;
            }));
            runFor(300);
            EXPECT_EQ(server->requestsFor(booked).size(), 1);
            ASSERT_EQ(static_cast<int>(host->receipts.size()), answer.receipts);
            ASSERT_EQ(static_cast<int>(host->notices.size()), answer.notices);
            if (answer.receipts) {
                EXPECT_EQ(host->receipts.front(), CountingHost::Receipt(42, 12.5, "c-7"));
            }
            if (answer.notices) {
                EXPECT_TRUE(host->notices.front().contains("12.5")) << host->notices.front().toStdString();
                EXPECT_TRUE(host->notices.front().contains("c-7")) << host->notices.front().toStdString();
            }
            EXPECT_FALSE(payment->isShown());
            EXPECT_FALSE(payment->isLoaded());
        }
    }
    server->setBody(booked, "<html id=\"ovInstance\"><body id=\"cmdSuccess\"><p>booked</p></body></html>");
    server->clearBody(page);
}

// Payment is opened again, for another customer, while the first payment's
// form is on its way, its window closed or left open. The first answer still
// reaches the desk (its receipt, or the notice naming customer and amount,
// and the main pane reloaded), and only then does the new form show, for the
// new customer: the desk learns of the first payment before it can take a
// second one.
TEST_F(FormSentOnce, PaymentOpenedAgainKeepsTheFirstAnswer)
{
    const QString page = QStringLiteral("/ovm/ovAddPayment.asp");
    const struct {
        const char* name;
        bool closeFirst;
    } firstWindows[] = {{"closed by its close box", true}, {"left open", false}};
    server->setBody(page, bookingPage());
    for (const auto& first : firstWindows) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(first.name) + ", " + answer.command);
            SetUp();
            const Watchdog watchdog(payment);
            ASSERT_TRUE(sendHeldPayment(answer.command));
            if (first.closeFirst)
                payment->window()->close();
            payment->ShowForm("AddPayment", "c-9", -1, 0, -1, "Walk-in");
            runFor(300);
            EXPECT_TRUE(host->receipts.empty());
            EXPECT_TRUE(host->notices.empty());
            server->release(booked);
            const auto secondShown = [&] {
                const QList<RecordedRequest> opened = server->requestsFor(page);
                return payment->isShown() && payment->browser()->hasDocument() && opened.size() == 2 &&
                       opened.last().query.contains("CustomerID=c-9");
            };
            EXPECT_TRUE(waitFor([&] {
                return static_cast<int>(host->receipts.size()) == answer.receipts &&
                       static_cast<int>(host->notices.size()) == answer.notices && secondShown();
            }));
            runFor(300);
            EXPECT_EQ(server->requestsFor(booked).size(), 1);
            EXPECT_EQ(host->mainReloads, 1);
            ASSERT_EQ(static_cast<int>(host->receipts.size()), answer.receipts);
            ASSERT_EQ(static_cast<int>(host->notices.size()), answer.notices);
            if (answer.receipts) {
                EXPECT_EQ(host->receipts.front(), CountingHost::Receipt(42, 12.5, "c-7"));
            }
            if (answer.notices) {
                EXPECT_EQ(host->notices.front(),
                          "The payment of 12.5 from customer c-7 was booked after its window had been closed.");
            }
            EXPECT_TRUE(secondShown());
        }
    }
    server->setBody(booked, "<html id=\"ovInstance\"><body id=\"cmdSuccess\"><p>booked</p></body></html>");
    server->clearBody(page);
}

// The account window opens an account again (the operator's "edit") and the
// server makes that page before a payment it books right after; the
// payment's success asks the window to reload while that page is on its way.
// The window ends on the account as the server made it after the payment:
// asked for again by GET once the page on its way has come.
TEST_F(FormSentOnce, APaymentsReloadShowsTheAccountAsMadeAfterThePayment)
{
    const QString account = QStringLiteral("/OVM/OVCustomer.asp");
    const auto accountPage = [](const char* balance) {
        return QByteArray("<html><body><div id=\"ovInstance\" CustomerId=\"c-7\"><p id=\"balance\">") + balance +
               "</p></div></body></html>";
    };
    server->setBody(account, accountPage("10.00"));
    customer->ShowForm("c-7");
    ASSERT_TRUE(waitFor([] { return customer->browser()->hasDocument(); }));
    server->hold(account);
    server->clearRequests();
    customer->ShowForm("c-7");
    ASSERT_TRUE(waitFor([&] { return !server->requestsFor(account).isEmpty(); }));
    // The payment books: from now on the server makes the account with its figures.
    server->setBody(account, accountPage("12.50"));
    server->setBody("/ovm/ovAddPayment.asp", reportingPage("ovAddPayment.asp", "cmdSuccess"));
    payment->ShowForm("AddPayment", "c-7", -1, 0, -1, "Members");
    ASSERT_TRUE(waitFor([] { return payment->reader().SelectedCommand() == "cmdSuccess"; }));
    server->release(account);
    const auto balance = [] { return evaluate(customer->browser(), "document.getElementById('balance') ? "
                                                                   "document.getElementById('balance').textContent : ''"); };
    EXPECT_TRUE(waitFor([&] { return customer->browser()->hasDocument() && balance().toString() == "12.50"; }));
    runFor(500);
    EXPECT_EQ(balance().toString(), "12.50");
    const QList<RecordedRequest> asked = server->requestsFor(account);
    ASSERT_EQ(asked.size(), 2);
    for (const RecordedRequest& request : asked) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.query, "ID=c-7");
    }
    server->setBody(account, ovmPage("OVCustomer.asp"));
    server->clearBody("/ovm/ovAddPayment.asp");
}

// The server goes away (the console's call waited its 60 s) while a payment's
// form is on its way, its window left open or closed: the console's last box
// keeps its text and names the payment left unanswered, customer and amount,
// so the desk checks the account before taking the money again. A payment
// that has its answer is no longer named.
TEST_F(FormSentOnce, TheEndAfterTheServerWentNamesThePaymentLeftUnanswered)
{
    const QString page = QStringLiteral("/ovm/ovAddPayment.asp");
    server->setBody(page, bookingPage());
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "closed by its close box" : "left open");
        SetUp();
        const Watchdog watchdog(payment);
        ASSERT_TRUE(sendHeldPayment("cmdSuccess"));
        if (closeFirst)
            payment->window()->close();
        const LastBox last = serverLost();
        EXPECT_EQ(last.text, "OV Server is unavailable! The application will terminate!");
        EXPECT_EQ(last.named, "Sent to the server and not answered (check the account before taking the money again):\n"
                              "Payment: customer c-7, amount 2.5");
        EXPECT_EQ(last.ended, 0);
        server->release(booked);
        EXPECT_TRUE(waitFor([] { return consoleContext().moneyInFlight.pending().isEmpty(); }));
        runFor(300);
    }
    server->setBody(booked, "<html id=\"ovInstance\"><body id=\"cmdSuccess\"><p>booked</p></body></html>");
    server->clearBody(page);
}

// The other windows that take or grant money name theirs the same way, each
// with what it was opened with: the credit on a bill, a customer's points,
// a visitor's ticket at a workstation, a member's logon with a payment. The
// window left open or closed by its close box; once answered, none is named.
TEST_F(FormSentOnce, TheEndAfterTheServerWentNamesEachMoneyCommandLeftUnanswered)
{
    struct MoneyCase {
        const char* name;
        PageDialog* dialog;
        QString page;
        std::function<void()> open;
        const char* line;
    };
    const MoneyCase cases[] = {
        {"Allow Credit", credit, QStringLiteral("/ovm/ovCustomerAllowCredit.asp"),
         [] { credit->ShowForm("AllowCredit", 42, 1.25); }, "Allow Credit: bill 42, amount 1.25"},
        {"Points Redemption", redeem, QStringLiteral("/ovm/OVCustomerRedeemPoints.asp"),
         [] { redeem->ShowForm("cmdRedeem", "c-7"); }, "Points Redemption: customer c-7"},
        {"Logon Visitor", cards, QStringLiteral("/ovm/OVLogonCard.asp"), [] { cards->ShowForm("cmdLogon", "PC05"); },
         "Logon Visitor: workstation PC05"},
        {"Logon Member", logon, QStringLiteral("/ovm/OVLogonCustomer.asp"),
         [] { logon->ShowForm("cmdLogon", "c-9", "p", {}, ov::Currency::fromRaw(35000), 31, "PC02"); },
         "Logon Member: customer c-9, amount 3.5"},
    };
    for (const MoneyCase& c : cases) {
        server->setBody(c.page, bookingPage());
        for (const bool closeFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (closeFirst ? ", closed by its close box" : ", left open"));
            SetUp();
            const Watchdog watchdog(c.dialog);
            ASSERT_TRUE(consoleContext().moneyInFlight.pending().isEmpty());
            ASSERT_TRUE(sendHeldForm(c.dialog, c.page, c.open));
            if (closeFirst)
                c.dialog->window()->close();
            const LastBox last = serverLost();
            EXPECT_EQ(last.text, "OV Server is unavailable! The application will terminate!");
            EXPECT_EQ(last.named, QStringLiteral("Sent to the server and not answered (check the account before "
                                                 "taking the money again):\n") +
                                      QString::fromLatin1(c.line));
            EXPECT_EQ(last.ended, 0);
            server->release(booked);
            EXPECT_TRUE(waitFor([] { return consoleContext().moneyInFlight.pending().isEmpty(); }));
            runFor(300);
        }
        server->clearBody(c.page);
    }
}

} // namespace
