// The running server's catalogue downloads as the pages drive them: the object
// from OVConnection.CentralServer over the local socket, the fake central
// server on loopback, and a workstation priced by what came down.
#include "tests/e2e/BillingServer.h"
#include "tests/support/FakeCentralServer.h"

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// Adds a fake central server and the download object to the billing server. The members here are
// destroyed before the base, so the fake goes away ahead of the server fixture.
struct CatalogueServer : BillingServer {
    FakeCentralServer central;
    DispatchPtr multiSite;

    ::testing::AssertionResult startSite()
    {
        // Written before start, so the setting is in place when the server first runs.
        server.setSetting(u"NetConfig"_s, u"Server"_s, u"127.0.0.1"_s);
        // These rows go in with the catalogue, between the first start and the second, so the
        // running server finds the fake's host and port in its database.
        const QString options = uR"(
            INSERT INTO Options (oOptionName, oOPtion) VALUES ('LocalSiteID', 'S1'),
                ('CentralServerNameOrIPaddress', '%1'), ('CentralServerHTTPport', '%2');
        )"_s.arg(central.host())
                                    .arg(central.port());
        if (auto started = start(0, Time::TestHooks, options); !started)
            return started;
        // Needs the console that start attached, so it cannot come earlier.
        multiSite = centralServer();
        // The shift binds tighter than the conditional, so the message belongs to the failure
        // alone.
        return multiSite ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no OVMultiSite";
    }

    DispatchPtr centralServer() const { return console->connection->call(u"CentralServer"_s).value().asObject(); }

    Variant call(const QString& member, const std::vector<Variant>& arguments = {}) const
    {
        const DispatchResult result = multiSite->call(member, arguments);
        // A failed call is recorded with its member name, but the test goes on.
        EXPECT_TRUE(result.ok()) << member.toStdString() << ": " << result.error().description.toStdString();
        return result.value();
    }

    // A value that is no number becomes -1, which matches none of the statuses expected here.
    std::int32_t status(const QString& member) const { return toLong(call(member)).value_or(-1); }

    bool waitForStatus(const QString& member, std::int32_t expected) const
    {
        return runEventsUntil([&] { return status(member) == expected; }, 10000);
    }
};

// One download topic: the path asked of the central server and the names of the members that give
// its link, request it and report its status.
struct TopicMembers {
    const char* path;
    const char* link;
    const char* request;
    const char* status;
    int failed; // the status after a reply that is not XML
};

// The names are written out because they follow no single pattern, as LngDownloadStatus beside
// LanguagesLink shows. Only customer groups end in 4 after a bad reply; the others end in 3, as
// they do after a good one.
const TopicMembers Members[] = {
    {"/pricelistsync/", "PriceListsLink", "RequestPriceLists", "PriceListsDownloadStatus", 3},
    {"/securityprofilesync/", "SecurityProfilesLink", "RequestSecurityProfiles", "SecurityProfilesDownloadStatus", 3},
    {"/customergroupsync/", "CustomerGroupsLink", "RequestCustomerGroups", "CustomerGroupsDownloadStatus", 4},
    {"/adprofilesync/", "AdProfilesLink", "RequestAdProfiles", "ADProfilesDownloadStatus", 3},
    {"/languagesync/", "LanguagesLink", "RequestLanguages", "LngDownloadStatus", 3},
    {"/wsgroupsync/", "WorkstationGroupsLink", "RequestWorkstationGroups", "WsGroupDownloadStatus", 3},
    {"/servicesync/", "ServicesLink", "RequestServices", "ItemsServicesDownloadStatus", 3},
};

