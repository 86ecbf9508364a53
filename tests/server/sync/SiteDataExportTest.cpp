// The documents the central server pulls, byte for byte.
#include "server/sync/SiteDataExport.h"

#include "tests/support/StoreFixture.h"

#include <pugixml.hpp>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

const QString Header = u"<LocalName>S1</LocalName><LocalAddress>10.0.0.5</LocalAddress>"
                       "<LocalHTTPPort>8001</LocalHTTPPort>"_s;

const QString Bill17 =
    u"<Bill><ID>17</ID><Site>S1</Site><AmountBilled>1.5</AmountBilled><Customer>ann</Customer><Time>3/1/2024</Time>"
    "<wsName>pc1</wsName><Payment>0.0001</Payment><Shift>4</Shift><Open>False</Open><IsBill>True</IsBill>"
    "<Credit>0</Credit><CustomerGroup>Std</CustomerGroup><UnroundedAmount>1.4999</UnroundedAmount>"
    "<bSynchID>7</bSynchID><TimeLeft></TimeLeft><Points>2.5</Points><LPAmount>0</LPAmount>"
    "<LPUnroundedAmount>0</LPUnroundedAmount><LPPayment>0</LPPayment><LoyaltyBill>False</LoyaltyBill>"
    "<Employee>bob &amp; co</Employee></Bill>"_s;

const QString Lines17 =
    u"<BillingDetails><bdID>5</bdID><bdSite>S1</bdSite><BillID>17</BillID><ServiceType>1</ServiceType>"
    "<ServiceID>Hourly</ServiceID><ServiceDescription>Computer use</ServiceDescription>"
    "<ServiceTime>3/1/2024 1:05:09 PM</ServiceTime><Quantity>90</Quantity><Unit>min</Unit><Rate>1.20</Rate>"
    "<ServiceAmount>1.4</ServiceAmount><Tax>0</Tax><bdUnroundedAmount>1.3999</bdUnroundedAmount>"
    "<bdSynchID>7</bdSynchID><bdWsName>pc1</bdWsName><bdPoints>2.5</bdPoints><bdLPAmount>0</bdLPAmount>"
    "<bdLPUnroundedAmount>0</bdLPUnroundedAmount></BillingDetails>"
    "<BillingDetails><bdID>6</bdID><bdSite>S1</bdSite><BillID>17</BillID><ServiceType>2</ServiceType>"
    "<ServiceID>PRN</ServiceID><ServiceDescription>Print &lt;A4&gt;</ServiceDescription>"
    "<ServiceTime>3/1/2024 2:00:00 PM</ServiceTime><Quantity>2</Quantity><Unit>page</Unit><Rate>0.05</Rate>"
    "<ServiceAmount>0.1</ServiceAmount><Tax>0.075</Tax><bdUnroundedAmount>0.1</bdUnroundedAmount>"
    "<bdSynchID>7</bdSynchID><bdWsName>pc1</bdWsName><bdPoints>0</bdPoints><bdLPAmount>0</bdLPAmount>"
    "<bdLPUnroundedAmount>0</bdLPUnroundedAmount></BillingDetails>"_s;

class SiteDataExportTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        exporter.emplace(*db, [] { return LocalSite{u"S1"_s, u"10.0.0.5"_s, u"8001"_s}; });
    }

    void run(const char* sql) { ASSERT_TRUE(db->cnn->executeScript(QString::fromUtf8(sql))); }

    void addBill17()
    {
        run("INSERT INTO Billing (bID, bCustomer, bCustomerGroup, bWsName, bTime, bAmount, bUnroundedAmount,"
            " bPayment, bCredit, bOpen, bIsBill, bIsLoyaltyBill, bLPAmount, bLPUnroundedAmount, bLPPayment,"
            " bLoyaltyPoints, bShift, bSite, bSynchID, bEmployee, bTimeLeft) VALUES (17, 'ann', 'Std', 'pc1',"
            " '2024-03-01 00:00:00', 15000, 14999, 1, 0, 0, -1, 0, 0, 0, 0, 2.5, 4, 'S1', 7, 'bob & co', NULL);"
            "INSERT INTO BillingDetails (bdID, bdBill, bdWsName, bdServiceType, bdServiceID, bdServiceDescription,"
            " bdServiceQuantity, bdServiceUnit, bdServiceTax, bdServiceRate, bdAmount, bdUnroundedAmount,"
            " bdLoyaltyPoints, bdLPAmount, bdLPUnroundedAmount, bdServiceStartupTime, bdSite, bdSynchID) VALUES"
            " (6, 17, 'pc1', 2, 'PRN', 'Print <A4>', 2, 'page', 0.075, '0.05', 1000, 1000, 0, 0, 0,"
            " '2024-03-01 14:00:00', 'S1', 7),"
            " (5, 17, 'pc1', 1, 'Hourly', 'Computer use', 90, 'min', 0, '1.20', 14000, 13999, 2.5, 0, 0,"
            " '2024-03-01 13:05:09', 'S1', 7);");
    }

    void addCustomerAnn(const char* generationDate = "2024-03-01 00:00:00")
    {
        run(QStringLiteral(
                "INSERT INTO Customers (cID, cPassword, cFirstName, cLastName, cAddress, cTelephone, cFax, cNote,"
                " cCity, cZipCode, cCredit, cCanChangePassword, cEnabled, CGroup, cType, cPrepaidCard, cExpirationDays,"
                " cGenerationDate, cActivationDate, cActivated, cSite, cSynchID, cLoyaltyMember, cPointsExpDays,"
                " CStartupPoints, cAwardedPoints, cUsedPoints, cPointsActivated, cPointsActivationDate,"
                " cLoyaltyAccount, cLoyaltyCredit, cTotalAmount, cTotalTime) VALUES ('ann', 'pw1', 'Ann', 'Lee',"
                " NULL, '555', '', 'Tom & Jerry <cat> >dog', 'Oslo', '0150', 15000, -1, -1, 'Std', 0, 'S-1', 30,"
                " '%1', '2024-03-02 09:15:00', -1, 'S1', 42, 0, 365, 10, 2.5, 0, 0, NULL, 0, 1, 99990000, 600);")
                .arg(QLatin1String(generationDate))
                .toUtf8()
                .constData());
    }

    std::optional<SiteDataExport> exporter;
};

TEST_F(SiteDataExportTest, OneBillWithTwoLines)
{
    addBill17();
    EXPECT_EQ(exporter->GetLocalBillingData(6),
              u"<LocalData><SynchID>6</SynchID>"_s + Header + u"<RecordsNumber>1</RecordsNumber><BillingData>"_s + Bill17
                  + u"</BillingData><BillingDataDetails>"_s + Lines17 + u"</BillingDataDetails></LocalData>"_s);
    EXPECT_EQ(exporter->GenerateBillXML(17), Bill17);
    EXPECT_EQ(exporter->GenerateBillXML(18), QString());
}

TEST_F(SiteDataExportTest, OneAccountUpdate)
{
    run("INSERT INTO CustomerAccountUpdates (cauID, cauCustomer, cauSynchID, cauAmountBilled, cauAmountPaid,"
        " cauLPAmountBilled, cauLPAmountPaid, cauSite, cauPointsAwarded) VALUES (3, 'ann', 12, -15000, 1, 0, 0.5,"
        " 'S1', 2.5)");
    EXPECT_EQ(exporter->GetLocalCABalanceChanges(0),
              u"<CustomerAccountUpdates><SynchID>0</SynchID>"_s + Header
                  + u"<RecordsNumber>1</RecordsNumber><CustomerAccountUpdate><ID>3</ID><Customer>ann</Customer>"
                    "<cSynchID>12</cSynchID><AmountBilled>-1.5</AmountBilled><AmountPaid>0.0001</AmountPaid>"
                    "<Site>S1</Site><PointsAwarded>2.5</PointsAwarded><LPAmountBilled>0</LPAmountBilled>"
                    "<LPAmountPaid>0.5</LPAmountPaid></CustomerAccountUpdate></CustomerAccountUpdates>"_s);
}

