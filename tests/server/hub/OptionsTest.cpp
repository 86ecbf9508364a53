/*
 * Drives the hub's options and server settings over HubFixture, whose store keeps options, log
 * lines and shifts in plain containers that a test can fill and inspect. Stored texts are
 * converted into the fields of OptionValues, at start by loadOptionsAtStart and later by
 * ReloadOptions. A reload also applies the logoff state to the workstations, and both say in the
 * log when a multi-site server has no interval to pull by. Further tests cover the order of
 * messages at shutdown, the settings handed to consoles, the language version and the tray's
 * notices.
 */
#include "common/settings/RegistryModule.h"
#include "server/services/HostServices.h"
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
    // The leading number counts, so "12abc" gives 12 and a text without one gives 0. Halves round
    // to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A number too large for its kind leaves
    // the old value: 40000 does not fit 16 bits, so the integer stays 7, and 3000000000 does not
    // fit 32 bits either, so the long stays 7 too.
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
        // The starting values differ from what a successful conversion gives in these cases, so a
        // target left untouched shows up.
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
    // Both names of the interval are stored, and synchinterval with 15 wins over synchtimeinterval
    // with 30. The port "8080x" shows that text after the number is dropped here too.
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
    // The reload has to choose between the two names as the start did, or the interval would jump
    // to 30.
    f.hub->ReloadOptions();
    EXPECT_EQ(o.gSynchInterval, 15);
}

const QString PullsOff = QStringLiteral("Customer pulls from the central server are off");

// Compares the start of the line, since the reason with the interval follows it in the log.
long long pullsOffLines(const HubFixture& f)
{
    return std::count_if(f.store.log.begin(), f.store.log.end(),
                         [](const auto& line) { return line.text.startsWith(PullsOff); });
}

TEST(Options, TheIntervalTakesSynchIntervalFirstAndNothingBelowAMinutePulls)
{
    struct Case {
        const char* synchInterval;     // nullptr: no row
        const char* synchTimeInterval; // nullptr: no row
        std::int32_t interval;         // after a reload from 7
    };
    // No row or an empty text under synchinterval passes the choice on to synchtimeinterval, but
    // "0" and "abc" count as given: they yield 0 and the 9 is not used. With neither row the
    // interval becomes 0 and does not stay at 7. Fractions round as above, 15.5 to 16 and 0.4 to
    // 0, and -5 is kept as it is.
    const Case cases[] = {
        {"3", "9", 3},         {nullptr, "9", 9},   {"", "9", 9},       {"4", nullptr, 4},
        {"15.5", nullptr, 16}, {"2.5", nullptr, 2}, {nullptr, nullptr, 0}, {"0", "9", 0},
        {"abc", "9", 0},       {nullptr, "-5", -5}, {"0.4", nullptr, 0},
    };
    for (const Case& c : cases) {
        HubFixture f;
        f.context.options.gSynchInterval = 7;
        // The server must be multi-site, or no line would be logged whatever the interval.
        f.store.options.insert(QStringLiteral("multisiteenabled"), QStringLiteral("-1"));
        if (c.synchInterval)
            f.store.options.insert(QStringLiteral("synchinterval"), QString::fromLatin1(c.synchInterval));
        if (c.synchTimeInterval)
            f.store.options.insert(QStringLiteral("synchtimeinterval"), QString::fromLatin1(c.synchTimeInterval));
        f.hub->ReloadOptions();
        // Names the failing case as first/second, with "-" for a row that is not there.
        const std::string shown = std::string(c.synchInterval ? c.synchInterval : "-") + "/"
                                  + (c.synchTimeInterval ? c.synchTimeInterval : "-");
        EXPECT_EQ(f.context.options.gSynchInterval, c.interval) << shown;
        EXPECT_EQ(pullsOffLines(f), c.interval <= 0 ? 1 : 0) << shown;
    }
    // Nothing stored at all: no interval, so no pull.
    HubFixture fresh;
    fresh.hub->loadOptionsAtStart();
    EXPECT_EQ(fresh.context.options.gSynchInterval, 0);
}

