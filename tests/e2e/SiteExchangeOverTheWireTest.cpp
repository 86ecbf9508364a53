// The running server in multi-site mode with the fake central server on
// loopback: its registration, the customer pull on the synchronisation minute
// and the central server's bill pulls through the web host.
#include "tests/e2e/BillingServer.h"
#include "tests/support/FakeCentralServer.h"

#include <pugixml.hpp>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// Multi-site mode with the fake as central server, a pull every minute.
QString multiSiteOptions(const FakeCentralServer& central)
{
    return uR"(
        INSERT INTO Options (oOptionName, oOPtion) VALUES ('MultiSiteEnabled', '-1'), ('LocalSiteID', 'S1'),
            ('CentralServerNameOrIPaddress', '%1'), ('CentralServerHTTPport', '%2'), ('SynchInterval', '1');
    )"_s.arg(central.host())
        .arg(central.port());
}

// 120 closed bills of ann with one line each, whose 50th and 51st share
// counter 50; bill 121 is open and waits at the desk; "BSID" holds 119.
const QString Bills = uR"(
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
    INSERT INTO Billing (bID, bCustomer, bTime, bAmount, bOpen, bIsBill, bSynchID, bSite)
        SELECT i, 'ann', '2024-03-01 12:00:00', 20000, 0, -1, CASE WHEN i <= 50 THEN i ELSE i - 1 END, 'S1' FROM n;
    INSERT INTO BillingDetails (bdBill, bdServiceType, bdAmount, bdSynchID) SELECT bID, 1, 20000, bSynchID FROM Billing;
    INSERT INTO Billing (bID, bCustomer, bTime, bAmount, bOpen, bIsBill, bSynchID, bSite)
        VALUES (121, 'ann', '2024-03-01 13:00:00', 30000, -1, -1, 0, 'S1');
    INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES ('BSID', 119), ('CSCSID', 12);
)"_s;

struct SiteServer : BillingServer {
    FakeCentralServer central;

    ::testing::AssertionResult startSite(const QString& moreRows = {})
    {
        server.setSetting(u"NetConfig"_s, u"Server"_s, u"127.0.0.1"_s);
        return start(0, Time::TestHooks, multiSiteOptions(central) + moreRows);
    }

    FakeCentralServer::PullResult pullBills(const QByteArray& body, const QHostAddress& from = QHostAddress::LocalHost)
    {
        return FakeCentralServer::pull(u"127.0.0.1"_s, server.httpPort(), u"/billingsync/"_s, body, from);
    }
};

struct Batch {
    int records = -1;
    std::vector<int> billCounters;
    std::vector<int> billIds;
    int lines = 0;
    bool hasBillParts = false;
};

Batch batchOf(const FakeCentralServer::PullResult& answer)
{
    Batch batch;
    pugi::xml_document document;
    if (!document.load_buffer(answer.body.constData(), static_cast<size_t>(answer.body.size())))
        return batch;
    const pugi::xml_node root = document.child("LocalData");
    batch.records = root.child("RecordsNumber").text().as_int(-1);
    batch.hasBillParts = root.child("BillingData") || root.child("BillingDataDetails");
    for (const pugi::xml_node bill : root.child("BillingData").children("Bill")) {
        batch.billIds.push_back(bill.child("ID").text().as_int());
        batch.billCounters.push_back(bill.child("bSynchID").text().as_int());
    }
    for ([[maybe_unused]] const pugi::xml_node line : root.child("BillingDataDetails").children("BillingDetails"))
        ++batch.lines;
    return batch;
}

QByteArray requestFor(int synchID)
{
    return "<Request><SynchID>" + QByteArray::number(synchID) + "</SynchID></Request>";
}

TEST(SiteExchangeOverTheWire, TheCentralServerPullsEveryClosedBillOnceInBatchesThatKeepTies)
{
    SiteServer site;
    ASSERT_TRUE(site.startSite(Bills));

    const FakeCentralServer::PullResult first = site.pullBills(requestFor(0));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.contentType, QByteArrayLiteral("text/xml; charset=utf-8"));
    const Batch one = batchOf(first);
    EXPECT_EQ(one.records, 51);
    ASSERT_EQ(one.billIds.size(), 51u);
    EXPECT_EQ(one.lines, 51);
    EXPECT_EQ(one.billIds.back(), 51);
    EXPECT_EQ(one.billCounters.back(), 50);

    const Batch two = batchOf(site.pullBills(requestFor(50)));
    EXPECT_EQ(two.records, 50);
    ASSERT_EQ(two.billIds.size(), 50u);
    EXPECT_EQ(two.billIds.front(), 52);
    const Batch three = batchOf(site.pullBills(requestFor(two.billCounters.back())));
    EXPECT_EQ(three.records, 19);
    EXPECT_EQ(three.lines, 19);
    const Batch done = batchOf(site.pullBills(requestFor(three.billCounters.back())));
    EXPECT_EQ(done.records, 0);
    EXPECT_FALSE(done.hasBillParts);

    // The open bill comes once closed, with the counter its close takes.
    ASSERT_TRUE(site.openShift());
    ASSERT_TRUE(site.console->hub->call(u"CloseBill"_s, {Variant(std::int32_t{121}), Variant(u"ann"_s), Variant(3.0),
                                                         Variant(3.0)}).ok());
    const Batch closed = batchOf(site.pullBills(requestFor(119)));
    ASSERT_EQ(closed.billIds, std::vector<int>{121});
    EXPECT_EQ(closed.billCounters, std::vector<int>{120});

    // A body that is no document asks from the start.
    EXPECT_EQ(batchOf(site.pullBills("SynchID=119, please")).records, 51);
}

