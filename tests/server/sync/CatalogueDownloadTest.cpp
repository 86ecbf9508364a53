// The catalogue downloads: requests to the fake central server, the download
// statuses, and the rows each reply leaves in the site's tables.
#include "tests/server/sync/ExchangeFixture.h"

#include "server/sync/OVMultiSite.h"
#include "tests/support/QtPrinting.h"

#include <vector>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;
using enum CatalogueKind;

// The tests create this as a local object and not through TEST_F, so a test that loops over cases
// can give each round a fresh fixture and no row or status carries over.
struct CatalogueFixture : ExchangeFixture {
    OVMultiSite& site() { return *exchange().multiSite(); }

    QStringList rows(const QString& sql)
    {
        QStringList result;
        const RecordsetPtr rs = db->cnn->execute(sql);
        // A recordset that is not open ends the loop at once, so it gives an empty list just as a
        // table without rows does.
        for (; rs->isOpen() && !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << textOf(rs->value(i));
            result << cells.join(u'|');
        }
        return result;
    }

    // Replies are handled by the event loop, so a status moves on only while events run. The
    // result is false when the status was not reached in time, which callers assert on.
    bool waitForStatus(CatalogueKind kind, std::int32_t status, int timeoutMs = 5000)
    {
        return runEventsUntil([&] { return site().status(kind) == status; }, timeoutMs);
    }

    // An ASSERT returns only from the function it stands in, so a failed script marks the test as
    // failed but the caller carries on with its next line.
    void exec(const QString& sql) { ASSERT_TRUE(db->cnn->executeScript(sql)) << sql.toStdString(); }
};

// One catalogue with the reply it is sent and the rows that must follow. The path selects the fake
// server's answer; the root is the element that wraps the request and also names the test
// instance.
struct TopicCase {
    CatalogueKind kind;
    const char* path;
    const char* root;
    const char* reply;
    std::vector<std::pair<const char*, QStringList>> tables; // query, its rows
};

// A stale row of each catalogue: a download that names its ID replaces it with its details.
const QString StaleRows = uR"(
    INSERT INTO PriceLists (plId, plTerms, plRate) VALUES ('P1', 2, 99000), ('Keep', 1, 10000);
    INSERT INTO PriceListDetails (pldPriceID, pldFrom, pldTo) VALUES ('P1', 0, 5), ('Keep', 0, 1);
    INSERT INTO SecurityProfiles (spID, spDescription) VALUES ('SP1', 'old');
    INSERT INTO SecurityProfileDetails (spdProfile, spdPolicyKey) VALUES ('SP1', 'OldKey');
    INSERT INTO CustomerGroups (cgID, cgDescription) VALUES ('G1', 'old');
    INSERT INTO cgwg (cgwgCustomerGroup, cgwgWorkstationGroup, cgwgPrice) VALUES ('G1', 'W1', 'OldPrice');
    INSERT INTO cgwgHappyHours (cgwghhCustomerGroup, cgwghhWorkstationGroup, cgwghhWeekday) VALUES ('G1', 'W1', 9);
    INSERT INTO cgwgDisallowedApplications (cgwgdaCustomerGroup, cgwgdaWorkstationGroup, cgwgdaApplication)
        VALUES ('G1', 'W1', 'old.exe');
    INSERT INTO cgwgDisallowedUrls (cgwgduCustomerGroup, cgwgduWorkstationGroup, cgwgduURL) VALUES ('G1', 'W1', 'old.com');
    INSERT INTO AdvertisementProfiles (apID, apDescription) VALUES ('AP1', 'old');
    INSERT INTO AdvertisementProfileDetails (apdProfile, apdURL) VALUES ('AP1', 'old.html');
    INSERT INTO Lng (lID, lFont) VALUES ('Greek', 'Old');
    INSERT INTO LngMessages (lmLngId, lmMsgId, lmMessage) VALUES ('Greek', 1, 'old');
    INSERT INTO WorkstationGroups (wgID, wgDescription) VALUES ('W1', 'old');
    INSERT INTO Services (sID, sType, sDescription) VALUES ('S1', 1, 'old');
)"_s;

