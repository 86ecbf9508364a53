/*
 * Checks how OVLogonProfiles turns table rows into profiles, with a FakeCatalog in place of the
 * database and a ManualClock for the time. A test builds a Fixture, replaces the tables that
 * matter to it, calls load() and reads profiles back by key or by number. Price lists and security
 * profiles are filled first, because the profiles resolve names through them. The clock may be
 * moved after loading, since happy hours are judged at the moment of the call.
 */
#include "server/sessions/OVLogonProfiles.h"

#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "tests/support/FakeCatalog.h"
#include "common/automation/ManualClock.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

CatalogRow group(const QString& id, bool isDefault = false)
{
    return CatalogRow{{"cgId", id}, {"cgDefault", isDefault}, {"cgOpenBills", std::int16_t{3}},
                      {"cgCloseAllApp", true}, {"cgDelMyDocs", false}, {"cgDelIETemp", true}, {"cgDelIEHistory", false},
                      {"cgStoreURLStatistics", true}, {"cgLoyaltyGroup", false}};
}

// Price and security profile are written STD and locked while the tables store Std and Locked, so
// reading back the stored spelling proves a lookup that ignores case. The price is a Variant so
// that a caller can pass null for a pair without a list.
CatalogRow pair(const QString& customerGroup, const QString& workstationGroup, const Variant& price = Variant("STD"))
{
    return CatalogRow{{"cgwgCustomerGroup", customerGroup}, {"cgwgWorkstationGroup", workstationGroup},
                      {"cgwgPrice", price}, {"cgwgStartup", Variant(0.5)}, {"cgwgRoundTo", Variant(0.25)},
                      {"cgwgSecurityProfile", "locked"}, {"cgwgEnabled", true}};
}

// Members are initialised in the order declared, so the store must stand before the collections
// built on it, and those before profiles. The clock comes first and is therefore destroyed last.
struct Fixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<test::FakeCatalog> store = std::make_shared<test::FakeCatalog>();
    std::shared_ptr<OVPriceLists> priceLists = std::make_shared<OVPriceLists>(store);
    std::shared_ptr<OVSecurityProfiles> security = std::make_shared<OVSecurityProfiles>(store);
    std::shared_ptr<OVLogonProfiles> profiles = std::make_shared<OVLogonProfiles>(store, priceLists, security, *clock);

    // Fills the tables without loading them, which leaves a test free to replace them before
    // load(). Base is the default list, so a result of Base shows the fallback and Std the pair's
    // own price.
    Fixture()
    {
        store->tables["PriceLists"] = {CatalogRow{{"plId", "Std"}, {"plDefault", false}},
                                       CatalogRow{{"plId", "Base"}, {"plDefault", true}},
                                       CatalogRow{{"plId", "HH"}}};
        store->tables["SecurityProfiles"] = {CatalogRow{{"spID", "Locked"}, {"spDefault", true}}};
        store->tables["CustomerGroups"] = {group("VIP", true)};
        store->tables["cgwg"] = {pair("VIP", "Games"), pair("VIP", "Office")};
    }

    void load()
    {
        priceLists->Populate();
        security->Populate();
        profiles->PopulateFromDatabase();
    }
};

TEST(OVLogonProfiles, KeysRunTheTwoGroupIdsTogether)
{
    Fixture f;
    f.load();
    ASSERT_EQ(f.profiles->Count(), 2);
    // The key is VIP followed by Games with nothing between, and lower case finds it as well.
    const auto games = f.profiles->Item(Variant("vipgames"));
    ASSERT_TRUE(games);
    EXPECT_EQ(games->WorkstationGroup, "Games");
    EXPECT_EQ(games->StandardRate, "Std") << "the stored name of the list";
    EXPECT_EQ(games->SecurityProfile, "Locked");
    EXPECT_EQ(games->StartUpFee, *Currency::fromText("0.5"));
    EXPECT_EQ(games->placeOpenBill, 3);
    // True arrives as -1, the value automation uses for it, so a check against 1 would fail.
    EXPECT_EQ(games->StoreUrlStats, -1);
    // A number selects by position counted from 1: with two profiles, 2 is the last, in the order
    // of the cgwg rows.
    EXPECT_EQ(f.profiles->Item(Variant(std::int32_t{2}))->WorkstationGroup, "Office");
    EXPECT_EQ(f.profiles->DefCustomerGroup, "VIP");
}

struct PriceListAt {
    const char* what;
    QDateTime now;
    QString expected;
};