TEST(CatalogueDownloadOverTheWire, APriceListDownloadPricesTheNextLogonOnceReloaded)
{
    CatalogueServer s;
    // The ID is that of the catalogue's own price list, so the download has to change that row.
    s.central.answer(u"/pricelistsync/"_s,
                     {.body = "<PriceLists><PriceList><ID>Hourly</ID><Terms>1</Terms><Default>True</Default>"
                              "<Rate>30</Rate></PriceList></PriceLists>"});
    ASSERT_TRUE(s.startSite());
    EXPECT_EQ(s.status(u"PriceListsDownloadStatus"_s), 0);
    s.call(u"RequestPriceLists"_s);
    // One object for the process: a second OVConnection call hands out the same downloads.
    const DispatchPtr again = s.centralServer();
    ASSERT_TRUE(again);
    // Status 1, and not the 0 seen before the request, shows that the second object sees what was
    // asked through the first.
    EXPECT_EQ(toLong(again->call(u"PriceListsDownloadStatus"_s).value()), std::optional<std::int32_t>(1));
    ASSERT_TRUE(s.waitForStatus(u"PriceListsDownloadStatus"_s, 3));
    // Two rows named Hourly would give "<2 rows>", so this also shows that none was added.
    EXPECT_EQ(s.one(u"SELECT plRate FROM PriceLists WHERE plId = 'Hourly'"_s), u"30"_s);

    // Comes after the download has ended and before the logon, so that the session is priced at
    // the new rate.
    ASSERT_TRUE(s.console->connection->call(u"ReloadPriceLists"_s).ok());
    ASSERT_TRUE(s.openShiftAndLogOn());
    // The logon charges the first minute, so one step makes two: 2 / 60 of 30.00 is 1.00.
    s.advanceOneMinute();
    ASSERT_TRUE(s.client->waitForCode(0, s.attributesAtLogon + 1));
    // Two minutes at 30.00 an hour (at the old 1.20 they would cost 0.04).
    EXPECT_EQ(s.one(u"SELECT bdServiceQuantity, bdUnroundedAmount FROM BillingDetails WHERE bdServiceType = 1"_s),
              u"2|1"_s);
}

TEST(CatalogueDownloadOverTheWire, EachTopicByNameFromRequestToItsLastStatus)
{
    CatalogueServer s;
    ASSERT_TRUE(s.startSite());
    for (const TopicMembers& m : Members) {
        SCOPED_TRACE(m.path);
        const QString path = QString::fromLatin1(m.path);
        EXPECT_EQ(textOf(s.call(QString::fromLatin1(m.link))), u"http://127.0.0.1:%1%2"_s.arg(s.central.port()).arg(path));
        s.central.answer(path, {.body = "<Catalogue/>"});
        s.call(QString::fromLatin1(m.request));
        EXPECT_TRUE(s.waitForStatus(QString::fromLatin1(m.status), 3));
        // Removes the good answer before the bad one is set for the same path.
        s.central.clearScript();
        s.central.answer(path, {.body = "no XML"});
        s.call(QString::fromLatin1(m.request));
        EXPECT_TRUE(s.waitForStatus(QString::fromLatin1(m.status), m.failed));
        // Where both replies end in 3 the status cannot tell them apart; the count shows that the
        // second request arrived too.
        EXPECT_EQ(s.central.requestsFor(path).size(), 2);
    }
    // Sets the topics back to 0, so the 3 expected below must come from ProcessServices.
    s.call(u"ResetDownloadStatus"_s);
    for (const TopicMembers& m : Members)
        EXPECT_EQ(s.status(QString::fromLatin1(m.status)), 0) << m.status;

    // Hands the XML over directly, with no request to the central server, and the service must
    // still be stored.
    s.call(u"ProcessServices"_s, {Variant(u"<S><Service><ID>S7</ID><Type>2</Type></Service></S>"_s)});
    EXPECT_EQ(s.status(u"ItemsServicesDownloadStatus"_s), 3);
    EXPECT_EQ(s.one(u"SELECT sType FROM Services WHERE sID = 'S7'"_s), u"2"_s);
    // Checked only for being accepted: call reports an error, and nothing is read back.
    s.call(u"ProcessResponse"_s, {Variant(u"<Services/>"_s)});
}

} // namespace
} // namespace ov::test