// The price lists have to stay first, since a later test takes Topics[0] for them. Some values are
// odd on purpose: an unreadable StartOfDay or Duration leaves an empty cell but an unreadable
// service Type gives 0, an empty Default gives False, and a band reads pldTimeInterval, so the one
// with TimeInterval has an empty cell. The spelling LoyaltyMemeber is the element name that is
// read. Rows the reply does not name, such as Keep, must survive.
const TopicCase Topics[] = {
    {PriceLists, "/pricelistsync/", "PriceLists",
     "<PriceLists><PriceList><ID>P1</ID><Terms>1</Terms><Default>True</Default><TimeInterval>2.5</TimeInterval>"
     "<Rate>1.5</Rate><IntervalType>1</IntervalType><StartType>2</StartType><StartOfDay>x</StartOfDay>"
     "<StartOfMonth>3</StartOfMonth><LoyaltyPoints>0.25</LoyaltyPoints><LoyaltyRate>4</LoyaltyRate></PriceList>"
     "<Bands><PLDetails><PriceID>P1</PriceID><From>0</From><To>60</To><pldTimeInterval>15</pldTimeInterval>"
     "<Amount>0.5</Amount><PointsAmount>1</PointsAmount><Points>2</Points></PLDetails>"
     "<PLDetails><PriceID>P1</PriceID><From>60</From><To>120</To><TimeInterval>30</TimeInterval>"
     "<Amount>0.4</Amount></PLDetails></Bands></PriceLists>",
     {{"SELECT plId, plTerms, plDefault, plTimeInterval, plRate, plIntervalType, plIntervalStartType, plStartOfDay,"
       " plStartOfMonth, plLoyaltyPoints, plLoyaltyRate FROM PriceLists ORDER BY plId",
       {u"Keep|1|False||1|||||0|0"_s, u"P1|1|True|2|1.5|1|2||3|0.25|4"_s}},
      {"SELECT pldPriceID, pldFrom, pldTo, pldTimeInterval, pldAmount, pldPointsAmount, pldPoints"
       " FROM PriceListDetails ORDER BY pldPriceID, pldFrom",
       {u"Keep|0|1||0|0|0"_s, u"P1|0|60|15|0.5|1|2"_s, u"P1|60|120||0.4|0|0"_s}}}},
    {SecurityProfiles, "/securityprofilesync/", "SecurityProfiles",
     "<SecurityProfiles><SecurityProfile><ID>SP1</ID><Description>Kids &amp; teens</Description><Default/>"
     "</SecurityProfile><SPDetails><ProfileID>SP1</ProfileID><PolicyKey>NoRun</PolicyKey><Value>1</Value>"
     "<Group>Explorer</Group><Directory>C:\\</Directory></SPDetails></SecurityProfiles>",
     {{"SELECT spID, spDescription, spDefault FROM SecurityProfiles", {u"SP1|Kids & teens|False"_s}},
      {"SELECT spdProfile, spdPolicyKey, spdValue, spdGroup, spdDirectory FROM SecurityProfileDetails",
       {u"SP1|NoRun|1|Explorer|C:\\"_s}}}},
    {CustomerGroups, "/customergroupsync/", "CustomerGroups",
     "<CustomerGroups><Group><ID>G1</ID><Description>Members</Description><Enabled>true</Enabled><Credit>2.5</Credit>"
     "<Default>0</Default><CanChangePassword>-1</CanChangePassword><OpenBills>1</OpenBills><IDPattern>M#</IDPattern>"
     "<PasswordPattern>##</PasswordPattern><ExpirationDays>30</ExpirationDays><WinUser>u</WinUser>"
     "<WinPassword>p</WinPassword><DomainName>d</DomainName><CloseApps>1</CloseApps><DelMyDocs>0</DelMyDocs>"
     "<DelIETemp>1</DelIETemp><DelIEHistory>0</DelIEHistory><StoreStats>True</StoreStats>"
     "<LoyaltyMemeber>True</LoyaltyMemeber><PointsExpDays>90</PointsExpDays><StartupPoints>5</StartupPoints>"
     "<LoyaltyGroup>False</LoyaltyGroup><LoyaltyPrice>0.1</LoyaltyPrice></Group>"
     "<CGDetail><CustomerGroup>G1</CustomerGroup><WorkstationGroup>W1</WorkstationGroup><Price>P1</Price>"
     "<StartUp>1</StartUp><RoundTo>0.5</RoundTo><SecurityProfile>SP1</SecurityProfile><cEnabled>True</cEnabled>"
     "</CGDetail><HappyHour><hhCustomerGroup>G1</hhCustomerGroup><hhWorkstationGroup>W1</hhWorkstationGroup>"
     "<hhWeekday>1</hhWeekday><hhFrom>8</hhFrom><hhTo>10</hhTo><hhPrice>P2</hhPrice></HappyHour>"
     "<DisallowedApp><daCustomerGroup>G1</daCustomerGroup><daWorkstationGroup>W1</daWorkstationGroup>"
     "<Application>game.exe</Application></DisallowedApp><DisallowedUrl><duCustomerGroup>G1</duCustomerGroup>"
     "<duWorkstationGroup>W1</duWorkstationGroup><Url>bad.example</Url></DisallowedUrl></CustomerGroups>",
     {{"SELECT cgID, cgDescription, cgActive, cgCredit, cgDefault, cgCanChangePassword, cgOpenBills, cgIDPattern,"
       " cgPasswordPattern, cgExpirationDays, cgWindowsUserID, cgWindowsUserPassword, cgDomainName, cgCloseAllApp,"
       " cgDelMyDocs, cgDelIETemp, cgDelIEHistory, cgStoreURLStatistics, cgLoyaltyMember, cgPointsExpDays,"
       " cgStartupPoints, cgLoyaltyGroup, cgLPinPoints FROM CustomerGroups",
       {u"G1|Members|True|2.5|False|True|1|M#|##|30|u|p|d|1|0|1|0|True|True|90|5|False|0.1"_s}},
      {"SELECT * FROM cgwg", {u"G1|W1|P1|1|0.5|SP1|True"_s}},
      {"SELECT * FROM cgwgHappyHours", {u"G1|W1|1|8|10|P2"_s}},
      {"SELECT * FROM cgwgDisallowedApplications", {u"G1|W1|game.exe"_s}},
      {"SELECT * FROM cgwgDisallowedUrls", {u"G1|W1|bad.example"_s}}}},
    {AdProfiles, "/adprofilesync/", "AdProfiles",
     "<AdProfiles><ADProfile><ID>AP1</ID><Description>Lobby</Description><Default>1</Default>"
     "<StartAfter>5</StartAfter></ADProfile><APDetails><Profile>AP1</Profile><URL>a.html</URL>"
     "<Duration>20</Duration></APDetails><APDetails><Profile>AP1</Profile><URL>b.html</URL>"
     "<Duration>ten</Duration></APDetails></AdProfiles>",
     {{"SELECT apID, apDescription, apDefault, apStartAfter FROM AdvertisementProfiles", {u"AP1|Lobby|True|5"_s}},
      {"SELECT apdProfile, apdURL, apdDuration FROM AdvertisementProfileDetails ORDER BY apdURL",
       {u"AP1|a.html|20"_s, u"AP1|b.html|"_s}}}},
    {Languages, "/languagesync/", "Languages",
     "<Languages><Lng><ID>Greek</ID><Default>True</Default><Font>Arial</Font><Charset>161</Charset>"
     "<WebCharset>windows-1253</WebCharset></Lng><lngMessage><LngID>Greek</LngID><MsgID>1</MsgID>"
     "<mEnglish>Hello</mEnglish><Message>Geia</Message></lngMessage></Languages>",
     {{"SELECT lID, lIsActive, lFont, lCharset, lWebCharset FROM Lng WHERE lID = 'Greek'",
       {u"Greek|True|Arial|161|windows-1253"_s}},
      {"SELECT lmLngId, lmMsgId, lmMsgEnglish, lmMessage FROM LngMessages WHERE lmLngId = 'Greek'",
       {u"Greek|1|Hello|Geia"_s}}}},
    {WorkstationGroups, "/wsgroupsync/", "WorkstationGroups",
     "<WorkstationGroups><Group><ID>W1</ID><Description>Games</Description><SecurityProfile>SPX</SecurityProfile>"
     "<Default>True</Default><AdProfile>APX</AdProfile><Secure>False</Secure><SecurityPassword>pw</SecurityPassword>"
     "<DefaultLanguage>Klingon</DefaultLanguage><MultiLanguage>True</MultiLanguage></Group></WorkstationGroups>",
     {{"SELECT wgID, wgDescription, wgSecurityProfile, wgDefault, wgAdProfile, wgSecure, wgSecurityPassword,"
       " wgDefaultLanguage, wgEnableMultiLanguage FROM WorkstationGroups WHERE wgID = 'W1'",
       {u"W1|Games|SPX|True|APX|False|pw|Klingon|True"_s}}}},
    {Services, "/servicesync/", "Services",
     "<Services><Service><ID>S1</ID><Type>2</Type><Description>Print</Description><Price>0.1</Price>"
     "<PriceList>P1</PriceList><Tax>19</Tax><Unit>page</Unit><Device>Laser</Device><Points>1</Points>"
     "<isAward>False</isAward><LPinUnits>2</LPinUnits><LPinPoints>3</LPinPoints></Service>"
     "<Service><ID>S2</ID><Type>x</Type><Description>Odd</Description></Service></Services>",
     {{"SELECT sID, sType, sDescription, sDefaultPrice, sDefaultPriceList, sTax, sUnit, sDevice, sPoints,"
       " sUseAsLoyaltyAward, sLPinUnits, sLPinPoints FROM Services WHERE sID IN ('S1', 'S2') ORDER BY sID",
       {u"S1|2|Print|0.1|P1|19|page|Laser|1|False|2|3"_s, u"S2|0|Odd|0||0|||0|False|0|0"_s}}}},
};

