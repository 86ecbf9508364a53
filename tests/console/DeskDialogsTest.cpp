#include "CountingHost.h"
#include "DialogTestSupport.h"
#include "tests/support/QtPrinting.h"

#include "console/dialogs/frmEditBill.h"
#include "console/dialogs/frmOpenApps.h"
#include "console/dialogs/frmOrderedServices.h"
#include "console/dialogs/frmSendHtmlMessage.h"
#include "console/dialogs/frmServices.h"
#include "console/dialogs/frmWsStatusOptions.h"
#include "console/context/ConsoleContext.h"

#include <QFile>

using namespace ov::console;
using namespace ov::test;

namespace {

const QByteArray operatorHeader = QByteArrayLiteral("Basic b3A6cHc=");
const char* const wait = "Getting data from the server. Please wait!";

// The six desk dialogs on one loopback page server, with a recording main
// window and a message box that answers every message with OK.
class DeskDialogsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        useWebApplication();
        server = new FixturePageServer;
        host = new CountingHost;
        box = new frmMessageBox;
        services = new frmServices(*host);
        sendMessage = new frmSendHtmlMessage(*host);
        editBill = new frmEditBill(*host);
        orders = new frmOrderedServices(*host);
        columns = new frmWsStatusOptions(*host);
        openApps = new frmOpenApps(*host);
        services->setEditBillDialog([] { return editBill; });
        editBill->setServiceDialog([]() -> frmServices& { return *services; });
        for (PageDialog* dialog : all())
            dialog->setMessageBox(box);
        onEveryPage(box->browser(), [](const QString&) { clickIn(box->browser(), "cmdOK"); });
    }

    static std::vector<PageDialog*> all() { return {services, sendMessage, editBill, orders, columns, openApps}; }

    void SetUp() override
    {
        consoleContext().serverNameIP = server->host();
        consoleContext().serverHttpPort = server->port();
        box->setSite(consoleContext().pageSite());
        services->ShowForm("cmdCancel");
        sendMessage->ShowForm("cmdCancel");
        editBill->ShowForm("cmdCancel");
        orders->ShowForm("cmdCancel");
        columns->ShowForm("cmdCancel");
        openApps->ShowForm("cmdCancel");
        server->clearRequests();
        host->mainReloads = 0;
        host->billRefreshes = 0;
        host->list = FakeWorkstationList();
    }

    static void waitForPage(PageDialog* dialog, const QString& path)
    {
        ASSERT_TRUE(waitFor([&] { return dialog->browser()->hasDocument() && dialog->browser()->url().path() == path; }))
            << path.toStdString();
    }

    static QString bodyText(PageDialog* dialog)
    {
        return evaluate(dialog->browser(), QStringLiteral("document.body ? document.body.innerText : ''")).toString();
    }

    static int messageBoxes() { return static_cast<int>(server->requestsFor("/OVM/OVMessageBox.asp").size()); }

    static inline FixturePageServer* server = nullptr;
    static inline CountingHost* host = nullptr;
    static inline frmMessageBox* box = nullptr;
    static inline frmServices* services = nullptr;
    static inline frmSendHtmlMessage* sendMessage = nullptr;
    static inline frmEditBill* editBill = nullptr;
    static inline frmOrderedServices* orders = nullptr;
    static inline frmWsStatusOptions* columns = nullptr;
    static inline frmOpenApps* openApps = nullptr;
};

FakeWorkstationList fiveRowsSecondAndFourthSelected()
{
    FakeWorkstationList list;
    for (const char* key : {"PC01", "PC 02", "PC03", "PC&04", "PC05"})
        list.rows.push_back({key, false, {}});
    list.rows[1].selected = true;
    list.rows[3].selected = true;
    list.current = "PC03";
    return list;
}

