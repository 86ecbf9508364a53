#include "server/datastore/StoreError.h"
#include "server/sessions/OVAdvertisementProfiles.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "server/sessions/SessionCatalogues.h"
#include "server/sessions/WorkstationCatalogues.h"
#include "tests/support/FakeCatalog.h"
#include "tests/support/FakeSession.h"
#include "tests/support/HubFixture.h"

#include <gtest/gtest.h>

#include <QSet>

namespace ov {
namespace {

struct Catalogues : ProfileCatalogues {
    QSet<QString> adProfiles{QStringLiteral("Default"), QStringLiteral("Games")};
    std::map<QString, LogonProfileTexts> logonProfiles;

    QString advertisementProfileName(const QString& name) const override
    {
        return adProfiles.contains(name) ? name : QStringLiteral("Default");
    }
    QString advertisementProfileList(const QString& name) const override { return name + QStringLiteral("-list|"); }
    QString securityPoliciesXml(const QString& name) const override { return QStringLiteral("<P>") + name + QStringLiteral("</P>"); }
    std::optional<LogonProfileTexts> logonProfile(const QString& key) const override
    {
        const auto found = logonProfiles.find(key);
        return found == logonProfiles.end() ? std::nullopt : std::optional<LogonProfileTexts>(found->second);
    }
};

struct SettingsFixture : test::HubFixture {
    Catalogues catalogues;
    std::shared_ptr<test::FakeCatalog> applicationRows = std::make_shared<test::FakeCatalog>();
    OVApplications applications{applicationRows};
    SettingsFixture()
    {
        context.profiles = &catalogues;
        context.applications = &applications;
        store.groups = {{"1", 0, {}, QStringLiteral("Games"), {}, 0}, {"2", -1, QStringLiteral("pw2"), {}, QStringLiteral("Greek"), -1}};
        store.defaultGroup = "1";
    }
};

TEST(WorkstationSettings, AdvertisementProfileAndLanguageComeFromRowThenGroupThenDefault)
{
    struct Case {
        std::optional<WorkstationRow> row;
        QString profile, language;
    };
    const Case cases[] = {
        {std::nullopt, "Games", "English"},                                   // new: default group 1
        {WorkstationRow{"PC1", {}, false, "2", {}, {}}, "Default", "Greek"},
        {WorkstationRow{"PC1", {}, false, "2", "Games", "Welsh"}, "Games", "Welsh"},
        {WorkstationRow{"PC1", {}, false, "1", "Missing", {}}, "Default", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile.toStdString() + "/" + c.language.toStdString());
        SettingsFixture f;
        if (c.row)
            f.store.workstations.push_back(*c.row);
        f.hello(QStringLiteral("PC1"));
        const auto ws = f.hub->Item(QStringLiteral("PC1"));
        EXPECT_EQ(ws->AdvertisementProfile, c.profile);
        EXPECT_EQ(ws->DefaultLanguage, c.language);
        EXPECT_EQ(f.store.workstations.size(), 1u);
    }
}

// A workstation whose row cannot be read may well have one: it is not added
// again, and it takes the default settings.
TEST(WorkstationSettings, AWorkstationWhoseRowCannotBeReadIsNotAdded)
{
    SettingsFixture f;
    f.store.readFailure = Failure{StoreErrors::NotADatabase, QStringLiteral("Workstations"), QStringLiteral("disk I/O error")};
    f.hello(QStringLiteral("PC1"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    ASSERT_TRUE(ws);
    EXPECT_TRUE(f.store.workstations.empty());
    EXPECT_EQ(ws->AdvertisementProfile, QStringLiteral("Default"));
    EXPECT_EQ(ws->DefaultLanguage, QStringLiteral("English"));
}

// A new station's row refused by a store that takes no writes: the station is
// still in the default group, so that its customers may log on (without a
// group every logon is refused as not allowed on it).
TEST(WorkstationSettings, ANewStationWhoseRowCannotBeAddedIsInTheDefaultGroup)
{
    SettingsFixture f;
    f.store.addWorkstationFailure = Failure{5, QStringLiteral("Workstations"), QStringLiteral("database is locked")};
    f.hello(QStringLiteral("PC9"));
    const auto ws = f.hub->Item(QStringLiteral("PC9"));
    ASSERT_TRUE(ws);
    EXPECT_TRUE(f.store.workstations.empty());
    EXPECT_EQ(ws->WorkstationGroup, QStringLiteral("1"));
    EXPECT_EQ(ws->AdvertisementProfile, QStringLiteral("Games")); // the default group's
}

// Settings that could not be read at the hello are read again before a logon
// needs them; once read, they are not read again.
TEST(WorkstationSettings, SettingsUnreadAtTheHelloAreReadWhenTheStoreIsBack)
{
    SettingsFixture f;
    f.store.readFailure = Failure{StoreErrors::NotADatabase, QStringLiteral("Workstations"), QStringLiteral("disk I/O error")};
    f.hello(QStringLiteral("PC1"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    ASSERT_TRUE(ws);
    EXPECT_TRUE(ws->WorkstationGroup.isEmpty());
    ws->readSettingsIfUnread(); // still unreadable
    EXPECT_TRUE(ws->WorkstationGroup.isEmpty());

    f.store.readFailure.reset();
    f.store.workstations.push_back({"PC1", {}, false, "2", {}, {}});
    ws->readSettingsIfUnread();
    EXPECT_EQ(ws->WorkstationGroup, QStringLiteral("2"));
    EXPECT_EQ(ws->DefaultLanguage, QStringLiteral("Greek"));

    f.store.workstations.front().wsGroup = QStringLiteral("1");
    ws->readSettingsIfUnread();
    EXPECT_EQ(ws->WorkstationGroup, QStringLiteral("2"));
}

TEST(WorkstationSettings, SendSettingsAddsTheWindowsAccountsFlag)
{
    SettingsFixture f;
    f.store.workstations.push_back({"PC1", {}, false, "2", {}, {}});
    f.context.options.gUseWindowsUserAccounts = -1;
    f.context.options.gMinimizeWorkstationOnLogon = -1;
    const auto client = f.hello(QStringLiteral("PC1"));
    EXPECT_EQ(client.sent().last(), QStringLiteral("35|-1|pw2|0|-1|0|"));
    f.hub->Item(QStringLiteral("PC1"))->SendSettings();
    EXPECT_EQ(client.sent().last(), QStringLiteral("35|-1|pw2|0|-1|0|-1|"));
}

TEST(WorkstationSettings, SecurityProfileIsSentOnlyWhenItChanged)
{
    SettingsFixture f;
    f.catalogues.logonProfiles[QStringLiteral("71")] = {QStringLiteral("Strict"), QStringLiteral("a.com;b.com"), QStringLiteral("<U/>"), {}, QStringLiteral("<W/>"), QStringLiteral("<C/>")};
    const auto client = f.hello(QStringLiteral("PC1"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    auto customer = std::make_shared<test::FakeCustomer>();
    customer->group = QStringLiteral("7");
    ws->currCustomer = customer;
    const int before = client.sent().size();

    ws->SendSecurityProfile();
    ws->SendSecurityProfile();
    EXPECT_EQ(client.sent().mid(before), QStringList{"29|<P>Strict</P>"});
    ws->ActiveProfile.clear(); // what a reload of the security profiles does
    ws->SendSecurityProfile();
    EXPECT_EQ(client.sent().size(), before + 2);

    ws->SendDisallowedUrls();
    EXPECT_EQ(client.sent().last(), QStringLiteral("31|a.com;b.com"));
    ws->SendAdvertisementProfile();
    EXPECT_EQ(client.sent().last(), QStringLiteral("32|Games-list|"));

    // Retrieving: security policies only with the option on and a changed profile.
    EXPECT_TRUE(ws->RetrieveSecurityProfile().isEmpty());
    EXPECT_EQ(ws->RetrieveAllSecurityRestrictions(), Variant("<P>Strict</P>"));
    EXPECT_TRUE(ws->RetrieveWindowsSettings().isEmpty());
    f.context.options.gUseWindowsUserAccounts = -1;
    EXPECT_EQ(ws->RetrieveWindowsSettings(), Variant("<W/>"));
    EXPECT_EQ(ws->RetrieveCleanupSettings(), Variant(QString()));
    ws->SendCleanupOptions = -1;
    EXPECT_EQ(ws->RetrieveCleanupSettings(), Variant("<C/>"));
    EXPECT_EQ(ws->RetrieveDisallowedUrls(), Variant("<U/>"));
}

TEST(OpenApplications, ReportedProgramsJoinTheCatalogueOnce)
{
    SettingsFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    const auto console = f.console();
    f.say(client, QStringLiteral("10|k|1|C:\\Apps\\game.exe|0|"));
    f.say(client, QStringLiteral("10|k|1|D:/game.exe|0|"));
    f.say(client, QStringLiteral("10|k||E:/skipped.exe|0|"));
    EXPECT_EQ(f.applicationRows->writes, QStringList{"AddApplication game.exe game.exe"});
    EXPECT_EQ(f.applications.Count(), 1);

    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    f.say(client, QStringLiteral("20|k|1|C:\\Office\\word.exe|555||"));
    EXPECT_EQ(ws->ActiveAppHwnd, 555);
    f.say(client, QStringLiteral("20|k|1|C:\\Office\\calc.exe|||"));
    EXPECT_EQ(ws->ActiveAppHwnd, 555);
    EXPECT_EQ(ws->ActiveApp, QStringLiteral("calc.exe"));
    EXPECT_EQ(console->calls, (QStringList{"UpdateApp(PC1,word.exe)", "UpdateApp(PC1,calc.exe)"}));
}

TEST(OpenApplications, WindowListKeepsAtMost32AndStopsAtABadHandle)
{
    struct Case {
        QString message;
        int kept; // -1: the previous list stays
    };
    QString forty = QStringLiteral("37|40|");
    for (int i = 1; i <= 40; ++i)
        forty += QStringLiteral("%1|d%1|t%1|").arg(i);
    const Case cases[] = {
        {forty, 32},
        {"37|3|11|a|b|x|c|d|13|e|f|", 1},
        {"37|2|11|a|b|11|c|d|", 1}, // a handle already listed keeps its first item
        {"37|0|", 0},
        {"37||11|a|b|", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.left(20));
        SettingsFixture f;
        const auto client = f.hello(QStringLiteral("PC1"));
        const auto ws = f.hub->Item(QStringLiteral("PC1"));
        ws->openApplications->Add(QStringLiteral("9"), QStringLiteral("old"), QStringLiteral("9"), 9);
        f.say(client, c.message);
        EXPECT_EQ(ws->openApplications->Count(), c.kept < 0 ? 1 : c.kept);
        if (c.kept > 0) {
            const auto first = ws->openApplications->Item(Variant(std::int32_t(1)));
            EXPECT_EQ(first->Title, QString::fromLatin1(c.kept == 32 ? "t1" : "b"));
            EXPECT_EQ(ws->openApplications->Item(Variant(first->ID)), first);
        }
    }
}

} // namespace
} // namespace ov

namespace ov {
namespace {

// The server's own collections behind what the workstations read.
TEST(SessionCatalogues, ReadsTheServersProfileCollections)
{
    auto rows = std::make_shared<test::FakeCatalog>();
    rows->tables["AdvertisementProfiles"] = {CatalogRow{{"apID", "Main"}, {"apDefault", true}, {"apStartAfter", std::int32_t{5}}},
                                             CatalogRow{{"apID", "Games"}, {"apStartAfter", std::int32_t{1}}}};
    rows->tables["AdvertisementProfileDetails"] = {
        CatalogRow{{"apdProfile", "Games"}, {"apdURL", "/g.htm"}, {"apdDuration", std::int32_t{10}}}};
    rows->tables["SecurityProfiles"] = {CatalogRow{{"spID", "Locked"}, {"spDefault", true}}};
    auto ads = std::make_shared<OVAdvertisementProfiles>(rows, std::make_shared<test::FakeServer>());
    auto security = std::make_shared<OVSecurityProfiles>(rows);
    ads->Populate();
    security->Populate();
    const SessionCatalogues catalogues(ads, security, nullptr);

    EXPECT_EQ(catalogues.advertisementProfileName(QString()), QStringLiteral("Main"));
    EXPECT_EQ(catalogues.advertisementProfileName(QStringLiteral("games")), QStringLiteral("Games"));
    EXPECT_EQ(catalogues.advertisementProfileName(QStringLiteral("none")), QStringLiteral("Main"));
    EXPECT_EQ(catalogues.advertisementProfileList(QStringLiteral("Games")), QStringLiteral("1|1|/g.htm|10|"));
    EXPECT_EQ(catalogues.securityPoliciesXml(QStringLiteral("x")), security->GetSecurityProfile(QStringLiteral("Locked")));
    EXPECT_FALSE(catalogues.logonProfile(QStringLiteral("12")));
}

} // namespace
} // namespace ov