TEST(SiteExchangeOverTheWire, APullFromAnotherHostThanTheCentralServerIsRefused)
{
    SiteServer site;
    ASSERT_TRUE(site.startSite());
    const FakeCentralServer::PullResult refused = site.pullBills(requestFor(0), QHostAddress(u"127.0.0.2"_s));
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.body.contains("LocalData"));
}

TEST(SiteExchangeOverTheWire, AReopenedBillAndASentTextReachTheCentralServer)
{
    SiteServer site;
    ASSERT_TRUE(site.startSite(Bills));
    ASSERT_TRUE(site.console->hub->call(u"ReOPenBill"_s, {Variant(std::int32_t{17}), Variant(u"ann"_s), Variant(2.0),
                                                          Variant(0.0), Variant(0.0), Variant(0.0)}).ok());
    ASSERT_TRUE(site.central.waitForRequests(u"/deletebillsync/"_s, 1));
    pugi::xml_document notice;
    ASSERT_TRUE(notice.load_string(site.central.requestsFor(u"/deletebillsync/"_s).front().body.constData()));
    const pugi::xml_node bills = notice.child("Bills");
    EXPECT_STREQ(bills.child("LocalName").text().get(), "S1");
    EXPECT_STREQ(bills.child("LocalAddress").text().get(), "127.0.0.1");
    EXPECT_EQ(bills.child("LocalHTTPPort").text().as_int(), site.server.httpPort());
    EXPECT_EQ(bills.child("Bill").child("ID").text().as_int(), 17);
    EXPECT_STREQ(bills.child("Bill").child("Open").text().get(), "True");
    EXPECT_STREQ(bills.child("Bill").child("bSynchID").text().get(), "0");

    const QString text = u"<PriceLists><PriceList>Café</PriceList></PriceLists>"_s;
    ASSERT_TRUE(site.console->hub->call(u"SendMessageA"_s, {Variant(u"pricelistsync"_s), Variant(text)}).ok());
    ASSERT_TRUE(site.central.waitForRequests(u"/pricelistsync/"_s, 1));
    EXPECT_EQ(site.central.requestsFor(u"/pricelistsync/"_s).front().body, text.toUtf8());
}

TEST(SiteExchangeOverTheWire, TheSiteRegistersAndPullsCustomersOnTheSynchronisationMinute)
{
    SiteServer site;
    site.central.answer(u"/customersync/"_s,
                        {200, "<Customers><SynchID>13</SynchID><RecordsNumber>1</RecordsNumber><Customer><ID>zed</ID>"
                              "<FirstName>Zed</FirstName><LastName/><Address/><Phone/><Fax/><Note/><City/><ZipCode/>"
                              "<Credit>2.5</Credit><CanChangePassword>False</CanChangePassword><Enabled>True</Enabled>"
                              "<CustomerGroup>Std</CustomerGroup><Type>0</Type><Series/><ExpirationDays>0</ExpirationDays>"
                              "<GenerationDate>3/1/2024</GenerationDate><ActivationDate/><Activated>False</Activated>"
                              "<Site>C1</Site><TotalBilled>0</TotalBilled><TotalPayment>0</TotalPayment>"
                              "<LoyaltyMember>False</LoyaltyMember><PointsExpDays>0</PointsExpDays>"
                              "<StartupPoints>0</StartupPoints><AwardedPoints>0</AwardedPoints><UsedPoints>0</UsedPoints>"
                              "<PointsActivated>False</PointsActivated><PointsActivationDate/>"
                              "<LoyaltyAccount>False</LoyaltyAccount><LoyaltyCredit>0</LoyaltyCredit></Customer>"
                              "</Customers>"});
    ASSERT_TRUE(site.startSite(uR"(INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES ('CSCSID', 12);)"_s));

    ASSERT_TRUE(site.central.waitForRequests(u"/LS/RegisterLocalServer.asp"_s, 1));
    const FakeCentralServer::Request registration = site.central.requestsFor(u"/LS/RegisterLocalServer.asp"_s).front();
    EXPECT_EQ(registration.method, u"GET"_s);
    EXPECT_EQ(registration.query, u"localServerName=S1&localServerAddress=127.0.0.1&localServerHttpPort=%1"_s
                                      .arg(site.server.httpPort()));

    EXPECT_TRUE(site.central.requestsFor(u"/customersync/"_s).isEmpty());
    site.advanceOneMinute();
    ASSERT_TRUE(site.central.waitForRequests(u"/customersync/"_s, 1));
    EXPECT_EQ(site.central.requestsFor(u"/customersync/"_s).front().text(),
              u"<Customers><SynchID>12</SynchID></Customers>"_s);
    EXPECT_TRUE(runEventsUntil([&] { return site.one(u"SELECT rsValue FROM RecordsSynchronizationID"
                                                     " WHERE rsID = 'CSCSID'"_s) == u"13"_s; }, 10000));
    EXPECT_EQ(site.one(u"SELECT cFirstName || '|' || cIsLocal || '|' || cCredit FROM Customers WHERE cID = 'zed'"_s),
              u"Zed|0|25000"_s);
}

} // namespace
} // namespace ov::test