TEST_F(DeskDialogsTest, EachOpeningSendsItsPageAndQuery)
{
    struct Row {
        const char* name;
        std::function<void()> open;
        PageDialog* dialog;
        const char* path;
        const char* query;
        bool header;
        // What the window shows while the page loads: the wait text, or the page before.
        const char* whileLoading = wait;
    };
    const Row rows[] = {
        {"add a service line", [] { services->ShowForm("cmdService", 41, "PC 02", "", 0, "c&9"); }, services,
         "/ovm/OVService.asp", "bID=41&wsName=PC%2002&customer=c%269", true},
        {"change a service line", [] { services->ShowForm("cmdEditService", 41, "PC02", "S7", 12, "c9"); }, services,
         "/ovm/OVService.asp", "bID=41&action=editservice&serviceID=S7&wsName=PC02&customer=c9&bdID=12", true},
        {"message to rows 2 and 4 of 5",
         [] {
             host->list = fiveRowsSecondAndFourthSelected();
             sendMessage->ShowForm("cmdShowDialog");
         },
         sendMessage, "/ovm/OVSendMessage.asp", "WsNo=2&wsName1=PC%2002&wsName2=PC%2604", false},
        {"message without a selection",
         [] {
             host->list = FakeWorkstationList();
             sendMessage->ShowForm("cmdShowDialog");
         },
         sendMessage,
         "/ovm/OVSendMessage.asp", "WsNo=0", false},
        {"bill 0", [] { editBill->ShowForm("cmdEditBill", 0); }, editBill, "/ovm/EditBill.asp", "billID=0", true},
        {"bill -3", [] { editBill->ShowForm("cmdEditBill", -3); }, editBill, "/ovm/EditBill.asp", "billID=-3", true},
        {"orders", [] { orders->ShowForm("cmdView", 5); }, orders, "/ovm/ovOrders.asp", "", true},
        {"status columns",
         [] {
             host->list.widths = {{"Name", 1440.f}, {"State", 0.f}};
             columns->ShowForm("cmdShowOptions", 0);
         },
         columns, "/ovm/ovwsStatusOptions.asp", "workstation=1440&state=0", false},
        {"open applications", [] { openApps->ShowForm("ShowApp", "PC 01"); }, openApps, "/ovm/ovOpenApplications.asp",
         "wsName=PC%2001", false, nullptr},
        {"open applications without a name", [] { openApps->ShowForm("ShowApp", ""); }, openApps,
         "/ovm/ovOpenApplications.asp", "wsName=", false, "?wsName=PC%2001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server->clearRequests();
        server->hold(row.path);
        row.open();
        ASSERT_TRUE(waitFor([&] { return !server->requestsFor(row.path).isEmpty(); }));
        if (row.whileLoading) {
            const QString shown = bodyText(row.dialog);
            EXPECT_TRUE(shown.contains(QLatin1String(row.whileLoading))) << shown;
        }
        server->release(row.path);
        waitForPage(row.dialog, row.path);
        const QList<RecordedRequest> sent = server->requestsFor(row.path);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].query, row.query);
        EXPECT_EQ(sent[0].hasHeader("Authorization"), row.header);
        if (row.header) {
            EXPECT_EQ(sent[0].header("Authorization"), operatorHeader);
        }
        EXPECT_TRUE(row.dialog->isShown());
    }
}