// Weekdays count from Sunday as 1, so 18 March 2024, a Monday, matches weekday 2. The rows cover a
// valid hour, a list that does not exist, a weekday 9 that no date can have and a null price; the
// last three must not stop the load.
TEST(OVLogonProfiles, CurrentPriceListFollowsTheHappyHours)
{
    Fixture f;
    // Monday (weekday 2) from 14 to 17: only the cell of 14:00 is set.
    f.store->tables["cgwgHappyHours"] = {
        CatalogRow{{"cgwghhCustomerGroup", "VIP"}, {"cgwghhWorkstationGroup", "Games"}, {"cgwghhWeekday", std::int16_t{2}},
                   {"cgwghhFrom", std::int16_t{14}}, {"cgwghhTo", std::int16_t{17}}, {"cgwghhPrice", "hh"}},
        CatalogRow{{"cgwghhCustomerGroup", "VIP"}, {"cgwghhWorkstationGroup", "Games"}, {"cgwghhWeekday", std::int16_t{1}},
                   {"cgwghhFrom", std::int16_t{9}}, {"cgwghhPrice", "Gone"}},
        CatalogRow{{"cgwghhCustomerGroup", "VIP"}, {"cgwghhWorkstationGroup", "Games"}, {"cgwghhWeekday", std::int16_t{9}},
                   {"cgwghhFrom", std::int16_t{10}}, {"cgwghhPrice", "HH"}},
        CatalogRow{{"cgwghhCustomerGroup", "VIP"}, {"cgwghhWorkstationGroup", "Games"}, {"cgwghhWeekday", std::int16_t{3}},
                   {"cgwghhFrom", std::int16_t{10}}, {"cgwghhPrice", Variant::null()}},
    };
    f.load();
    const auto games = f.profiles->Item(Variant("VIPGames"));
    // A cell spans a whole hour: 14:59:59 still gives HH, and 15:00 is back at Std although
    // cgwghhTo is 17. A name without a list gives the default Base, while a null price leaves the
    // standard rate Std.
    const PriceListAt cases[] = {
        {"Monday 14:00", QDateTime(QDate(2024, 3, 18), QTime(14, 0)), "HH"},
        {"Monday 14:59", QDateTime(QDate(2024, 3, 18), QTime(14, 59, 59)), "HH"},
        {"Monday 15:00", QDateTime(QDate(2024, 3, 18), QTime(15, 0)), "Std"},
        {"Monday 13:59", QDateTime(QDate(2024, 3, 18), QTime(13, 59)), "Std"},
        {"Tuesday 14:30", QDateTime(QDate(2024, 3, 19), QTime(14, 30)), "Std"},
        {"Sunday 09:00 names a list that is gone", QDateTime(QDate(2024, 3, 17), QTime(9, 0)), "Base"},
        {"Tuesday 10:00, the happy hour without a price", QDateTime(QDate(2024, 3, 19), QTime(10, 0)), "Std"},
    };
    for (const PriceListAt& c : cases) {
        f.clock->setWallClock(c.now);
        EXPECT_EQ(games->CurrentPriceList(), c.expected) << c.what;
    }
    EXPECT_EQ(f.profiles->Item(Variant("VIPOffice"))->CurrentPriceList(), "Std");
}

// A name that matches no list and a null price end the same way, at the list marked as default.
TEST(OVLogonProfiles, UnknownOrMissingPriceListFallsBackToTheDefault)
{
    Fixture f;
    f.store->tables["cgwg"] = {pair("VIP", "Games", Variant("nothing")), pair("VIP", "Office", Variant::null())};
    f.load();
    EXPECT_EQ(f.profiles->Item(Variant("VIPGames"))->StandardRate, "Base");
    EXPECT_EQ(f.profiles->Item(Variant("VIPOffice"))->StandardRate, "Base");

    // Without a default there is nothing to fall back to: the name stays empty even though one
    // list, Std, exists.
    Fixture noDefault;
    noDefault.store->tables["PriceLists"] = {CatalogRow{{"plId", "Std"}}};
    noDefault.store->tables["cgwg"] = {pair("VIP", "Games", Variant("nothing"))};
    noDefault.load();
    const auto profile = noDefault.profiles->Item(Variant("VIPGames"));
    EXPECT_EQ(profile->StandardRate, "");
    EXPECT_EQ(profile->CurrentPriceList(), "");
}