TEST_F(SiteDataExportTest, OneCustomerWhoseValuesAnXmlReaderGetsBack)
{
    addCustomerAnn();
    const QString document = exporter->GetLocalCustomerAccounts(41);
    EXPECT_EQ(document,
              u"<Customers><SynchID>41</SynchID>"_s + Header
                  + u"<RecordsNumber>1</RecordsNumber><Customer><ID>ann</ID><Password>pw1</Password>"
                    "<FirstName>Ann</FirstName><LastName>Lee</LastName><Address></Address><Phone>555</Phone><Fax></Fax>"
                    "<Note>Tom &amp; Jerry &lt;cat&gt; &gt;dog</Note><City>Oslo</City><ZipCode>0150</ZipCode>"
                    "<Credit>1.5</Credit><CanChangePassword>True</CanChangePassword><Enabled>True</Enabled>"
                    "<CustomerGroup>Std</CustomerGroup><Type>0</Type><Series>S-1</Series>"
                    "<ExpirationDays>30</ExpirationDays><GenerationDate>3/1/2024</GenerationDate>"
                    "<ActivationDate>3/2/2024 9:15:00 AM</ActivationDate><Activated>True</Activated><Site>S1</Site>"
                    "<cSynchID>42</cSynchID><LoyaltyMember>False</LoyaltyMember><PointsExpDays>365</PointsExpDays>"
                    "<StartupPoints>10</StartupPoints><AwardedPoints>2.5</AwardedPoints><UsedPoints>0</UsedPoints>"
                    "<PointsActivated>False</PointsActivated><PointsActivationDate></PointsActivationDate>"
                    "<LoyaltyAccount>False</LoyaltyAccount><LoyaltyCredit>0.0001</LoyaltyCredit></Customer>"
                    "</Customers>"_s);

    pugi::xml_document read;
    ASSERT_TRUE(read.load_string(document.toUtf8().constData()));
    const pugi::xml_node customer = read.child("Customers").child("Customer");
    EXPECT_STREQ(customer.child("Note").text().get(), "Tom & Jerry <cat> >dog");
    EXPECT_TRUE(customer.child("Address"));
    EXPECT_STREQ(customer.child("Address").text().get(), "");
    EXPECT_DOUBLE_EQ(customer.child("Credit").text().as_double(), 1.5);
    EXPECT_DOUBLE_EQ(customer.child("LoyaltyCredit").text().as_double(), 0.0001);
    EXPECT_EQ(*toDate(Variant(QString::fromUtf8(customer.child("GenerationDate").text().get()))),
              AutomationDate::fromDate(QDate(2024, 3, 1)));
    EXPECT_EQ(read.child("Customers").child("LocalHTTPPort").text().as_int(), 8001);
}

TEST_F(SiteDataExportTest, AColumnThatCannotBeReadLeavesOnlyItsElementOut)
{
    addCustomerAnn("the first of March");
    pugi::xml_document read;
    ASSERT_TRUE(read.load_string(exporter->GetLocalCustomerAccounts(0).toUtf8().constData()));
    const pugi::xml_node customer = read.child("Customers").child("Customer");
    EXPECT_FALSE(customer.child("GenerationDate"));
    EXPECT_EQ(std::distance(customer.begin(), customer.end()), 30);
    EXPECT_STREQ(customer.child("ExpirationDays").next_sibling().name(), "ActivationDate");
}

TEST_F(SiteDataExportTest, ABatchWithoutLinesStillCarriesItsEmptyLinesElement)
{
    run("INSERT INTO Billing (bID, bOpen, bIsBill, bSynchID) VALUES (1, 0, -1, 3), (2, 0, -1, 4)");
    const QString document = exporter->GetLocalBillingData(0);
    EXPECT_TRUE(document.contains(u"<RecordsNumber>2</RecordsNumber>"_s));
    EXPECT_TRUE(document.endsWith(u"</Bill></BillingData><BillingDataDetails></BillingDataDetails></LocalData>"_s));
}

TEST_F(SiteDataExportTest, AnEmptyBatchLeavesBillsAndLinesOut)
{
    addBill17();
    EXPECT_EQ(exporter->GetLocalBillingData(7),
              u"<LocalData><SynchID>7</SynchID>"_s + Header + u"<RecordsNumber>0</RecordsNumber></LocalData>"_s);
    EXPECT_EQ(exporter->GetLocalCustomerAccounts(0),
              u"<Customers><SynchID>0</SynchID>"_s + Header + u"<RecordsNumber>0</RecordsNumber></Customers>"_s);
}

struct RequestCase {
    const char* name;
    const char* body;
    std::int32_t synchID;
};

class RequestedSynchID : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestedSynchID, IsTheFirstSynchIDAnywhereOrZero)
{
    pugi::xml_document document;
    document.load_string(GetParam().body);
    EXPECT_EQ(SiteDataExport::requestedSynchID(document), GetParam().synchID) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, RequestedSynchID,
    ::testing::Values(RequestCase{"UnderTheRoot", "<Request><SynchID>12</SynchID></Request>", 12},
                      RequestCase{"FirstInDocumentOrder", "<A><B><SynchID>5</SynchID></B><SynchID>9</SynchID></A>", 5},
                      RequestCase{"NegativeAsRoot", "<SynchID>-3</SynchID>", -3},
                      RequestCase{"Missing", "<Request/>", 0},
                      RequestCase{"NotANumber", "<Request><SynchID>many</SynchID></Request>", 0},
                      RequestCase{"BeyondThirtyTwoBits", "<Request><SynchID>99999999999</SynchID></Request>", 0},
                      RequestCase{"NotADocument", "SynchID=12, not a document", 0},
                      RequestCase{"Empty", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ov::test
