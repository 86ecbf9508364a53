// Each dialog's request and the effect of each outcome its page reports, on
// load (a result page) and on a click (a button of the page).
#include "MoneyDialogsFixture.h"

#include <QTest>

using namespace ov::console;
using namespace ov::test;

namespace {

// Hidden means the window is gone but the page is still loaded behind it; Unloaded means the page
// has been let go as well.
enum class Ending { Stays, Hidden, Unloaded };

// What one outcome caused outside its own dialog. Everything starts at zero or false, so an
// expectation names just the fields that should differ. The fields are filled by position in
// effectsNow, so their order here matters, and a new one must also be compared in expectEffects.
struct Effects {
    int receipts = 0;
    int tickets = 0;
    int billRefreshes = 0;
    int mainReloads = 0;
    int accountLists = 0;
    int boxes = 0;
    bool paymentShown = false;
    bool redeemShown = false;
};

// How to open one dialog, and the request that opening must send. The path on the server and the
// fixture file are separate because the two customer openings use the same file under different
// folders. The query is the encoded text as it arrives at the server, and header says whether the
// request must carry Authorization.
struct Opening {
    const char* name;
    std::function<PageDialog*()> dialog;
    std::function<void()> open;
    QString path;
    QString page; // the fixture file
    QString query;
    bool header;
};

// The command doubles as the id of the button that reports it, so the same text serves for a
// result page and for a click.
struct Outcome {
    QString command;
    Ending ending;
    Effects effects;
};

struct Row {
    Opening opening;
    std::vector<Outcome> outcomes;
};

// Runs one opening and one outcome per round on dialogs that live as long as the suite. A round
// has to go closeAll, run, checkRequest, because the request list, the host's counters and the
// dialogs all carry over from the round before.
class MoneyLogonDialogs : public MoneyDialogsFixture {
protected:
    // Loaded is asked first, so that Hidden is left for a dialog that still holds its page.
    static Ending endingOf(PageDialog* dialog)
    {
        if (!dialog->isLoaded())
            return Ending::Unloaded;
        return dialog->isShown() ? Ending::Stays : Ending::Hidden;
    }

    // The payment and redemption dialogs count as opened by another dialog only.
    static Effects effectsNow(const PageDialog* self)
    {
        // A dialog under test is shown by its own opening, so it must not count as an effect of
        // its outcome: in the payment rows paymentShown stays false even while the payment dialog
        // is open, but a payment dialog opened from the customer dialog sets it.
        return {static_cast<int>(host->receipts.size()), static_cast<int>(host->tickets.size()), host->billRefreshes,
                host->mainReloads, host->accountLists, messageBoxes(), self != payment && payment->isShown(),
                self != redeem && redeem->isShown()};
    }

    // Every dialog closed, and its browser done with the blank page an unload leaves.
    void closeAll()
    {
        for (PageDialog* dialog : dialogs())
            if (dialog->isLoaded())
                dialog->window()->close();
        // Closing can itself start a load and touch the counters, so the wait comes before both
        // are reset. Clearing first would let leftovers of this round show up in the next one.
        EXPECT_TRUE(waitFor([] { return noPageLoading(); }));
        *host = CountingHost();
        server->clearRequests();
    }

    // Opens the page and lets it report the command, on load or by a click.
    void run(const Opening& opening, const QString& command, bool onLoad)
    {
        PageDialog* dialog = opening.dialog();
        const QByteArray plain = ovmPage(opening.page);
        // For a result page the command is written into the body's id, so it is reported without
        // any input; otherwise the page is served as it is and its button is clicked further down.
        if (onLoad)
            server->setBody(opening.path, reportingPage(opening.page, command));
        else
            server->setBody(opening.path, plain);
        // The reader keeps its last command. Without this reset, a round with the same command as
        // the one before, as on load and then on a click, would pass the final wait before its
        // page had reported anything.
        dialog->reader().resetResults();
        opening.open();
        if (!onLoad) {
            // The browser may still hold a blank or earlier document, so a document alone is not
            // enough: its path must be the one just opened before the click is sent.
            ASSERT_TRUE(waitFor([&] { return dialog->browser()->hasDocument() && dialog->browser()->url().path() == opening.path; }));
            clickIn(dialog->browser(), command);
        }
        ASSERT_TRUE(waitFor([&] { return dialog->reader().ValidCommand() && dialog->reader().SelectedCommand() == command; }));
    }