// Carries nothing but the parameter; the body of the test builds its own CatalogueFixture.
class CatalogueTopics : public ::testing::TestWithParam<TopicCase> {};

// Statuses 0, 1 and 3 are checked here. The 2 between them passes while events run, and is caught
// in the test whose fake server stops after the headers.
TEST_P(CatalogueTopics, AGoodReplyRunsZeroOneTwoThreeAndLeavesItsRows)
{
    const TopicCase& c = GetParam();
    CatalogueFixture f;
    // The old rows go in first, so that a download which only added rows, or kept the details of a
    // replaced master, would leave more than the expected ones.
    f.exec(StaleRows);
    f.central.answer(QString::fromLatin1(c.path), {.body = c.reply});
    EXPECT_EQ(f.site().status(c.kind), 0);
    f.site().request(c.kind);
    // No events have run since the request, so the 1 is set by request() itself and not by
    // anything the server sent.
    EXPECT_EQ(f.site().status(c.kind), 1);
    ASSERT_TRUE(f.waitForStatus(c.kind, 3));

    const auto sent = f.central.requestsFor(QString::fromLatin1(c.path));
    // Asserted because front() below needs an element; exactly one also shows that a single
    // request() does not send twice.
    ASSERT_EQ(sent.size(), 1);
    ExchangeFixture::expectPlainXmlPost(sent.front());
    const QString root = QString::fromLatin1(c.root);
    // The request carries no catalogue data: the root element holds just the common header, as in
    // <PriceLists>, header, </PriceLists>.
    EXPECT_EQ(sent.front().text(), u"<"_s + root + u">"_s + ExchangeFixture::header() + u"</"_s + root + u">"_s);
    EXPECT_EQ(f.site().link(c.kind), u"http://127.0.0.1:%1%2"_s.arg(f.central.port()).arg(QString::fromLatin1(c.path)));
    for (const auto& [query, expected] : c.tables)
        EXPECT_EQ(f.rows(QString::fromLatin1(query)), expected) << query;

    // The same reply again leaves the same rows: each replaced master takes its old details with it.
    f.site().request(c.kind);
    // The second request puts the status back to 1 before it returns, as checked above for the
    // first, so this wait cannot be met by the 3 left from the first download.
    ASSERT_TRUE(f.waitForStatus(c.kind, 3));
    for (const auto& [query, expected] : c.tables)
        EXPECT_EQ(f.rows(QString::fromLatin1(query)), expected) << "second download: " << query;
}