TEST(Options, AMultiSiteServerWithoutIntervalSaysAtStartAndEachReloadThatItDoesNotPull)
{
    HubFixture f;
    f.store.options = {{"multisiteenabled", "-1"}, {"synchinterval", "0"}};
    f.hub->loadOptionsAtStart();
    EXPECT_EQ(pullsOffLines(f), 1);
    EXPECT_EQ(f.store.log.back().text,
              QStringLiteral("Customer pulls from the central server are off: the synchronisation interval is 0 min"));
    // The line is logged again on each reload while the interval is 0, so the count goes to 2.
    f.hub->ReloadOptions();
    EXPECT_EQ(pullsOffLines(f), 2);

    f.store.options.insert(QStringLiteral("synchinterval"), QStringLiteral("5"));
    f.hub->ReloadOptions();
    // With 5 minutes stored there is nothing to report, so the count stays at 2.
    EXPECT_EQ(pullsOffLines(f), 2);

    // A site that shares nothing has no pull to miss.
    HubFixture single;
    single.store.options = {{"multisiteenabled", "0"}, {"synchinterval", "0"}};
    single.hub->loadOptionsAtStart();
    single.hub->ReloadOptions();
    EXPECT_EQ(pullsOffLines(single), 0);
}

TEST(Options, GetAndSetOption)
{
    HubFixture f;
    EXPECT_EQ(f.hub->getOption(QStringLiteral("Missing")), QString());
    // getOption gives an empty text for an option that is not there; readOption is the call that
    // tells it apart.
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
    // With a shift open, 2 locks the workstations that are not billing and 0 makes them idle, even
    // one that was locked. With no shift open they stay at ovNoShift, whatever the option says.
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
            // Gives the reload a locked and a billing workstation to meet; without a shift this is
            // left out and they stay as the hello left them.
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
    // Both consoles write into one journal with their number in front, so the order between them
    // can be checked, not just the order within each.
    auto journal = std::make_shared<QStringList>();
    f.console(journal);
    f.console(journal);
    // Clears the lines of the set-up, so the first line left is the one about the service ending.
    f.store.log.clear();

    f.hub->ServerDown();

    const QString none = QStringLiteral("<WorkstationsStatus></WorkstationsStatus>");
    // The status sent with a disconnect lists the workstations that remain: Table after PC1 has
    // gone, and none after Table. So a workstation is taken out before the consoles hear of it.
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
    EXPECT_FALSE(f.context.shift.isOpen());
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
    // The workstation port is not among the arguments; it comes from the context, while these
    // three are stored as given.
    f.hub->SetServerSettigns(QStringLiteral("cafe"), QStringLiteral("8001"), QStringLiteral("/srv/html"));
    f.hub->ServerSettings(name, http, tcp, root);
    EXPECT_EQ(name, Variant("cafe"));
    EXPECT_EQ(http, Variant("8001"));
    EXPECT_EQ(root, Variant("/srv/html"));
    // What the advertisement lists take as the server's address.
    EXPECT_EQ(f.hub->ServerSettings().serverNameOrIp, QStringLiteral("cafe"));
    EXPECT_EQ(f.hub->ServerSettings().httpPort, QStringLiteral("8001"));
}

// A port above the signed 16-bit range is a port like any other: the console
// and the pages get the number the stations connect to.
TEST(Options, ServerSettingsHandOutAWorkstationPortAbove32767AsItIs)
{
    HubFixture f;
    // 32768 is the first value that a signed 16-bit number cannot hold; it would come out as
    // -32768. Such ports are handed out as 32-bit numbers, while 9678 above still fits 16 bits.
    for (const std::uint16_t port : {std::uint16_t{32768}, std::uint16_t{40000}, std::uint16_t{65535}}) {
        SCOPED_TRACE(port);
        f.context.tcpPort = port;
        Variant name, http, tcp, root;
        f.hub->ServerSettings(name, http, tcp, root);
        EXPECT_EQ(tcp, Variant(std::int32_t{port}));
    }
}

TEST(Options, LanguageVersionCountsUpAndIsStored)
{
    test::TempFolder folder;
    HubFixture f;
    f.hub->SetLanguageVer(QStringLiteral("German"));
    // The version counts the calls, so the second one makes it 2, and the language is that of the
    // last call.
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
    f.context.consoles.ConnectSysTray(tray);
    f.hello(QStringLiteral("PC1"));
    f.openShift();
    // One notice comes from the connection of PC1 and one from the opening of the shift.
    EXPECT_EQ(tray->callsOf(QStringLiteral("StatusChanged")).size(), 2);
    f.context.consoles.DisconnectSysTray();
    f.hub->closeShiftNow();
    // The shift was closed after the tray was dropped, so the count is still 2.
    EXPECT_EQ(tray->callsOf(QStringLiteral("StatusChanged")).size(), 2);
}

} // namespace
} // namespace ov