    // Looks at the first request since closeAll cleared the list, which is the one the opening
    // sent; a later reload of the same path does not disturb the check.
    void checkRequest(const Opening& opening, const std::string& label)
    {
        const QList<RecordedRequest> requests = server->requestsFor(opening.path);
        ASSERT_FALSE(requests.isEmpty()) << label;
        EXPECT_EQ(requests.first().query, opening.query) << label;
        EXPECT_EQ(requests.first().hasHeader("Authorization"), opening.header) << label;
        if (opening.header) {
            EXPECT_EQ(requests.first().header("Authorization"), "Basic b3A6cHc=") << label;
        }
    }
};

// Compares field by field, so that a failure names the counter that is off, and uses EXPECT so
// that one wrong counter does not hide the others.
void expectEffects(const Effects& got, const Effects& want, const std::string& label)
{
    EXPECT_EQ(got.receipts, want.receipts) << label;
    EXPECT_EQ(got.tickets, want.tickets) << label;
    EXPECT_EQ(got.billRefreshes, want.billRefreshes) << label;
    EXPECT_EQ(got.mainReloads, want.mainReloads) << label;
    EXPECT_EQ(got.accountLists, want.accountLists) << label;
    EXPECT_EQ(got.boxes, want.boxes) << label;
    EXPECT_EQ(got.paymentShown, want.paymentShown) << label;
    EXPECT_EQ(got.redeemShown, want.redeemShown) << label;
}

// Turns an ending into text, so that a failed comparison reads as "hidden" against "stays" and not
// as two numbers.
const char* endingName(Ending ending)
{
    switch (ending) {
    case Ending::Stays: return "stays";
    case Ending::Hidden: return "hidden";
    case Ending::Unloaded: return "unloaded";
    }
    return "";
}

// Each row is one opening with the outcomes its page can report, and each outcome is tried on load
// and on a click. The command alone does not decide the ending: cmdClose unloads the payment
// dialog but leaves the member logon open, and cmdSuccessPrint hides the member logon but leaves
// the visitor logon showing.
TEST_F(MoneyLogonDialogs, EachOpeningSendsItsRequestAndEachOutcomeActsAsItsDialogSays)
{
    const Effects none;
    // A printed payment is the one expectation here with two effects: the receipt, and the reload
    // of the main window that a plain success causes too.
    Effects printed;
    printed.receipts = 1;
    printed.mainReloads = 1;
    Effects reloaded;
    reloaded.mainReloads = 1;
    Effects box;
    box.boxes = 1;
    Effects bills;
    bills.billRefreshes = 1;
    Effects accounts;
    accounts.accountLists = 1;
    Effects paymentOpen;
    paymentOpen.paymentShown = true;
    Effects redeemOpen;
    redeemOpen.redeemShown = true;
    Effects ticket;
    ticket.tickets = 1;

    // The queries pin down escaping and number format. The customer "c 7&8" must arrive as
    // c%207%268, or its ampersand would split the query into another parameter. Currency is given
    // in raw units of a ten-thousandth, so 125000 becomes Credit=12.5 and 30000 becomes Payment=3,
    // without trailing zeros.
    const std::vector<Row> rows = {
        {{"payment", [] { return payment; },
          [] { payment->ShowForm("AddPayment", "c 7&8", -1, 12.25, -1, "Gold Members"); }, "/ovm/ovAddPayment.asp",
          "ovAddPayment.asp", "CustomerID=c%207%268&Amount=12.25&BillId=-1&CloseBillEnabled=-1&Group=Gold%20Members",
          false},
         {{"cmdSuccessPrint", Ending::Unloaded, printed},
          {"cmdSuccess", Ending::Unloaded, reloaded},
          {"cmdCancel", Ending::Unloaded, none},
          {"cmdClose", Ending::Unloaded, none},
          {"cmdError", Ending::Stays, none}}},
        {{"credit", [] { return credit; }, [] { credit->ShowForm("AllowCredit", 7, 2.5); },
          "/ovm/ovCustomerAllowCredit.asp", "ovCustomerAllowCredit.asp", "BillID=7&Amount=2.5", false},
         {{"cmdSuccess", Ending::Unloaded, none},
          {"cmdCancel", Ending::Unloaded, none},
          {"cmdClose", Ending::Unloaded, none},
          {"cmdError", Ending::Stays, none}}},
        {{"member logon", [] { return logon; },
          [] { logon->ShowForm("cmdLogon", "c-7", "p&w d", ov::Currency::fromRaw(125000), ov::Currency::fromRaw(30000), 31, "PC 02"); },
          "/ovm/OVLogonCustomer.asp", "OVLogonCustomer.asp",
          "CustomerID=c-7&CustomerPassword=p%26w%20d&Credit=12.5&Payment=3&BillID=31&wsName=PC%2002", false},
         {{"cmdSuccess", Ending::Hidden, none},
          {"cmdSuccessPrint", Ending::Hidden, bills},
          {"cmdCancel", Ending::Hidden, none},
          {"cmdClose", Ending::Stays, none},
          {"cmdOK", Ending::Stays, none},
          {"cmdError", Ending::Stays, box}}},
        {{"visitor logon", [] { return cards; }, [] { cards->ShowForm("cmdLogon", "PC 02"); }, "/ovm/OVLogonCard.asp",
          "OVLogonCard.asp", "action=GenerateNew&wsName=PC%2002", true},
         {{"cmdSuccess", Ending::Hidden, none},
          {"cmdCancel", Ending::Hidden, none},
          {"cmdSuccessPrint", Ending::Stays, none},
          {"cmdClose", Ending::Stays, none},
          {"cmdError", Ending::Stays, box}}},
        {{"new customer", [] { return customer; }, [] { customer->ShowForm("cmdAddNew"); }, "/ovm/OVCustomer.asp",
          "OVCustomer.asp", "command=AddNew", true},
         {{"cmdSuccess", Ending::Hidden, accounts},
          {"cmdCancel", Ending::Hidden, accounts},
          {"cmdClose", Ending::Stays, none},
          {"cmdError", Ending::Stays, none},
          {"CustomerPayment", Ending::Stays, paymentOpen},
          {"cmdRedeemPoints", Ending::Stays, redeemOpen}}},
        {{"customer account", [] { return customer; }, [] { customer->ShowForm("c 7&8"); }, "/OVM/OVCustomer.asp",
          "OVCustomer.asp", "ID=c%207%268", true},
         {{"cmdSuccess", Ending::Hidden, accounts}}},
        {{"customer selection", [] { return customerID; }, [] { customerID->ShowForm("CustomerFrom", "PC01"); },
          "/ovm/ovSelectCustomer.asp", "ovSelectCustomer.asp", "", false},
         {{"cmdSuccess", Ending::Hidden, redeemOpen},
          {"cmdCancel", Ending::Hidden, none},
          {"cmdClose", Ending::Stays, none},
          {"cmdError", Ending::Stays, box}}},
        {{"redemption", [] { return redeem; }, [] { redeem->ShowForm("cmdRedeem", "c 7"); },
          "/ovm/OVCustomerRedeemPoints.asp", "OVCustomerRedeemPoints.asp", "customer=c%207", false},
         {{"cmdSuccess", Ending::Hidden, none},
          {"cmdSuccessPrint", Ending::Hidden, ticket},
          {"cmdCancel", Ending::Hidden, none},
          {"cmdClose", Ending::Stays, none},
          {"cmdError", Ending::Stays, box}}},
    };
    for (const Row& row : rows) {
        for (const Outcome& outcome : row.outcomes) {
            for (const bool onLoad : {true, false}) {
                const std::string label = std::string(row.opening.name) + " " + outcome.command.toStdString() +
                                          (onLoad ? " on load" : " on a click");
                closeAll();
                run(row.opening, outcome.command, onLoad);
                checkRequest(row.opening, label);
                // Nothing waits between the command being read and these checks, so a dialog has
                // to have acted on its command by then; one that acts later is seen in its old
                // state.
                EXPECT_STREQ(endingName(endingOf(row.opening.dialog())), endingName(outcome.ending)) << label;
                expectEffects(effectsNow(row.opening.dialog()), outcome.effects, label);
            }
        }
    }
    // The account page under the upper-case folder gets its body once, in the suite's set-up, so
    // it is put back and not cleared. The other paths had a body just for this test, the last of
    // them still reporting from its final rounds.
    server->setBody("/OVM/OVCustomer.asp", ovmPage("OVCustomer.asp"));
    for (const char* page : {"/ovm/ovAddPayment.asp", "/ovm/ovCustomerAllowCredit.asp", "/ovm/OVLogonCustomer.asp",
                             "/ovm/OVLogonCard.asp", "/ovm/OVCustomer.asp", "/ovm/ovSelectCustomer.asp",
                             "/ovm/OVCustomerRedeemPoints.asp"})
        server->clearBody(page);
}

// Escape in a page dialog does what its page's Cancel does: the key goes to
// the page, as the operator presses it.
TEST_F(MoneyLogonDialogs, EscapeDoesWhatCancelDoes)
{
    // Cancelling a new customer is the one case below that reaches the main window: it asks for
    // the accounts list.
    Effects accounts;
    accounts.accountLists = 1;
    const struct {
        const char* name;
        // A plain function pointer needs the exact return type, which is why the lambdas below
        // spell out PageDialog* and do not return their own dialog's type.
        PageDialog* (*dialog)();
        std::function<void()> open;
        QString path;
        QString page;
        Ending ending;
        Effects effects;
    } cases[] = {
        {"payment", [] () -> PageDialog* { return payment; }, [] { payment->ShowForm("AddPayment", "c", -1, 0, -1, "G"); },
         "/ovm/ovAddPayment.asp", "ovAddPayment.asp", Ending::Unloaded, {}},
        {"credit", [] () -> PageDialog* { return credit; }, [] { credit->ShowForm("AllowCredit", 7, 2.5); },
         "/ovm/ovCustomerAllowCredit.asp", "ovCustomerAllowCredit.asp", Ending::Unloaded, {}},
        {"member logon", [] () -> PageDialog* { return logon; }, [] { logon->ShowForm("cmdLogon", "c-7", "p", {}, {}, 31, "PC"); },
         "/ovm/OVLogonCustomer.asp", "OVLogonCustomer.asp", Ending::Hidden, {}},
        {"new customer", [] () -> PageDialog* { return customer; }, [] { customer->ShowForm("cmdAddNew"); },
         "/ovm/OVCustomer.asp", "OVCustomer.asp", Ending::Hidden, accounts},
        {"redemption", [] () -> PageDialog* { return redeem; }, [] { redeem->ShowForm("cmdRedeem", "c 7"); },
         "/ovm/OVCustomerRedeemPoints.asp", "OVCustomerRedeemPoints.asp", Ending::Hidden, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closeAll();
        server->setBody(c.path, ovmPage(c.page));
        PageDialog* dialog = c.dialog();
        c.open();
        // A key sent before the page is there would go to the blank or previous document and be
        // lost.
        ASSERT_TRUE(waitFor([&] { return dialog->browser()->hasDocument() && dialog->browser()->url().path() == c.path; }));
        dialog->window()->activateWindow();
        PageView* view = dialog->browser();
        // A web view hands its focus to an inner widget, and keyClick delivers to exactly the
        // widget it is given. The key therefore goes to the focus proxy when there is one, and to
        // the view itself otherwise.
        QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
        surface->setFocus();
        QTest::keyClick(surface, Qt::Key_Escape);
        // The ending is awaited here because the key travels through the page first. The
        // comparison after it repeats the check so that a timeout reports both endings by name.
        EXPECT_TRUE(waitFor([&] { return endingOf(dialog) == c.ending; }));
        EXPECT_STREQ(endingName(endingOf(dialog)), endingName(c.ending));
        expectEffects(effectsNow(dialog), c.effects, c.name);
        server->clearBody(c.path);
    }
}

} // namespace

namespace {

class MoneyDialogEdges : public MoneyDialogsFixture {
protected:
    // Dialogs are closed by the base first, then the page bodies set by the tests are dropped.
    // Doing it here covers tests that stop early at an ASSERT. The account page under the
    // upper-case folder is not in the list, since the test that changes it sets it back.
    void TearDown() override
    {
        MoneyDialogsFixture::TearDown();
        for (const char* page : {"/ovm/ovAddPayment.asp", "/ovm/ovSelectCustomer.asp", "/ovm/OVCustomerRedeemPoints.asp",
                                 "/ovm/OVOptions.asp"})
            server->clearBody(page);
    }