// How each dialog acts on each outcome of its page, reported by a button and
// by a result page.
TEST_F(DeskDialogsTest, EachOutcomeOfThePage)
{
    struct Row {
        const char* name;
        std::function<void()> open;
        PageDialog* dialog;
        const char* path;
        const char* outcome;
        bool shownAfter;
        int billRefreshes;
        int messageBoxes;
        std::function<void()> alsoCheck = {};
    };
    const auto openService = [] { services->ShowForm("cmdService", 41, "PC02", "", 0, "c9"); };
    const auto openMessage = [] { sendMessage->ShowForm("cmdShowDialog"); };
    const auto openBill = [] { editBill->ShowForm("cmdEditBill", 7); };
    const auto openOrders = [] { orders->ShowForm("cmdView", 0); };
    const auto openColumns = [] { columns->ShowForm("cmdShowOptions", 0); };
    const auto openApplications = [] { openApps->ShowForm("ShowApp", "PC01"); };
    const auto serviceDialogOpened = [](const char* query) {
        return [query] {
            ASSERT_TRUE(waitFor([] { return !server->requestsFor("/ovm/OVService.asp").isEmpty(); }));
            EXPECT_EQ(server->requestsFor("/ovm/OVService.asp").value(0).query, query);
            EXPECT_TRUE(services->isShown());
        };
    };
    const Row rows[] = {
        {"service done", openService, services, "/ovm/OVService.asp", "cmdSuccess", false, 1, 0,
         [] { EXPECT_TRUE(server->requestsFor("/ovm/EditBill.asp").isEmpty()); }},
        {"service cancelled", openService, services, "/ovm/OVService.asp", "cmdCancel", false, 0, 0},
        {"service closed", openService, services, "/ovm/OVService.asp", "cmdClose", false, 0, 0},
        {"service error", openService, services, "/ovm/OVService.asp", "cmdError", true, 0, 1},
        {"service done while a bill is shown",
         [&] {
             openBill();
             waitForPage(editBill, "/ovm/EditBill.asp");
             server->clearRequests();
             openService();
         },
         services, "/ovm/OVService.asp", "cmdSuccess", false, 1, 0,
         [] {
             // The bill the result page names, shown again without the operator's header.
             ASSERT_TRUE(waitFor([] { return !server->requestsFor("/ovm/EditBill.asp").isEmpty(); }));
             const RecordedRequest reload = server->requestsFor("/ovm/EditBill.asp").value(0);
             EXPECT_EQ(reload.query, "billID=41");
             EXPECT_FALSE(reload.hasHeader("Authorization"));
             EXPECT_TRUE(editBill->isShown());
         }},
        {"message sent", openMessage, sendMessage, "/ovm/OVSendMessage.asp", "cmdSuccess", false, 0, 0},
        {"message cancelled", openMessage, sendMessage, "/ovm/OVSendMessage.asp", "cmdCancel", false, 0, 0},
        {"message close ignored", openMessage, sendMessage, "/ovm/OVSendMessage.asp", "cmdClose", true, 0, 0},
        {"message error not shown", openMessage, sendMessage, "/ovm/OVSendMessage.asp", "cmdError", true, 0, 0},
        {"bill changed", openBill, editBill, "/ovm/EditBill.asp", "cmdSuccess", true, 1, 0},
        {"bill cancelled", openBill, editBill, "/ovm/EditBill.asp", "cmdCancel", false, 0, 0},
        {"bill closed", openBill, editBill, "/ovm/EditBill.asp", "cmdClose", false, 0, 0},
        {"bill error not shown", openBill, editBill, "/ovm/EditBill.asp", "cmdError", true, 0, 0},
        {"bill asks for a new line", openBill, editBill, "/ovm/EditBill.asp", "AddService", true, 0, 0,
         serviceDialogOpened("bID=41&wsName=PC%2002&customer=c9")},
        {"bill asks to change a line", openBill, editBill, "/ovm/EditBill.asp", "EditService", true, 0, 0,
         serviceDialogOpened("bID=41&action=editservice&serviceID=S%267&wsName=PC%2002&customer=c9&bdID=12")},
        {"orders done", openOrders, orders, "/ovm/ovOrders.asp", "cmdSuccess", false, 0, 0},
        {"orders cancelled", openOrders, orders, "/ovm/ovOrders.asp", "cmdCancel", false, 0, 0},
        {"orders closed", openOrders, orders, "/ovm/ovOrders.asp", "cmdClose", false, 0, 0},
        {"orders error", openOrders, orders, "/ovm/ovOrders.asp", "cmdError", true, 0, 1},
        {"columns stored", openColumns, columns, "/ovm/ovwsStatusOptions.asp", "cmdSuccess", false, 0, 0},
        {"columns cancelled", openColumns, columns, "/ovm/ovwsStatusOptions.asp", "cmdCancel", false, 0, 0},
        {"columns closed", openColumns, columns, "/ovm/ovwsStatusOptions.asp", "cmdClose", false, 0, 0},
        {"columns error not shown", openColumns, columns, "/ovm/ovwsStatusOptions.asp", "cmdError", true, 0, 0},
        {"applications done", openApplications, openApps, "/ovm/ovOpenApplications.asp", "cmdSuccess", false, 0, 0},
        {"applications cancelled", openApplications, openApps, "/ovm/ovOpenApplications.asp", "cmdCancel", false, 0, 0},
        {"applications closed", openApplications, openApps, "/ovm/ovOpenApplications.asp", "cmdClose", false, 0, 0},
        {"applications error not shown", openApplications, openApps, "/ovm/ovOpenApplications.asp", "cmdError", true, 0, 0},
    };
    for (const bool asReport : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (asReport ? ", reported by the page" : ", by a button"));
            SetUp();
            row.open();
            waitForPage(row.dialog, row.path);
            row.dialog->reader().resetResults();
            clickIn(row.dialog->browser(), (asReport ? QStringLiteral("report-") : QString()) + row.outcome);
            ASSERT_TRUE(waitFor([&] {
                return row.dialog->reader().ValidObject() && row.dialog->reader().SelectedCommand() == row.outcome;
            }));
            ASSERT_TRUE(waitFor([&] { return messageBoxes() == row.messageBoxes && !box->isShown(); }));
            EXPECT_EQ(row.dialog->isShown(), row.shownAfter);
            EXPECT_EQ(host->billRefreshes, row.billRefreshes);
            EXPECT_EQ(host->mainReloads, 0);
            if (row.alsoCheck)
                row.alsoCheck();
        }
    }
}

