#include "common/settings/RegistryModule.h"
#include "server/hub/HostServices.h"
#include "tests/support/HubFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov {
namespace {

using test::HubFixture;

TEST(Options, TextsConvertToTheirKinds)
{
    struct Case {
        QString text;
        double asDouble;
        std::int16_t asInteger; // from a previous value of 7
        std::int32_t asLong;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"12abc", 12, 12, 12},
        {"abc", 0, 0, 0},
        {"-1", -1, -1, -1},
        {"2.5", 2.5, 2, 2},
        {"3.5", 3.5, 4, 4},
        {"  42 ", 42, 42, 42},
        {"40000", 40000, 7, 40000},
        {"3000000000", 3e9, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double d = 99;
        std::int16_t i = 7;
        std::int32_t l = 7;
        QString t = QStringLiteral("old");
        OptionValues::convert(c.text, d);
        OptionValues::convert(c.text, i);
        OptionValues::convert(c.text, l);
        OptionValues::convert(c.text, t);
        EXPECT_DOUBLE_EQ(d, c.asDouble);
        EXPECT_EQ(i, c.asInteger);
        EXPECT_EQ(l, c.asLong);
        EXPECT_EQ(t, c.text);
    }
}

TEST(Options, ReadingTakesEveryKeyAndTheIntervalUnderEitherNameAlike)
{
    HubFixture f;
    f.store.options = {{"logoffstate", "2"},       {"defaultuser", "guest"},  {"timeoutmessage", "5"},
                       {"multisiteenabled", "-1"}, {"synchinterval", "15"},   {"synchtimeinterval", "30"},
                       {"localsiteid", "S1"},      {"centralserverhttpport", "8080x"}};
    f.hub->loadOptionsAtStart();
    const OptionValues& o = f.context.options;
    EXPECT_EQ(o.gLogoffState, 2);
    EXPECT_EQ(o.gDefaultUser, QStringLiteral("guest"));
    EXPECT_EQ(o.gTimeoutMessage, 5);
    EXPECT_EQ(o.gMultiSiteEnabled, -1);
    EXPECT_EQ(o.gLocalSiteID, QStringLiteral("S1"));
    EXPECT_EQ(o.gCentralServerHTTPport, 8080);
    EXPECT_EQ(o.gSynchInterval, 15);
    f.hub->ReloadOptions();
    EXPECT_EQ(o.gSynchInterval, 15);
}

TEST(Options, TheIntervalTakesSynchIntervalFirstAndRefusesLessThanAMinute)
{
    struct Case {
        const char* synchInterval;     // nullptr: no row
        const char* synchTimeInterval; // nullptr: no row
        std::int32_t interval;         // after a reload from 7
        bool refused;
    };
    const Case cases[] = {
        {"3", "9", 3, false},       {nullptr, "9", 9, false},   {"", "9", 9, false},
        {"4", nullptr, 4, false},   {nullptr, nullptr, 7, false}, {"0", "9", 7, true},
        {"abc", nullptr, 7, true}, {nullptr, "-5", 7, true},   {"0.4", nullptr, 7, true},
        {"2.5", nullptr, 2, false},
    };
    for (const Case& c : cases) {
        HubFixture f;
        f.context.options.gSynchInterval = 7;
        if (c.synchInterval)
            f.store.options.insert(QStringLiteral("synchinterval"), QString::fromLatin1(c.synchInterval));
        if (c.synchTimeInterval)
            f.store.options.insert(QStringLiteral("synchtimeinterval"), QString::fromLatin1(c.synchTimeInterval));
        f.hub->ReloadOptions();
        const std::string shown = std::string(c.synchInterval ? c.synchInterval : "-") + "/"
                                  + (c.synchTimeInterval ? c.synchTimeInterval : "-");
        EXPECT_EQ(f.context.options.gSynchInterval, c.interval) << shown;
        const bool logged = std::any_of(f.store.log.begin(), f.store.log.end(), [](const auto& line) {
            return line.text.startsWith(QStringLiteral("The synchronisation interval"));
        });
        EXPECT_EQ(logged, c.refused) << shown;
    }
    // Nothing stored at all: the pull still runs, every so many minutes.
    HubFixture fresh;
    fresh.hub->loadOptionsAtStart();
    EXPECT_EQ(fresh.context.options.gSynchInterval, OptionValues::DefaultSynchInterval);
}

TEST(Options, GetAndSetOption)
{
    HubFixture f;
    EXPECT_EQ(f.hub->getOption(QStringLiteral("Missing")), QString());
    EXPECT_FALSE(f.hub->readOption(QStringLiteral("Missing")));
    f.hub->SetOption(QStringLiteral("DefaultUser"), QStringLiteral("a"));
    f.hub->SetOption(QStringLiteral("defaultuser"), QStringLiteral("b"));
    EXPECT_EQ(f.store.options.size(), 1);
    EXPECT_EQ(f.hub->getOption(QStringLiteral("DEFAULTUSER")), QStringLiteral("b"));
}

TEST(Options, ReloadAppliesTheLogoffStateToEveryWorkstationNotBilling)
{
    struct Case {
        bool shiftOpen;
        QString logoffState;
        wsStatesConstants idleBecomes;
    };
    const Case cases[] = {{true, "2", ovLocked}, {true, "0", ovIdle}, {false, "2", ovNoShift}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logoffState.toStdString() + (c.shiftOpen ? " open" : " closed"));
        HubFixture f;
        if (c.shiftOpen)
            f.openShift();
        f.hello(QStringLiteral("Idle"));
        f.hello(QStringLiteral("Locked"));
        f.hello(QStringLiteral("Billing"));
        if (c.shiftOpen) {
            f.hub->Item(QStringLiteral("Locked"))->Disable();
            f.hub->Item(QStringLiteral("Billing"))->SetWsState(ovBilling);
        }
        f.store.options[QStringLiteral("logoffstate")] = c.logoffState;
        f.hub->ReloadOptions();
        EXPECT_EQ(f.hub->Item(QStringLiteral("Idle"))->wsState(), c.idleBecomes);
        EXPECT_EQ(f.hub->Item(QStringLiteral("Locked"))->wsState(), c.idleBecomes);
        if (c.shiftOpen) {
            EXPECT_EQ(f.hub->Item(QStringLiteral("Billing"))->wsState(), ovBilling);
        }
    }
}