    // Must come before the opening it is meant for, as the body is what the next request of that
    // path receives.
    static void report(const QString& path, const QString& page, const QString& command)
    {
        server->setBody(path, reportingPage(page, command));
    }

    // A ShowForm argument that is not a command is taken as the customer's ID, so this opens an
    // existing account. It also counts as the first account page load in customerPageLoads.
    static void openCustomerAccount()
    {
        customer->ShowForm("c 7&8");
        ASSERT_TRUE(waitFor([] { return customer->browser()->hasDocument(); }));
    }

    static int customerPageLoads() { return static_cast<int>(server->requestsFor("/OVM/OVCustomer.asp").size()); }
};

// The receipt is of what the server booked, not of what opened the dialog.
TEST_F(MoneyDialogEdges, PrintedPaymentPrintsOneReceiptFromTheResultMarker)
{
    report("/ovm/ovAddPayment.asp", "ovAddPayment.asp", "cmdSuccessPrint");
    // Every value here differs from the expected receipt: customer "other", bill 5 and amount 99
    // go in, while 42, 12.5 and "c-7" must come out of the result page.
    payment->ShowForm("AddPayment", "other", 5, 99, 0, "");
    ASSERT_TRUE(waitFor([] { return !host->receipts.empty() && !payment->isLoaded(); }));
    // Gives a second receipt time to appear; checking at once would prove just that there was at
    // least one.
    runFor(200);
    ASSERT_EQ(host->receipts.size(), 1u);
    EXPECT_EQ(host->receipts.front(), CountingHost::Receipt(42, 12.5, "c-7"));
}

TEST_F(MoneyDialogEdges, PaymentOverTheCustomerAccountsListReloadsTheListAndTheCustomerDialog)
{
    host->shownList = 4;
    openCustomerAccount();
    report("/ovm/ovAddPayment.asp", "ovAddPayment.asp", "cmdSuccess");
    payment->ShowForm("AddPayment", "c 7&8", -1, 0, -1, "Members");
    // The opening makes one load and the payment's success the second, so 2 means the account page
    // was fetched again exactly once so far.
    ASSERT_TRUE(waitFor([] { return customerPageLoads() == 2; }));
    EXPECT_FALSE(payment->isLoaded());
    EXPECT_EQ(host->mainReloads, 1);
    EXPECT_TRUE(customer->isShown());
}

// The account window shows the answer of a top-up form sent by POST; a
// payment's success reloads the window: the top-up reaches the server once,
// and the window shows the account page as its opening asked for it.
TEST_F(MoneyDialogEdges, APaymentsReloadNeverSendsTheAccountsFormAgain)
{
    // The form's action is a bare query, so it posts to the account page's own path and replaces
    // the ID in the address. The browser then shows the answer to a POST, and simply reloading
    // that would send the form again.
    const QByteArray topUp = "<form method=\"post\" action=\"?topup=10\"><input type=\"hidden\" name=\"amount\" "
                             "value=\"10\"><button type=\"submit\" id=\"topUp\">Top up 10</button></form></body>";
    server->setBody("/OVM/OVCustomer.asp", ovmPage("OVCustomer.asp").replace("</body>", topUp));
    // The query string tells the two states of the window apart: "?topup=10" after the form,
    // "?ID=c%207%268" once the account has been opened afresh. The document is checked first, so
    // no script runs in an empty browser.
    const auto shows = [](const char* search) {
        return customer->browser()->hasDocument() &&
               evaluate(customer->browser(), "location.search").toString() == QLatin1String(search);
    };
    openCustomerAccount();
    clickIn(customer->browser(), "topUp");
    ASSERT_TRUE(waitFor([&] { return shows("?topup=10"); }));
    report("/ovm/ovAddPayment.asp", "ovAddPayment.asp", "cmdSuccess");
    payment->ShowForm("AddPayment", "c 7&8", -1, 0, -1, "Members");
    EXPECT_TRUE(waitFor([&] { return shows("?ID=c%207%268"); }));
    // A repeated POST could arrive after the account page is already showing, so the counts are
    // taken half a second later.
    runFor(500);
    const QList<RecordedRequest> posts = server->requestsFor("/OVM/OVCustomer.asp", "POST");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().body, "amount=10");
    const QList<RecordedRequest> gets = server->requestsFor("/OVM/OVCustomer.asp", "GET");
    // One GET for the opening and one for the reload. The last must carry the same query and
    // Authorization as an opening does.
    ASSERT_EQ(gets.size(), 2);
    EXPECT_EQ(gets.last().query, "ID=c%207%268");
    EXPECT_EQ(gets.last().header("Authorization"), "Basic b3A6cHc=");
    server->setBody("/OVM/OVCustomer.asp", ovmPage("OVCustomer.asp"));
}

TEST_F(MoneyDialogEdges, AccountPaymentOpensOnlyWithAShiftAndKeepsTheAccountOpen)
{
    // The round without a shift goes first: the payment dialog opened in the other round is not
    // closed inside the loop and would still be showing.
    for (const bool shift : {false, true}) {
        consoleContext().shiftActive = shift;
        server->clearRequests();
        openCustomerAccount();
        clickIn(customer->browser(), "CustomerPayment");
        ASSERT_TRUE(waitFor([] { return customer->reader().SelectedCommand() == "CustomerPayment"; }));
        EXPECT_EQ(payment->isShown(), shift);
        EXPECT_TRUE(customer->isShown());
        if (shift) {
            ASSERT_TRUE(waitFor([] { return !server->requestsFor("/ovm/ovAddPayment.asp").isEmpty(); }));
            // A payment from the account is tied to no bill: it starts at amount 0 with BillId=-1,
            // and the customer's ID is escaped again for the new query.
            EXPECT_EQ(server->requestsFor("/ovm/ovAddPayment.asp").first().query,
                      "CustomerID=c%207%268&Amount=0&BillId=-1&CloseBillEnabled=-1&Group=Members");
        }
        // Otherwise the next round's wait for CustomerPayment would be met by this round's
        // command, before its own click has had any effect.
        customer->reader().resetResults();
    }
}

// Credit 0 whatever the page says; expiration days beyond 16 bits go on whole.
TEST_F(MoneyDialogEdges, RedemptionPrintsItsTicketOnlyWithAShiftAndClosesEitherWay)
{
    for (const bool shift : {true, false}) {
        consoleContext().shiftActive = shift;
        host->tickets.clear();
        server->clearRequests();
        openCustomerAccount();
        report("/ovm/OVCustomerRedeemPoints.asp", "OVCustomerRedeemPoints.asp", "cmdSuccessPrint");
        redeem->ShowForm("cmdRedeem", "T-200");
        ASSERT_TRUE(waitFor([] { return redeem->reader().SelectedCommand() == "cmdSuccessPrint"; }));
        EXPECT_FALSE(redeem->isShown());
        // The account page is fetched again in both rounds, one load for the opening and one for
        // the reload, so the shift decides about the ticket and not about the refresh.
        ASSERT_TRUE(waitFor([] { return customerPageLoads() == 2; })) << shift;
        // The account page's reload is done before the next round opens it again.
        ASSERT_TRUE(waitFor([] { return !customer->browser()->page()->isLoading(); })) << shift;
        if (shift) {
            ASSERT_EQ(host->tickets.size(), 1u);
            // The customer is the one given to ShowForm. 70000 shows that the days are not cut to
            // 16 bits, which would leave 70000 - 65536 = 4464.
            EXPECT_EQ(host->tickets.front(), CountingHost::Ticket("T-200", "pw9", "Visitors", 0, 3.5, 70000));
        } else {
            EXPECT_TRUE(host->tickets.empty());
        }
        redeem->reader().resetResults();
    }
}

TEST_F(MoneyDialogEdges, SelectionSuccessOpensTheRedemptionOfTheChosenCustomer)
{
    // The second page reports success with an empty CustomerId. The redemption still opens, with
    // an empty customer parameter in its request.
    const struct {
        QByteArray page;
        QString query;
    } cases[] = {
        {reportingPage("ovSelectCustomer.asp", "cmdSuccess"), "customer=c-7"},
        {"<html id=\"ovInstance\" CustomerId=\"\"><body id=\"cmdSuccess\">chosen</body></html>", "customer="},
    };
    for (const auto& c : cases) {
        server->clearRequests();
        server->setBody("/ovm/ovSelectCustomer.asp", c.page);
        // Both cases report cmdSuccess, so the reader is emptied to keep the first one's result
        // out of the second.
        customerID->reader().resetResults();
        customerID->ShowForm("CustomerFrom");
        ASSERT_TRUE(waitFor([] { return !server->requestsFor("/ovm/OVCustomerRedeemPoints.asp").isEmpty(); }));
        EXPECT_EQ(server->requestsFor("/ovm/OVCustomerRedeemPoints.asp").first().query, c.query);
        EXPECT_FALSE(customerID->isShown());
        EXPECT_TRUE(redeem->isShown());
    }
}

// Modal: ShowForm returns once the page's outcome hides the dialog; an outcome
// that leaves it open is closed here after it has been read.
TEST_F(MoneyDialogEdges, OptionsHideOnlyOnSuccessOrCancelAndStartFromAClearedReader)
{
    // cmdSuccess appears twice, on load and on a click, and the last case follows one that ended
    // with another command. staysShown is true for the commands that do not close the dialog by
    // themselves.
    const struct {
        const char* command;
        bool onLoad;
        bool staysShown;
    } cases[] = {
        {"cmdSuccess", true, false}, {"cmdCancel", false, false}, {"cmdClose", true, true},
        {"cmdError", false, true},   {"cmdSuccess", false, false},
    };
    for (const auto& c : cases) {
        const QString command = QString::fromLatin1(c.command);
        server->clearRequests();
        server->setBody("/ovm/OVOptions.asp", c.onLoad ? reportingPage("OVOptions.asp", command) : ovmPage("OVOptions.asp"));
        // Stays empty when the dialog hides by itself, because the watch below records the command
        // just while the dialog is showing. Read with a default of false, that matches staysShown
        // for success and cancel.
        std::optional<bool> shownAfterCommand;
        // The last case's command is still in the reader when the next opening starts loading.
        std::optional<bool> clearedAtOpening;
        const auto starts = QObject::connect(options->browser(), &QWebEngineView::loadStarted, [&] {
            // Just the first load counts; by the time of a later one the reader may rightly hold a
            // command again.
            if (!clearedAtOpening)
                clearedAtOpening = options->reader().SelectedCommand().isEmpty();
        });
        // ShowForm blocks until the dialog hides, so the test's own steps run from this timer,
        // inside the event loop that ShowForm keeps going.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!options->isShown())
                return;
            // Waits for this case's command, and acts on it once: a later tick must not record or
            // close a second time.
            if (options->reader().SelectedCommand() != command || shownAfterCommand)
                return;
            shownAfterCommand = options->isShown();
            // Hides the dialog from within, which lets the blocked ShowForm below return.
            options->ShowForm("cmdCancel");
        });
        // Clicks a moment after a load, for the cases whose page does not report by itself. A load
        // with an empty chain gets no click.
        const auto clicker = QObject::connect(options->browser(), &PageView::loaded, [&](const PageSnapshot& page) {
            if (!c.onLoad && !page.chain.isEmpty())
                QTimer::singleShot(50, [&] { clickIn(options->browser(), command); });
        });
        watch.start(5);
        Watchdog watchdog(options);
        options->ShowForm("ShowOptions");
        // The browser outlives this round, while both handlers refer to the round's local
        // variables, so they must be disconnected before those go out of scope.
        QObject::disconnect(clicker);
        QObject::disconnect(starts);
        const std::string label = std::string(c.command) + (c.onLoad ? " on load" : " on a click");
        EXPECT_FALSE(options->isShown()) << label;
        EXPECT_EQ(shownAfterCommand.value_or(false), c.staysShown) << label;
        EXPECT_TRUE(clearedAtOpening.value_or(false)) << label;
        // Exactly one request shows that neither the outcome nor the closing by cmdCancel fetched
        // the page again.
        ASSERT_EQ(server->requestsFor("/ovm/OVOptions.asp").size(), 1) << label;
        EXPECT_EQ(server->requestsFor("/ovm/OVOptions.asp").first().query, "") << label;
        EXPECT_FALSE(server->requestsFor("/ovm/OVOptions.asp").first().hasHeader("Authorization")) << label;
    }
}

} // namespace