TEST(OVLogonProfiles, DocumentsForTheClientAreExact)
{
    Fixture f;
    // Flags come as the numbers -1 and 0 here, where group() uses booleans. The password holds
    // angle brackets and an ampersand, which must come out as entities.
    f.store->tables["CustomerGroups"] = {CatalogRow{{"cgId", "VIP"}, {"cgWindowsUserID", "guest"},
                                                    {"cgWindowsUserPassword", "p<w>&"}, {"cgDomainName", "CAFE"},
                                                    {"cgCloseAllApp", std::int16_t{-1}}, {"cgDelMyDocs", std::int16_t{0}},
                                                    {"cgDelIETemp", std::int16_t{0}}, {"cgDelIEHistory", std::int16_t{-1}}}};
    // Two of the three names differ only in case. The document keeps three elements, but the
    // collection treats those two as one key and ends with two entries.
    f.store->tables["cgwgDisallowedApplications"] = {
        CatalogRow{{"cgwgdaCustomerGroup", "VIP"}, {"cgwgdaWorkstationGroup", "Games"}, {"cgwgdaApplication", "regedit.exe"}},
        CatalogRow{{"cgwgdaCustomerGroup", "VIP"}, {"cgwgdaWorkstationGroup", "Games"}, {"cgwgdaApplication", "A&B.exe"}},
        CatalogRow{{"cgwgdaCustomerGroup", "VIP"}, {"cgwgdaWorkstationGroup", "Games"}, {"cgwgdaApplication", "REGEDIT.EXE"}},
    };
    f.store->tables["cgwgDisallowedUrls"] = {
        CatalogRow{{"cgwgduCustomerGroup", "VIP"}, {"cgwgduWorkstationGroup", "Games"}, {"cgwgduURL", "http://x/?a=1&b=2"}},
    };
    f.load();
    const auto games = f.profiles->Item(Variant("VIPGames"));
    EXPECT_EQ(games->xmlDisallowedApplications,
              "<DisallowedApplications><Application>regedit.exe</Application><Application>A&amp;B.exe</Application>"
              "<Application>REGEDIT.EXE</Application></DisallowedApplications>");
    EXPECT_EQ(games->Applications().count(), 2) << "a name held already is written but not added again";
    EXPECT_EQ(games->xmlUrls, "<DisallowedUrls><URL>http://x/?a=1&amp;b=2</URL></DisallowedUrls>");
    EXPECT_EQ(games->xmlWindowsSettings,
              "<WindowsSettings>"
              "<Setting><Key>AutoAdminLogon</Key><Value>1</Value></Setting>"
              "<Setting><Key>ForceAutoLogon</Key><Value>1</Value></Setting>"
              "<Setting><Key>DefaultUserName</Key><Value>guest</Value></Setting>"
              "<Setting><Key>DefaultPassword</Key><Value>p&lt;w&gt;&amp;</Value></Setting>"
              "<Setting><Key>DefaultDomainName</Key><Value>CAFE</Value></Setting>"
              "</WindowsSettings>");
    // Close-all on, documents off, temporary files off, history on.
    EXPECT_EQ(games->xmlCleanUpOptions,
              "<CleanUpSettings>"
              "<Setting><Key>CloseAllApp</Key><Value>-1</Value></Setting>"
              "<Setting><Key>DelMyDocs</Key><Value>0</Value></Setting>"
              "<Setting><Key>DelIEHistory</Key><Value>-1</Value></Setting>"
              "<Setting><Key>DelIETemp</Key><Value>0</Value></Setting>"
              "</CleanUpSettings>");

    const auto office = f.profiles->Item(Variant("VIPOffice"));
    EXPECT_EQ(office->xmlDisallowedApplications, "") << "no rows give no document at all";
    EXPECT_EQ(office->xmlUrls, "");
}

// The row has just an id. Absent columns become empty values and the two logon switches stay 1, so
// the client still receives five settings.
TEST(OVLogonProfiles, GroupWithoutWindowsAccountStillGetsTheWholeDocument)
{
    Fixture f;
    f.store->tables["CustomerGroups"] = {CatalogRow{{"cgId", "VIP"}}};
    f.load();
    EXPECT_EQ(f.profiles->Item(Variant("VIPGames"))->xmlWindowsSettings,
              "<WindowsSettings>"
              "<Setting><Key>AutoAdminLogon</Key><Value>1</Value></Setting>"
              "<Setting><Key>ForceAutoLogon</Key><Value>1</Value></Setting>"
              "<Setting><Key>DefaultUserName</Key><Value></Value></Setting>"
              "<Setting><Key>DefaultPassword</Key><Value></Value></Setting>"
              "<Setting><Key>DefaultDomainName</Key><Value></Value></Setting>"
              "</WindowsSettings>");
}

// A and B are both marked, and the later row wins. The reload brings a lone group C that is not
// marked, so nothing replaces the name and B stays although its row is gone.
TEST(OVLogonProfiles, DefaultCustomerGroupIsTheLastReadAndSurvivesAReload)
{
    Fixture f;
    f.store->tables["CustomerGroups"] = {group("A", true), group("B", true), group("C")};
    f.load();
    EXPECT_EQ(f.profiles->DefCustomerGroup, "B");
    EXPECT_EQ(f.profiles->Count(), 0) << "groups without pairs get no profile";
    f.store->tables["CustomerGroups"] = {group("C")};
    f.profiles->PopulateFromDatabase();
    EXPECT_EQ(f.profiles->DefCustomerGroup, "B");
}

} // namespace
} // namespace ov