// The root becomes the last part of each test's name, so roots have to differ from each other and
// hold only characters that GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(EachTopic, CatalogueTopics, ::testing::ValuesIn(Topics),
                         [](const auto& info) { return std::string(info.param.root); });

// What every topic leaves when its reply is not XML or the transfer fails.
TEST(CatalogueDownload, AReplyThatIsNotXmlOrAClosedPortChangesNothing)
{
    // Each round starts from a new fixture: first a server that answers with broken XML, then a
    // port on which nobody listens.
    for (const bool closedPort : {false, true}) {
        CatalogueFixture f;
        f.exec(StaleRows);
        // Three tables stand for the catalogues; the same queries run again after the downloads,
        // and the two lists must be equal.
        const QStringList before = f.rows(u"SELECT plId, plRate FROM PriceLists ORDER BY plId"_s)
                                   + f.rows(u"SELECT cgID, cgDescription FROM CustomerGroups"_s)
                                   + f.rows(u"SELECT sID, sDescription FROM Services"_s);
        if (closedPort) {
            // A second fake server is started just to be given a free port, and it is destroyed
            // when the lambda returns, which leaves a port number with no listener behind it.
            const std::uint16_t unused = [] {
                FakeCentralServer gone;
                return gone.port();
            }();
            // The port has to change before the first request, while the fixture's own server
            // keeps running on its old one.
            f.context.options.gCentralServerHTTPport = unused;
        }
        for (const TopicCase& c : Topics)
            f.central.answer(QString::fromLatin1(c.path), {.status = 500, .body = "<html><p>oops</html"});
        for (const TopicCase& c : Topics) {
            f.site().request(c.kind);
            // Both kinds of failure end at the same status: 4 for the customer groups and 3 for
            // the others. For those others 3 therefore means that the download is over, not that
            // rows were stored.
            const std::int32_t expected = c.kind == CustomerGroups ? 4 : 3;
            EXPECT_TRUE(f.waitForStatus(c.kind, expected)) << c.path << (closedPort ? " closed port" : " not XML");
        }
        EXPECT_EQ(f.rows(u"SELECT plId, plRate FROM PriceLists ORDER BY plId"_s)
                      + f.rows(u"SELECT cgID, cgDescription FROM CustomerGroups"_s)
                      + f.rows(u"SELECT sID, sDescription FROM Services"_s),
                  before);
    }
}

