// The catalogues loaded end to end from a freshly created database file.
#include "server/sessions/DatabaseCatalog.h"

#include "server/sessions/OVAdvertisementProfiles.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVCustomer.h"
#include "server/sessions/OVCustomers.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "server/sessions/OvLogonStatus.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/FakeCatalog.h"
#include "common/automation/ManualClock.h"

#include <QStringList>

namespace ov {
namespace {

using test::q;

class HubWithNobody : public LoggedCustomersSource {
public:
    std::shared_ptr<OVCustomers> list = std::make_shared<OVCustomers>();
    std::shared_ptr<OVCustomers> loggedCustomers() const override { return list; }
};

class DatabaseCatalogTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        test::StoreFixture::SetUp();
        catalog = std::make_shared<DatabaseCatalog>(db);
    }

    // One row by plain SQL, every value bound as its own kind.
    void insert(const char* table, std::initializer_list<std::pair<const char*, Variant>> columns)
    {
        QStringList names;
        QStringList placeholders;
        std::vector<Parameter> parameters;
        for (const auto& [name, value] : columns) {
            names << q(name);
            placeholders << QStringLiteral(":") + q(name);
            parameters.push_back({q(name), ParameterType::Variant, value});
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(q(table), names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
        auto cmd = db->CreateCommand(sql);
        for (const Parameter& p : parameters)
            ASSERT_TRUE(cmd->setParameters({p})) << cmd->lastError().toString().toStdString();
        ASSERT_TRUE(cmd->execute()) << table << ": " << cmd->lastError().toString().toStdString();
    }

    static Variant money(const char* text) { return Variant(*Currency::fromText(q(text))); }

    void insertPriceLists()
    {
        insert("PriceLists", {{"plId", "Std"}, {"plTerms", std::int32_t{RatePerHour}}, {"plDefault", true},
                              {"plRate", money("1.20")}, {"plTimeInterval", std::int32_t{1}}});
        insert("PriceLists", {{"plId", "HH"}, {"plTerms", std::int32_t{VariableAmountPerInterval}},
                              {"plRate", money("0")}, {"plTimeInterval", std::int32_t{1}}});
        insert("PriceListDetails", {{"pldPriceID", "HH"}, {"pldFrom", std::int32_t{0}}, {"pldTo", std::int32_t{30}},
                                    {"pldAmount", money("1.00")}});
        insert("PriceListDetails", {{"pldPriceID", "other"}, {"pldFrom", std::int32_t{0}}, {"pldTo", std::int32_t{10}},
                                    {"pldAmount", money("9.00")}});
        insert("PriceListDetails", {{"pldPriceID", "hh"}, {"pldFrom", std::int32_t{30}}, {"pldTo", std::int32_t{60}},
                                    {"pldAmount", money("1.50")}});
    }

    void insertGroups()
    {
        insert("SecurityProfiles", {{"spID", "Locked"}, {"spDefault", true}});
        insert("CustomerGroups", {{"cgID", "VIP"}, {"cgDefault", true}, {"cgStoreURLStatistics", true}});
        insert("cgwg", {{"cgwgCustomerGroup", "VIP"}, {"cgwgWorkstationGroup", "Games"}, {"cgwgPrice", "std"},
                        {"cgwgSecurityProfile", "locked"}, {"cgwgEnabled", true}});
        insert("cgwg", {{"cgwgCustomerGroup", "VIP"}, {"cgwgWorkstationGroup", "Office"}, {"cgwgPrice", "Std"},
                        {"cgwgEnabled", false}});
        // Monday (weekday 2) from 14 to 15 runs on the happy-hour list.
        insert("cgwgHappyHours", {{"cgwghhCustomerGroup", "VIP"}, {"cgwghhWorkstationGroup", "Games"},
                                  {"cgwghhWeekday", std::int32_t{2}}, {"cgwghhFrom", std::int32_t{14}},
                                  {"cgwghhTo", std::int32_t{15}}, {"cgwghhPrice", "HH"}});
    }

    // The customer's last session: a closed 30-minute bill at PC2 on
    // 2024-03-19 from 10:00.
    void insertLastSession(const QString& customer)
    {
        insert("Billing", {{"bCustomer", customer}, {"bTime", *AutomationDate::fromCivil(2024, 3, 19, 10, 0)},
                           {"bOpen", false}, {"bIsBill", true}, {"bWsName", "PC2"}});
        insert("BillingDetails", {{"bdBill", std::int32_t{1}}, {"bdServiceType", std::int16_t{1}},
                                  {"bdServiceQuantity", 30.0}});
    }

    std::shared_ptr<OVLogonProfiles> loadLogonProfiles(const Clock& clock)
    {
        auto priceLists = std::make_shared<OVPriceLists>(catalog, clock);
        auto security = std::make_shared<OVSecurityProfiles>(catalog);
        priceLists->Populate();
        security->Populate();
        auto profiles = std::make_shared<OVLogonProfiles>(catalog, priceLists, security, clock);
        profiles->PopulateFromDatabase();
        return profiles;
    }

    std::shared_ptr<DatabaseCatalog> catalog;
};

TEST_F(DatabaseCatalogTest, PriceListsLoadWithTheirBandsAndPriceASession)
{
    insertPriceLists();
    OVPriceLists lists(catalog);
    lists.Populate();
    ASSERT_EQ(lists.Count(), 2);
    EXPECT_EQ(lists.DefPriceListName(), "Std");

    const auto hourly = lists.Item(Variant("std"));
    ASSERT_TRUE(hourly);
    EXPECT_EQ(hourly->rate, *Currency::fromText("1.2"));
    EXPECT_TRUE(hourly->bands().empty());

    const auto bands = lists.Item(Variant("HH"));
    ASSERT_TRUE(bands);
    ASSERT_EQ(bands->bands().size(), 2u) << "the bands of this list only, in store order";
    EXPECT_EQ(bands->bands()[0]->plTo, 30);
    EXPECT_EQ(bands->bands()[1]->plTo, 60);
    std::int32_t timeLeft = 0;
    EXPECT_EQ(bands->CurrentAmount(20, timeLeft, 0), *Currency::fromText("1"));
    EXPECT_EQ(bands->CurrentAmount(45, timeLeft, 0), *Currency::fromText("1.5"));
}

TEST_F(DatabaseCatalogTest, LogonProfileResolvesTheListInForce)
{
    insertPriceLists();
    insertGroups();
    ManualClock clock;
    const auto profiles = loadLogonProfiles(clock);
    ASSERT_EQ(profiles->Count(), 2);
    const auto games = profiles->Item(Variant("VIPGames"));
    ASSERT_TRUE(games);
    EXPECT_EQ(games->StandardRate, "Std");
    EXPECT_EQ(games->SecurityProfile, "Locked");

    struct Case { const char* what; QDateTime now; const char* expected; };
    const Case cases[] = {
        {"Monday 14:59", QDateTime(QDate(2024, 3, 18), QTime(14, 59, 59)), "HH"},
        {"Monday 15:00", QDateTime(QDate(2024, 3, 18), QTime(15, 0)), "Std"},
        {"Tuesday 14:30", QDateTime(QDate(2024, 3, 19), QTime(14, 30)), "Std"},
    };
    for (const Case& c : cases) {
        clock.setWallClock(c.now);
        EXPECT_EQ(games->CurrentPriceList(), c.expected) << c.what;
    }
}

TEST_F(DatabaseCatalogTest, SecurityProfileDocumentLeavesOutTheHiddenDrives)
{
    insert("SecurityProfiles", {{"spID", "Locked"}, {"spDefault", true}});
    insert("SecurityProfiles", {{"spID", "Open"}});
    insert("SecurityProfileDetails", {{"spdProfile", "Locked"}, {"spdGroup", "Desktop"},
                                      {"spdDirectory", "Software\\Policies"}, {"spdPolicyKey", "NoRun"}, {"spdValue", "-1"}});
    insert("SecurityProfileDetails", {{"spdProfile", "Locked"}, {"spdGroup", "HideDrives"},
                                      {"spdDirectory", "Software\\Policies"}, {"spdPolicyKey", "NoDrives"}, {"spdValue", "-1"}});
    insert("SecurityProfileDetails", {{"spdProfile", "Locked"}, {"spdGroup", "Desktop"},
                                      {"spdDirectory", "Software\\Policies"}, {"spdPolicyKey", "NoClose"}, {"spdValue", "0"}});
    OVSecurityProfiles profiles(catalog);
    profiles.Populate();
    EXPECT_EQ(profiles.Count(), 2);
    EXPECT_EQ(profiles.GetSecurityProfile("locked"),
              "<Policies>"
              "<Policy><Directory>Software\\Policies</Directory><Key>NoRun</Key><Value>1</Value></Policy>"
              "<Policy><Directory>Software\\Policies</Directory><Key>NoClose</Key><Value>0</Value></Policy>"
              "</Policies>");
    EXPECT_EQ(profiles.GetSecurityProfile("Open"), "");
}

TEST_F(DatabaseCatalogTest, AdvertisementProfileListsItsPages)
{
    insert("AdvertisementProfiles", {{"apID", "Main"}, {"apDefault", true}, {"apStartAfter", std::int32_t{5}}});
    insert("AdvertisementProfileDetails", {{"apdProfile", "Main"}, {"apdURL", "%OVSERVER%/Ads/Top.htm"},
                                           {"apdDuration", std::int32_t{30}}});
    insert("AdvertisementProfileDetails", {{"apdProfile", "Other"}, {"apdURL", "/x.htm"}, {"apdDuration", std::int32_t{9}}});
    insert("AdvertisementProfileDetails", {{"apdProfile", "Main"}, {"apdURL", "/b.htm"}, {"apdDuration", std::int32_t{20}}});
    OVAdvertisementProfiles profiles(catalog, std::make_shared<test::FakeServer>());
    profiles.Populate();
    EXPECT_EQ(profiles.GetAdvertisementProfile("main"), "5|2|S:8001/ads/top.htm|30|/b.htm|20|");
}

TEST_F(DatabaseCatalogTest, ApplicationsLoadAndANewOneIsStored)
{
    insert("Applications", {{"aID", "notepad.exe"}, {"aDescription", "Notepad"}});
    OVApplications applications(catalog);
    applications.PopulateFromDatabase();
    ASSERT_EQ(applications.Count(), 1);
    EXPECT_EQ(applications.Item(Variant(std::int32_t{1}))->ID, "notepad.exe");

    applications.AddToDatabase("calc.exe", "Calculator");
    applications.AddToDatabase("calc.exe", "Calculator again");
    OVApplications reloaded(catalog);
    reloaded.PopulateFromDatabase();
    ASSERT_EQ(reloaded.Count(), 2) << "a known program is stored once";
    EXPECT_EQ(reloaded.Item(Variant(std::int32_t{2}))->Description, "Calculator");
}

TEST_F(DatabaseCatalogTest, CustomerCheckReadsTheAccountAndItsLastSession)
{
    insertPriceLists();
    insertGroups();
    insert("Customers", {{"cID", "ABC"}, {"cPassword", "Secret"}, {"cEnabled", true}, {"CGroup", "VIP"},
                         {"cCredit", money("1")}, {"cTotalAmount", money("2")}, {"cTotalPayment", money("5")},
                         {"cExpirationDays", std::int32_t{-1}}});
    insertLastSession("ABC");
    ManualClock clock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    const auto profiles = loadLogonProfiles(clock);
    const auto hub = std::make_shared<HubWithNobody>();

    struct Case { const char* what; const char* id; const char* password; const char* group; std::int16_t code; };
    const Case cases[] = {
        {"wrong password", "ABC", "secret", "Games", LogonErrors::WrongPassword},
        {"unknown id", "XYZ", "Secret", "Games", LogonErrors::WrongPassword},
        {"not allowed on the group", "abc", "Secret", "Office", LogonErrors::WorkstationNotAllowed},
        {"accepted, id in any case", "abc", "Secret", "Games", 0},
    };
    for (const Case& c : cases) {
        OVCustomer customer(catalog, profiles, hub, clock);
        std::int16_t code = 0;
        QString text;
        EXPECT_EQ(customer.InitCustomer(c.id, c.password, "PC1", c.group, code, text), c.code == 0) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        if (c.code == 0) {
            EXPECT_EQ(customer.RateGroup, "VIP");
            EXPECT_EQ(customer.RemainingAmount(), *Currency::fromText("4")) << "5 paid - 2 billed + 1 credit";
            EXPECT_EQ(customer.LastLogonDate, formatGeneralDate(*AutomationDate::fromCivil(2024, 3, 19, 10, 30)));
            customer.ActivateAccount();
        }
    }
    auto stored = read(q("SELECT cActivated, cActivationDate FROM Customers WHERE cID = 'ABC'"));
    ASSERT_FALSE(stored->eof());
    EXPECT_EQ(toBoolean(stored->value(q("cActivated"))), true);
    EXPECT_EQ(toDate(stored->value(q("cActivationDate")))->date(), QDate(2024, 3, 20));
}

// An id typed in other letter case logs on whatever its letters, ASCII or
// not. Where only the case of a letter beyond ASCII tells it from the row's,
// the session goes by the row's spelling, so that its bills and account
// writes find the row; otherwise by the id as typed. A letter is never two:
// "STRASSE" is not "Straße".
TEST_F(DatabaseCatalogTest, CustomerCheckTakesTheIdWhateverTheCaseOfItsLetters)
{
    insertPriceLists();
    insertGroups();
    for (const char* id : {"Jürgen", "Σίσυφος", "Дмитрий", "Straße", "Émile"})
        insert("Customers", {{"cID", QString::fromUtf8(id)}, {"cPassword", "Secret"}, {"cEnabled", true},
                             {"CGroup", "VIP"}, {"cExpirationDays", std::int32_t{-1}}});
    insertLastSession(QString::fromUtf8("Jürgen"));
    ManualClock clock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    const auto profiles = loadLogonProfiles(clock);
    const auto hub = std::make_shared<HubWithNobody>();

    struct Case { const char* typed; const char* session; std::int16_t code; };
    const Case cases[] = {
        {"JÜRGEN", "Jürgen", 0},
        {"jürgen", "jürgen", 0},
        {"ΣΊΣΥΦΟΣ", "Σίσυφος", 0},
        {"дмитрий", "Дмитрий", 0},
        {"ÉMILE", "ÉMILE", 0}, // the store takes it: only ASCII letters differ
        {"émile", "Émile", 0},
        {"STRASSE", "", LogonErrors::WrongPassword},
        {"JURGEN", "", LogonErrors::WrongPassword},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        OVCustomer customer(catalog, profiles, hub, clock);
        std::int16_t code = 0;
        QString text;
        EXPECT_EQ(customer.InitCustomer(typed, "Secret", "PC1", "Games", code, text), c.code == 0) << c.typed;
        EXPECT_EQ(code, c.code) << c.typed;
        EXPECT_EQ(customer.CustomerID, QString::fromUtf8(c.session)) << c.typed;
        EXPECT_EQ(customer.SessionID, QString::fromUtf8(c.session)) << c.typed;
    }

    OVCustomer jurgen(catalog, profiles, hub, clock);
    std::int16_t code = 0;
    QString text;
    ASSERT_TRUE(jurgen.InitCustomer(QString::fromUtf8("JÜRGEN"), "Secret", "PC1", "Games", code, text));
    EXPECT_EQ(jurgen.LastLogonDate, formatGeneralDate(*AutomationDate::fromCivil(2024, 3, 19, 10, 30)))
        << "the last session is read under the row's id";
    jurgen.ActivateAccount();
    auto stored = read(QString::fromUtf8("SELECT cActivated FROM Customers WHERE cID = 'Jürgen'"));
    ASSERT_FALSE(stored->eof());
    EXPECT_EQ(toBoolean(stored->value(q("cActivated"))), true);
}

TEST_F(DatabaseCatalogTest, AFailedReadIsNotAnEmptyOne)
{
    const CatalogRead empty = catalog->PriceLists();
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty()) << "an empty table reads as no rows";
    insertPriceLists();
    db->cnn->close();
    const std::vector<std::pair<const char*, CatalogRead>> reads = {
        {"PriceLists", catalog->PriceLists()},
        {"PriceListDetails", catalog->PriceListDetails("HH")},
        {"cgwgHappyHours", catalog->cgwgHappyHours("VIP", "Games")},
        {"customer", catalog->customer("ABC")},
        {"Applications", catalog->Applications()},
    };
    for (const auto& [what, read] : reads)
        EXPECT_FALSE(read.has_value()) << what;
}

} // namespace
} // namespace ov