TEST_F(DeskDialogsTest, ClosingFromOutsideReloadsTheRightHandPaneWhereTheDialogSaysSo)
{
    struct Row {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
        PageDialog* dialog;
        const char* path;
        int paneReloads;
    };
    const Row rows[] = {
        {"service", [] { services->ShowForm("cmdService", 1, "PC01", "", 0, ""); },
         [] { services->ShowForm("cmdClose"); }, services, "/ovm/OVService.asp", 1},
        {"bill", [] { editBill->ShowForm("cmdEditBill", 1); }, [] { editBill->ShowForm("cmdClose"); }, editBill,
         "/ovm/EditBill.asp", 1},
        {"orders", [] { orders->ShowForm("cmdView", 0); }, [] { orders->ShowForm("cmdClose"); }, orders,
         "/ovm/ovOrders.asp", 1},
        {"applications", [] { openApps->ShowForm("ShowApp", "PC01"); }, [] { openApps->ShowForm("cmdClose"); },
         openApps, "/ovm/ovOpenApplications.asp", 1},
        {"message", [] { sendMessage->ShowForm("cmdShowDialog"); }, [] { sendMessage->ShowForm("cmdClose"); },
         sendMessage, "/ovm/OVSendMessage.asp", 0},
        {"columns", [] { columns->ShowForm("cmdShowOptions", 0); }, [] { columns->ShowForm("cmdClose"); }, columns,
         "/ovm/ovwsStatusOptions.asp", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        row.open();
        waitForPage(row.dialog, row.path);
        row.close();
        EXPECT_FALSE(row.dialog->isShown());
        EXPECT_EQ(host->mainReloads, row.paneReloads);
    }
}

// The result page reports its success again when it is reloaded: the reload is
// not read, so the list is loaded exactly once more.
TEST_F(DeskDialogsTest, OrdersReloadOnceOnSuccess)
{
    for (const char* click : {"cmdSuccess", "report-cmdSuccess"}) {
        SCOPED_TRACE(click);
        SetUp();
        orders->ShowForm("cmdView", 0);
        waitForPage(orders, "/ovm/ovOrders.asp");
        const qsizetype before = server->requestsFor("/ovm/ovOrders.asp").size() + (QLatin1String(click) == "cmdSuccess" ? 0 : 1);
        clickIn(orders->browser(), click);
        ASSERT_TRUE(waitFor([&] { return server->requestsFor("/ovm/ovOrders.asp").size() == before + 1; }));
        const RecordedRequest reload = server->requestsFor("/ovm/ovOrders.asp").last();
        runFor(500);
        EXPECT_EQ(server->requestsFor("/ovm/ovOrders.asp").size(), before + 1);
        EXPECT_FALSE(orders->isShown());
        // The next opening shows the list afresh and reads it again.
        orders->ShowForm("cmdView", 0);
        waitForPage(orders, "/ovm/ovOrders.asp");
        orders->reader().resetResults();
        clickIn(orders->browser(), "cmdCancel");
        ASSERT_TRUE(waitFor([] { return orders->reader().SelectedCommand() == "cmdCancel"; }));
        EXPECT_FALSE(orders->isShown());
        // The reload repeats the request of the page shown: the list opened with
        // the operator's header is asked again with it.
        const bool listShown = QLatin1String(click) == "cmdSuccess";
        EXPECT_EQ(reload.query, listShown ? "" : "report=cmdSuccess");
        EXPECT_EQ(reload.header("Authorization"), listShown ? operatorHeader : QByteArray());
    }
}

// "Mark order 7 served" is a form sent by POST whose answer reports the
// success: the reload after it asks for the list by GET, as the opening did,
// and the order reaches the server once.
TEST_F(DeskDialogsTest, OrdersReloadAfterAFormsSuccessNeverSendsTheFormAgain)
{
    QFile file(FixturePageServer::pagesFolder() + "/ovm/ovOrders.asp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray form = "<form method=\"post\" action=\"/ovm/ovOrders.asp?report=cmdSuccess\"><input type=\"hidden\" "
                            "name=\"served\" value=\"7\"><button type=\"submit\" id=\"markServed\">Mark order 7 served"
                            "</button></form><p id=\"outside\">";
    server->setBody("/ovm/ovOrders.asp", file.readAll().replace("<p id=\"outside\">", form));
    orders->ShowForm("cmdView", 0);
    waitForPage(orders, "/ovm/ovOrders.asp");
    clickIn(orders->browser(), "markServed");
    EXPECT_TRUE(waitFor([] { return server->requestsFor("/ovm/ovOrders.asp", "GET").size() == 2; }));
    runFor(500);
    const QList<RecordedRequest> posts = server->requestsFor("/ovm/ovOrders.asp", "POST");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().body, "served=7");
    const QList<RecordedRequest> gets = server->requestsFor("/ovm/ovOrders.asp", "GET");
    ASSERT_EQ(gets.size(), 2);
    EXPECT_EQ(gets.last().query, "");
    EXPECT_EQ(gets.last().header("Authorization"), operatorHeader);
    EXPECT_FALSE(orders->isShown());
    server->clearBody("/ovm/ovOrders.asp");
}

TEST(ColumnWidthsQuery, OnePairPerColumnTheListHasInAFixedOrder)
{
    const QHash<QString, float> full = {
        {"Name", 1440.f},        {"State", 0.f},        {"BillID", 900.5f},        {"Customer", 1200.f},
        {"LogonTime", 1000.f},   {"ElapsedTime", 800.f}, {"PriceList", 700.f},     {"Amount", 600.f},
        {"Payment", 500.f},      {"Credit", 400.f},     {"ActiveApp", 300.f},     {"RemainingTime", 200.f},
        {"RemainingAmount", 100.f}, {"AwardedPoints", 50.25f},
    };
    struct Case {
        const char* name;
        QStringList missing;
        const char* query;
    };
    const Case cases[] = {
        {"every column",
         {},
         "?workstation=1440&state=0&BillID=900.5&Customer=1200&LogonTime=1000&ElapsedTime=800&Price=700&Amount=600"
         "&Payment=500&Credit=400&App=300&RTime=200&RAmount=100&AwardedPoints=50.25"},
        {"no name column",
         {"Name"},
         "?&state=0&BillID=900.5&Customer=1200&LogonTime=1000&ElapsedTime=800&Price=700&Amount=600"
         "&Payment=500&Credit=400&App=300&RTime=200&RAmount=100&AwardedPoints=50.25"},
        {"columns outside the list left out whole",
         {"Customer", "Amount", "AwardedPoints"},
         "?workstation=1440&state=0&BillID=900.5&LogonTime=1000&ElapsedTime=800&Price=700"
         "&Payment=500&Credit=400&App=300&RTime=200&RAmount=100"},
        {"an empty list", {"Name", "State", "BillID", "Customer", "LogonTime", "ElapsedTime", "PriceList", "Amount",
                           "Payment", "Credit", "ActiveApp", "RemainingTime", "RemainingAmount", "AwardedPoints"},
         "?"},
    };
    for (const Case& c : cases) {
        FakeWorkstationList list;
        list.widths = full;
        for (const QString& key : c.missing)
            list.widths.remove(key);
        EXPECT_EQ(frmWsStatusOptions::columnWidthsQuery(list), c.query) << c.name;
    }
}

} // namespace