TEST(CatalogueDownload, WithoutAHostNothingIsSentAndTheStatusStaysOne)
{
    CatalogueFixture f;
    // Cleared before any request. request() still sets the status to 1, and with nothing sent
    // there is no reply that could move it on.
    f.context.options.gCentralServerNameOrIPaddress.clear();
    f.site().request(PriceLists);
    f.site().request(CustomerGroups);
    // The condition is never true, so events run for the whole 300 ms, which gives a request sent
    // by mistake the time to arrive at the fake server.
    runEventsUntil([] { return false; }, 300);
    EXPECT_EQ(f.site().status(PriceLists), 1);
    EXPECT_EQ(f.site().status(CustomerGroups), 1);
    EXPECT_TRUE(f.central.requests().isEmpty());
}

TEST(CatalogueDownload, CustomerGroupsReadTwoOnceTheHeadersArriveTheOthersOne)
{
    CatalogueFixture f;
    // With headersOnly the reply does not finish, so each status stays where the headers left it
    // and can be read at leisure.
    f.central.answer(u"/customergroupsync/"_s, {.body = "<CustomerGroups/>", .headersOnly = true});
    f.central.answer(u"/pricelistsync/"_s, {.body = "<PriceLists/>", .headersOnly = true});
    f.site().request(CustomerGroups);
    f.site().request(PriceLists);
    ASSERT_TRUE(f.waitForStatus(CustomerGroups, 2));
    // The extra time serves two checks: that the 2 does not move on without the rest of the reply,
    // and that the price lists are still at 1 although their headers had time to arrive as well.
    runEventsUntil([] { return false; }, 200);
    EXPECT_EQ(f.site().status(CustomerGroups), 2);
    EXPECT_EQ(f.site().status(PriceLists), 1);
}