TEST(Options, ServerDownReachesEveryConsoleInOrder)
{
    HubFixture f;
    f.openShift();
    f.hello(QStringLiteral("PC1"));
    f.hub->Add(10000, QStringLiteral("Table"), -1);
    auto journal = std::make_shared<QStringList>();
    f.console(journal);
    f.console(journal);
    f.store.log.clear();

    f.hub->ServerDown();

    const QString none = QStringLiteral("<WorkstationsStatus></WorkstationsStatus>");
    const QString table = QStringLiteral("<WorkstationsStatus><Workstation><Name>Table</Name><State>0</State>"
                                         "<Customer></Customer><ActiveApp></ActiveApp><Virtual>-1</Virtual>"
                                         "</Workstation></WorkstationsStatus>");
    EXPECT_EQ(*journal, (QStringList{
                            "1:wsDisconnect(PC1," + table + ")", "2:wsDisconnect(PC1," + table + ")",
                            "1:wsDisconnect(Table," + none + ")", "2:wsDisconnect(Table," + none + ")",
                            "1:ServerDown()", "2:ServerDown()",
                            "1:UpdateShift(False)", "2:UpdateShift(False)",
                        }));
    EXPECT_EQ(f.store.logTexts().first(), QStringLiteral("OVServer:OV Server service terminated!"));
    EXPECT_EQ(f.hub->Count(), 0);
    EXPECT_FALSE(f.hub->isActiveShift());
    EXPECT_EQ(f.store.openSessions(), 0);
    EXPECT_TRUE(f.store.shifts.back().sOpen); // the shift row stays open
}

TEST(Options, ServerSettingsHandBackWhatTheHostStored)
{
    HubFixture f;
    f.context.tcpPort = 9678;
    Variant name, http, tcp, root;
    f.hub->ServerSettings(name, http, tcp, root);
    EXPECT_EQ(name, Variant(QString()));
    EXPECT_EQ(tcp, Variant(std::int16_t(9678)));
    f.hub->SetServerSettigns(QStringLiteral("cafe"), QStringLiteral("8001"), QStringLiteral("/srv/html"));
    f.hub->ServerSettings(name, http, tcp, root);
    EXPECT_EQ(name, Variant("cafe"));
    EXPECT_EQ(http, Variant("8001"));
    EXPECT_EQ(root, Variant("/srv/html"));
    // What the advertisement lists take as the server's address.
    EXPECT_EQ(f.hub->ServerSettings().serverNameOrIp, QStringLiteral("cafe"));
    EXPECT_EQ(f.hub->ServerSettings().httpPort, QStringLiteral("8001"));
}

TEST(Options, LanguageVersionCountsUpAndIsStored)
{
    test::TempFolder folder;
    HubFixture f;
    f.hub->SetLanguageVer(QStringLiteral("German"));
    f.hub->SetLanguageVer(QStringLiteral("French"));
    EXPECT_EQ(f.context.langVer, QStringLiteral("2"));
    EXPECT_EQ(f.context.langID, QStringLiteral("French"));
    EXPECT_EQ(RegistryModule::GetRegSetting(QStringLiteral("Language"), QStringLiteral("LangVer"), {}), QStringLiteral("2"));
    EXPECT_EQ(RegistryModule::GetRegSetting(QStringLiteral("Language"), QStringLiteral("LangID"), {}), QStringLiteral("French"));
}

TEST(Options, TrayHearsConnectsAndShiftChangesUntilItIsDropped)
{
    HubFixture f;
    const auto tray = std::make_shared<test::RecordingConsole>();
    f.hub->ConnectSysTray(tray);
    f.hello(QStringLiteral("PC1"));
    f.openShift();
    EXPECT_EQ(tray->callsOf(QStringLiteral("StatusChanged")).size(), 2);
    f.hub->DisconnectSysTray();
    f.hub->closeShiftNow();
    EXPECT_EQ(tray->callsOf(QStringLiteral("StatusChanged")).size(), 2);
}

} // namespace
} // namespace ov
