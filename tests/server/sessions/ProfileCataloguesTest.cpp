#include "server/sessions/OVAdvertisementProfiles.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "tests/support/FakeCatalog.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

CatalogRow policy(const QString& profile, const QString& group, const QString& key, const Variant& value)
{
    return CatalogRow{{"spdProfile", profile}, {"spdGroup", group}, {"spdDirectory", "Software\\Policies"},
                      {"spdPolicyKey", key}, {"spdValue", value}};
}

TEST(OVSecurityProfiles, PolicyDocumentIsExact)
{
    auto store = std::make_shared<test::FakeCatalog>();
    store->tables["SecurityProfiles"] = {CatalogRow{{"spID", "Locked"}, {"spDefault", true}}, CatalogRow{{"spID", "Open"}}};
    store->tables["SecurityProfileDetails"] = {
        policy("Locked", "Desktop", "NoRun", std::int16_t{-1}),
        policy("Locked", "HideDrives", "NoDrives", std::int16_t{-1}),
        policy("Locked", "Desktop", "NoClose", std::int16_t{0}),
        policy("Locked", "Desktop", "A<B", Variant::null()),
        policy("Locked", "Desktop", "Broken", "x"),
    };
    OVSecurityProfiles profiles(store);
    profiles.Populate();
    EXPECT_EQ(profiles.GetSecurityProfile("locked"),
              "<Policies>"
              "<Policy><Directory>Software\\Policies</Directory><Key>NoRun</Key><Value>1</Value></Policy>"
              "<Policy><Directory>Software\\Policies</Directory><Key>NoClose</Key><Value>0</Value></Policy>"
              "<Policy><Directory>Software\\Policies</Directory><Key>A&lt;B</Key><Value></Value></Policy>"
              "<Policy><Directory>Software\\Policies</Directory><Key>Broken</Key></Policy>"
              "</Policies>");
    EXPECT_EQ(profiles.Item(Variant("Open"))->PolicyCommand, "") << "no settings give no document";
    EXPECT_EQ(profiles.GetSecurityProfile("unknown"), profiles.GetSecurityProfile("Locked"));
    EXPECT_EQ(profiles.SecurityProfileName("unknown"), "Locked");
    EXPECT_EQ(profiles.Item(Variant("unknown"))->Name, "Locked");

    const DispatchResult removed = profiles.call("Remove", {Variant("unknown")});
    EXPECT_FALSE(removed.ok()) << "an unknown key reaches the caller as an error";
    EXPECT_EQ(profiles.Count(), 2);
}

TEST(OVSecurityProfiles, WithoutADefaultUnknownNamesGiveNothing)
{
    auto store = std::make_shared<test::FakeCatalog>();
    store->tables["SecurityProfiles"] = {CatalogRow{{"spID", "Open"}}};
    OVSecurityProfiles profiles(store);
    profiles.Populate();
    EXPECT_EQ(profiles.GetSecurityProfile("unknown"), "");
    EXPECT_EQ(profiles.Item(Variant("unknown")), nullptr);
}

TEST(OVAdvertisementProfiles, ListCarriesTheServerAddressInLowerCase)
{
    auto store = std::make_shared<test::FakeCatalog>();
    store->tables["AdvertisementProfiles"] = {
        CatalogRow{{"apID", "Main"}, {"apDefault", true}, {"apStartAfter", std::int32_t{5}}},
        CatalogRow{{"apID", "Empty"}, {"apStartAfter", std::int32_t{9}}},
    };
    store->tables["AdvertisementProfileDetails"] = {
        CatalogRow{{"apdProfile", "Main"}, {"apdURL", "%OVSERVER%/Ads/Top.htm"}, {"apdDuration", std::int32_t{30}}},
        CatalogRow{{"apdProfile", "Main"}, {"apdURL", "/b.htm"}, {"apdDuration", std::int32_t{20}}},
    };
    OVAdvertisementProfiles profiles(store, std::make_shared<test::FakeServer>());
    profiles.Populate();
    EXPECT_EQ(profiles.GetAdvertisementProfile("main"), "5|2|S:8001/ads/top.htm|30|/b.htm|20|");
    EXPECT_EQ(profiles.Item(Variant("Empty"))->AdProfile, "") << "no pages give no list, not 0 pages";
    EXPECT_EQ(profiles.GetAdvertisementProfile("unknown"), "5|2|S:8001/ads/top.htm|30|/b.htm|20|");
    EXPECT_FALSE(profiles.call("Remove", {Variant("unknown")}).ok());
}

TEST(OVApplications, KeysAreFileNamesAndUnkeyedRecordsAreReachableByPosition)
{
    auto store = std::make_shared<test::FakeCatalog>();
    OVApplications apps(store);
    const auto keyed = apps.Add("Game.exe", "Game", "anything");
    EXPECT_EQ(apps.Item(Variant("game.EXE")), keyed) << "found under its ID, not under sKey";
    EXPECT_EQ(apps.Item(Variant("anything")), nullptr);
    const auto duplicate = apps.Add("GAME.exe", "Again", "k");
    EXPECT_NE(duplicate, nullptr);
    EXPECT_EQ(apps.Count(), 1) << "a held key is not added again";
    const auto unkeyed = apps.Add("Game.exe", "Window", "", 42, "Title");
    EXPECT_EQ(apps.Count(), 2);
    EXPECT_EQ(apps.Item(Variant(std::int32_t{2})), unkeyed);
    EXPECT_EQ(apps.Item(Variant("Game.exe")), keyed);
    EXPECT_FALSE(apps.call("Remove", {Variant("nothing")}).ok());
    EXPECT_EQ(apps.Count(), 2);

    apps.AddToDatabase("Game.exe", "Game");
    EXPECT_EQ(store->writes, QStringList{"AddApplication Game.exe Game"}) << "written even when held";
}

TEST(OVApplications, PopulateSkipsIncompleteAndRepeatedRows)
{
    auto store = std::make_shared<test::FakeCatalog>();
    store->tables["Applications"] = {
        CatalogRow{{"aID", "a.exe"}, {"aDescription", "A"}},
        CatalogRow{{"aID", Variant::null()}, {"aDescription", "B"}},
        CatalogRow{{"aID", "c.exe"}, {"aDescription", Variant::null()}},
        CatalogRow{{"aID", "A.EXE"}, {"aDescription", "again"}},
    };
    OVApplications apps(store);
    apps.Add("old.exe", "Old", "old.exe");
    apps.PopulateFromDatabase();
    ASSERT_EQ(apps.Count(), 1);
    EXPECT_EQ(apps.Item(Variant("a.exe"))->Description, "A");
}

} // namespace
} // namespace ov