TEST(CatalogueDownload, ARequestChangesOnlyItsOwnStatusAndResetClearsAll)
{
    CatalogueFixture f;
    for (const TopicCase& c : Topics) {
        // A root that belongs to no catalogue is still well-formed XML, so each topic ends at 3,
        // the customer groups included.
        f.central.answer(QString::fromLatin1(c.path), {.body = "<Nothing/>"});
        f.site().request(c.kind);
        ASSERT_TRUE(f.waitForStatus(c.kind, 3)) << c.path;
    }
    // The held answer keeps the languages at 1 while the loop below looks at the others, so a
    // request that touched a neighbour's status would show.
    f.central.answer(u"/languagesync/"_s, {.status = 200, .body = {}, .contentType = {}, .hold = true});
    f.site().request(Languages);
    for (const TopicCase& c : Topics)
        EXPECT_EQ(f.site().status(c.kind), c.kind == Languages ? 1 : 3) << c.path;

    // The languages are still waiting for their reply here, so the reset has to clear an
    // outstanding download's status as well as the finished ones.
    f.site().ResetDownloadStatus();
    for (const TopicCase& c : Topics)
        EXPECT_EQ(f.site().status(c.kind), 0) << c.path;
}

TEST(CatalogueDownload, AResetWithAReplyOutstandingEndsAtTwoAndThree)
{
    CatalogueFixture f;
    f.central.answer(u"/servicesync/"_s, {.body = "<Services><Service><ID>S9</ID></Service></Services>"});
    f.site().request(Services);
    // No events have run since the request, so the reply certainly comes after the reset. The
    // reset clears the number but does not drop the request: the row is still stored and the
    // status goes from 0 to 3, so a 0 does not mean that nothing is under way.
    f.site().ResetDownloadStatus();
    EXPECT_EQ(f.site().status(Services), 0);
    ASSERT_TRUE(f.waitForStatus(Services, 3));
    EXPECT_EQ(f.rows(u"SELECT sID FROM Services WHERE sID = 'S9'"_s), QStringList{u"S9"_s});
}

TEST(CatalogueDownload, ANewRequestDropsTheOutstandingOne)
{
    CatalogueFixture f;
    // Two answers wait for the same path and are used in turn: the first request is held without a
    // reply and the second gets the service row.
    f.central.answer(u"/servicesync/"_s, {.status = 200, .body = {}, .contentType = {}, .hold = true});
    f.central.answer(u"/servicesync/"_s, {.body = "<Services><Service><ID>S9</ID></Service></Services>"});
    f.site().request(Services);
    // The first request has to reach the server before the second is made. Otherwise it could be
    // dropped unsent, and the count of two at the end would not hold.
    ASSERT_TRUE(f.central.waitForRequests(u"/servicesync/"_s, 1));
    f.site().request(Services);
    ASSERT_TRUE(f.waitForStatus(Services, 3));
    // The dropped request must not linger as outstanding once the newer one is done, even though
    // the server never answered it.
    EXPECT_FALSE(f.site().outstanding(Services));
    EXPECT_EQ(f.central.requestsFor(u"/servicesync/"_s).size(), 2);
}