namespace {

// Closing through ShowForm only hides; some dialogs then show the right-hand
// pane's page again (when it is in view), the customer account's cancel loads the accounts list.
TEST_F(MoneyDialogEdges, ShowFormCloseCommandsHideAndReloadAsEachDialogSays)
{
    // mainReloads is the count expected while the pane is in view. The member logon and the
    // customer appear twice because their two commands differ: cmdClose reloads the pane, while
    // cmdCancel does nothing more for the logon and loads the accounts list for the customer.
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<void(const QString&)> close;
        PageDialog* (*dialog)();
        const char* command;
        int mainReloads;
        int accountLists;
    } cases[] = {
        {"payment", [] { payment->ShowForm("AddPayment", "c", 1, 0, 0, ""); }, [](const QString& c) { payment->ShowForm(c); },
         []() -> PageDialog* { return payment; }, "cmdClose", 0, 0},
        {"credit", [] { credit->ShowForm("AllowCredit", 1, 0); }, [](const QString& c) { credit->ShowForm(c); },
         []() -> PageDialog* { return credit; }, "cmdCancel", 0, 0},
        {"member logon", [] { logon->ShowForm("cmdLogon"); }, [](const QString& c) { logon->ShowForm(c); },
         []() -> PageDialog* { return logon; }, "cmdClose", 1, 0},
        {"member logon", [] { logon->ShowForm("cmdLogon"); }, [](const QString& c) { logon->ShowForm(c); },
         []() -> PageDialog* { return logon; }, "cmdCancel", 0, 0},
        {"visitor logon", [] { cards->ShowForm("cmdLogon", "PC01"); }, [](const QString& c) { cards->ShowForm(c); },
         []() -> PageDialog* { return cards; }, "cmdClose", 1, 0},
        {"customer", [] { customer->ShowForm("cmdAddNew"); }, [](const QString& c) { customer->ShowForm(c); },
         []() -> PageDialog* { return customer; }, "cmdClose", 1, 0},
        {"customer", [] { customer->ShowForm("cmdAddNew"); }, [](const QString& c) { customer->ShowForm(c); },
         []() -> PageDialog* { return customer; }, "cmdCancel", 0, 1},
        {"selection", [] { customerID->ShowForm("CustomerFrom"); }, [](const QString& c) { customerID->ShowForm(c); },
         []() -> PageDialog* { return customerID; }, "cmdClose", 1, 0},
        {"redemption", [] { redeem->ShowForm("cmdRedeem", "c"); }, [](const QString& c) { redeem->ShowForm(c); },
         []() -> PageDialog* { return redeem; }, "cmdClose", 1, 0},
    };
    for (const auto& c : cases) {
        for (const bool paneVisible : {true, false}) {
            const std::string label = std::string(c.name) + " " + c.command + (paneVisible ? "" : ", pane out of view");
            *host = CountingHost();
            // Has to follow the reset, which would overwrite it with the host's default.
            host->paneVisible = paneVisible;
            // The dialogs stay loaded from one round to the next, so a page still on its way must
            // finish before the same dialog is opened again.
            ASSERT_TRUE(waitFor([] { return noPageLoading(); })) << label;
            c.open();
            ASSERT_TRUE(waitFor([&] { return c.dialog()->browser()->hasDocument(); })) << label;
            c.close(QString::fromLatin1(c.command));
            // Still loaded, unlike after the page's own cmdCancel, which unloads the payment and
            // credit dialogs.
            EXPECT_TRUE(c.dialog()->isLoaded()) << label;
            EXPECT_FALSE(c.dialog()->isShown()) << label;
            // Just the reload depends on the pane. Cancelling the customer dialog must give one
            // accounts list in both rounds, while closing it gives one reload with the pane in
            // view and none without.
            EXPECT_EQ(host->mainReloads, paneVisible ? c.mainReloads : 0) << label;
            EXPECT_EQ(host->accountLists, c.accountLists) << label;
        }
    }
}

} // namespace
