#include "server/sessions/OVPriceLists.h"

#include "tests/support/FakeCatalog.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

CatalogRow priceList(const QString& id, bool isDefault, int type = RatePerHour)
{
    return CatalogRow{{"plId", id}, {"plTerms", std::int32_t{type}}, {"plDefault", isDefault},
                      {"plRate", Variant(1.2)}, {"plTimeInterval", std::int32_t{30}}};
}

struct Fixture {
    std::shared_ptr<test::FakeCatalog> store = std::make_shared<test::FakeCatalog>();
    std::shared_ptr<OVPriceLists> lists = std::make_shared<OVPriceLists>(store);
};

TEST(OVPriceLists, NamesFallBackToTheDefaultList)
{
    Fixture f;
    f.store->tables["PriceLists"] = {priceList("A", true), priceList("B", false, VariableRatePerHour)};
    f.lists->Populate();
    EXPECT_EQ(f.lists->PriceListName("b"), "B");
    EXPECT_EQ(f.lists->PriceListName("unknown"), "A");
    EXPECT_EQ(f.lists->PriceListName(""), "A");
    EXPECT_EQ(f.lists->PriceListType("b"), VariableRatePerHour);
    EXPECT_EQ(f.lists->PriceListType("unknown"), RatePerHour);
    EXPECT_EQ(f.lists->Item(Variant(std::int32_t{1}))->Name, "A");
    EXPECT_EQ(f.lists->Item(Variant("unknown")), nullptr);
}

TEST(OVPriceLists, WithoutADefaultUnknownNamesGiveNothing)
{
    Fixture f;
    f.store->tables["PriceLists"] = {priceList("A", false)};
    f.lists->Populate();
    EXPECT_EQ(f.lists->PriceListName("unknown"), "");
    EXPECT_EQ(f.lists->PriceListType("unknown"), 0);
}

TEST(OVPriceLists, LastDefaultWinsAndSurvivesAReloadWithoutOne)
{
    Fixture f;
    f.store->tables["PriceLists"] = {priceList("A", true), priceList("B", true), priceList("a", false)};
    f.lists->Populate();
    EXPECT_EQ(f.lists->DefPriceListName(), "B");
    EXPECT_EQ(f.lists->Count(), 2) << "a second row of a name is not added";

    f.store->tables["PriceLists"] = {priceList("C", false)};
    f.lists->Populate();
    EXPECT_EQ(f.lists->Count(), 1);
    EXPECT_EQ(f.lists->PriceListName("unknown"), "B");

    f.store->failing << "PriceLists";
    f.lists->Populate();
    EXPECT_EQ(f.lists->Count(), 0);
    EXPECT_EQ(f.lists->DefPriceListName(), "B");
}

TEST(OVPriceLists, NullColumnsKeepTheirStartingValuesAndBandsLoadInStoreOrder)
{
    Fixture f;
    f.store->tables["PriceLists"] = {CatalogRow{{"plId", "N"}, {"plTerms", std::int32_t{4}}, {"plRate", Variant::null()},
                                                {"plTimeInterval", Variant::null()}, {"plStartOfMonth", std::int16_t{31}}}};
    f.store->tables["PriceListDetails"] = {
        CatalogRow{{"pldPriceID", "n"}, {"pldTo", std::int32_t{60}}, {"pldAmount", Variant(1.5)}, {"pldPointsAmount", 15.0}},
        CatalogRow{{"pldPriceID", "other"}, {"pldTo", std::int32_t{99}}},
        CatalogRow{{"pldPriceID", "N"}, {"pldTo", std::int32_t{30}}, {"pldAmount", Variant(1.0)}, {"pldFrom", std::int32_t{5}}},
    };
    f.lists->Populate();
    const auto list = f.lists->Item(Variant("n"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rate, Currency());
    EXPECT_EQ(list->timeInterval, 1);
    EXPECT_EQ(list->StartOfMonth, 31);
    ASSERT_EQ(list->bands().size(), 2u);
    EXPECT_EQ(list->bands()[0]->plTo, 60);
    EXPECT_EQ(list->bands()[0]->LoyaltyAmount, 15.0);
    EXPECT_EQ(list->bands()[1]->From, 5);
    std::int32_t timeLeft = 0;
    EXPECT_EQ(list->CurrentAmount(20, timeLeft, 0), *Currency::fromText("1"));
}

TEST(OVPriceLists, RemoveOfAnUnknownKeyChangesNothingWithoutError)
{
    Fixture f;
    f.store->tables["PriceLists"] = {priceList("A", true)};
    f.lists->Populate();
    EXPECT_TRUE(f.lists->call("Remove", {Variant("zzz")}).ok());
    EXPECT_EQ(f.lists->Count(), 1);
    EXPECT_EQ(f.lists->get("", {Variant("a")}).value().asObject(), f.lists->Item(Variant("A")));
}

} // namespace
} // namespace ov