// The pointer leads into a static buffer that the next call overwrites, so a caller has to copy
// the text before calling again, as the test below does with QString.
const char* GroupReply(const char* price)
{
    static QByteArray reply;
    reply = QByteArrayLiteral("<CustomerGroups><Group><ID>G1</ID></Group><CGDetail><CustomerGroup>G1</CustomerGroup>"
                              "<WorkstationGroup>W1</WorkstationGroup><Price>")
            + price + "</Price></CGDetail></CustomerGroups>";
    return reply.constData();
}

TEST(CatalogueDownload, ASecondCustomerGroupReplyWithAnotherPriceListIsStored)
{
    CatalogueFixture f;
    QString first = QString::fromLatin1(GroupReply("P1"));
    // process() applies a reply directly, without a request or the event loop, so the status can
    // be read as soon as it returns.
    f.site().process(CustomerGroups, first);
    EXPECT_EQ(f.site().status(CustomerGroups), 3);
    QString second = QString::fromLatin1(GroupReply("P2"));
    // The pair G1 and W1 is already stored with P1. The second reply has to replace that row: if
    // the old one stayed, the new row would be refused as a duplicate and P1 would remain.
    f.site().process(CustomerGroups, second);
    EXPECT_EQ(f.site().status(CustomerGroups), 3);
    EXPECT_EQ(f.rows(u"SELECT cgwgCustomerGroup, cgwgWorkstationGroup, cgwgPrice FROM cgwg"_s),
              QStringList{u"G1|W1|P2"_s});
}

// A customer group reply with something wrong in it, and what must remain in the database and in
// the status after it.
struct GroupFaultCase {
    const char* name;
    const char* reply;
    std::int32_t status;
    const char* groups; // the rows of CustomerGroups, cgwg and cgwgDisallowedUrls after the apply
};

// The expected text joins the rows of three tables with bars, so "G1|G1|W1|G1|W1||G1|W2|u" reads
// as group G1, settings pair G1 and W1, then the URL rows G1, W1, empty and G1, W2, u. A fault
// does not stop the apply: the URL after the faulty one is stored too. Only the absent Url and the
// empty reply end at 4; an unreadable number or a refused duplicate still ends at 3.
const GroupFaultCase GroupFaults[] = {
    {"an URL without Url ends at 4, all else stored",
     "<R><Group><ID>G1</ID></Group><CGDetail><CustomerGroup>G1</CustomerGroup><WorkstationGroup>W1</WorkstationGroup>"
     "</CGDetail><DisallowedUrl><duCustomerGroup>G1</duCustomerGroup><duWorkstationGroup>W1</duWorkstationGroup>"
     "</DisallowedUrl><DisallowedUrl><duCustomerGroup>G1</duCustomerGroup><duWorkstationGroup>W2</duWorkstationGroup>"
     "<Url>u</Url></DisallowedUrl></R>",
     4, "G1|G1|W1|G1|W1||G1|W2|u"},
    {"a group without Enabled and a bad StartUp end at 3",
     "<R><Group><ID>G1</ID></Group><CGDetail><CustomerGroup>G1</CustomerGroup><WorkstationGroup>W1</WorkstationGroup>"
     "<StartUp>lots</StartUp></CGDetail></R>",
     3, "G1|G1|W1"},
    {"a refused duplicate pair in the settings ends at 3, the first kept",
     "<R><CGDetail><CustomerGroup>G1</CustomerGroup><WorkstationGroup>W1</WorkstationGroup><Price>A</Price></CGDetail>"
     "<CGDetail><CustomerGroup>G1</CustomerGroup><WorkstationGroup>W1</WorkstationGroup><Price>B</Price></CGDetail></R>",
     3, "G1|W1"},
    {"a well-formed reply without any element ends at 3", "<R/>", 3, ""},
    {"an empty reply ends at 4", "", 4, ""},
};

TEST(CatalogueDownload, CustomerGroupFaultsAndTheStatusTheyLeave)
{
    for (const GroupFaultCase& c : GroupFaults) {
        // A new fixture for each case keeps the rows of one fault out of the expected text of the
        // next.
        CatalogueFixture f;
        QString reply = QString::fromLatin1(c.reply);
        f.site().process(CustomerGroups, reply);
        EXPECT_EQ(f.site().status(CustomerGroups), c.status) << c.name;
        // The order of the three queries is part of the expected text: groups, then settings, then
        // URLs sorted by workstation group.
        const QStringList stored = f.rows(u"SELECT cgID FROM CustomerGroups WHERE cgID = 'G1'"_s)
                                   + f.rows(u"SELECT cgwgCustomerGroup, cgwgWorkstationGroup FROM cgwg"_s)
                                   + f.rows(u"SELECT * FROM cgwgDisallowedUrls ORDER BY cgwgduWorkstationGroup"_s);
        EXPECT_EQ(stored.join(u'|'), QString::fromLatin1(c.groups)) << c.name;
    }
}

TEST(CatalogueDownload, AnApplyCutShortLeavesThePreviousCatalogue)
{
    CatalogueFixture f;
    // The old rows must go in before the trigger exists, because their bands start at 0 too and
    // would set it off.
    f.exec(StaleRows);
    // The first band undoes the change under way, as a crash before the end would;
    // the second band alone must not be kept either.
    f.exec(u"CREATE TRIGGER cut_short BEFORE INSERT ON PriceListDetails WHEN NEW.pldFrom = 0"
           " BEGIN SELECT RAISE(ROLLBACK, 'cut'); END"_s);
    // The first band of this reply starts at 0 and fires the trigger; the second starts at 60 and
    // does not. RAISE(ROLLBACK) ends the SQLite transaction, so an insert that simply went on
    // afterwards would be kept on its own.
    QString reply = QString::fromLatin1(Topics[0].reply);
    f.site().process(PriceLists, reply);
    // The status is 3 here as well, so it does not tell an apply that was undone from one that was
    // kept; the rows do.
    EXPECT_EQ(f.site().status(PriceLists), 3);
    // Rates are stored in ten-thousandths: the old 99000 reads as 9.9 and 10000 as 1. Had the
    // reply been kept, P1 would read 1.5.
    EXPECT_EQ(f.rows(u"SELECT plId, plRate FROM PriceLists ORDER BY plId"_s),
              (QStringList{u"Keep|1"_s, u"P1|9.9"_s}));
    // P1 has its old band up to 5 again, so the removal of the old details was undone together
    // with the new rows.
    EXPECT_EQ(f.rows(u"SELECT pldPriceID, pldTo FROM PriceListDetails ORDER BY pldPriceID"_s),
              (QStringList{u"Keep|1"_s, u"P1|5"_s}));
}

TEST(CatalogueDownload, ProcessResponseChangesNothing)
{
    CatalogueFixture f;
    // Puts the status at 1 first, so that a change in either direction would show. No events run
    // afterwards, so no reply can move it during the loop.
    f.site().request(Services);
    // One text is a well-formed price list and the other is not XML at all; neither may store a
    // row or touch the status.
    for (QString text : {u"<PriceLists><PriceList><ID>Z</ID></PriceList></PriceLists>"_s, u"<<"_s}) {
        f.site().ProcessResponse(text);
        EXPECT_EQ(f.site().status(Services), 1);
    }
    EXPECT_TRUE(f.rows(u"SELECT plId FROM PriceLists WHERE plId = 'Z'"_s).isEmpty());
}

} // namespace
} // namespace ov::test
