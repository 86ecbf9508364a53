#include "tests/support/HubFixture.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::HubFixture;
using test::RecordingConsole;

QString status(const QString& workstations)
{
    return QStringLiteral("<WorkstationsStatus>") + workstations + QStringLiteral("</WorkstationsStatus>");
}

QString station(const QString& name, int state)
{
    return QStringLiteral("<Workstation><Name>%1</Name><State>%2</State><Customer></Customer>"
                          "<ActiveApp></ActiveApp><Virtual>0</Virtual></Workstation>")
        .arg(name)
        .arg(state);
}

TEST(HubCallbacks, ConsoleHearsConnectStateShiftAndDisconnectInOrder)
{
    HubFixture f;
    const auto console = f.console();
    const auto client = f.hello(QStringLiteral("PC1"));
    f.store.employees.push_back({QStringLiteral("ann"), QStringLiteral("pw")});
    ASSERT_EQ(f.hub->doNewShift(1, QStringLiteral("ann"), QStringLiteral("pw")), 0);
    f.connections->closed(client.index);

    const QStringList expected = {
        "UpdateState(" + status(station("PC1", 13)) + ",0)",
        "NewConnect(PC1," + status(station("PC1", 13)) + ")",
        "UpdateShift(True)",
        "UpdateState(" + status(station("PC1", 0)) + ",0)",
        "UpdateShift(True)",
        "UpdateName(ann)",
        "wsDisconnect(PC1," + status(QString()) + ")",
    };
    EXPECT_EQ(console->calls, expected);
    EXPECT_EQ(console->name(), QStringLiteral("1"));
}

// Without a console no document is made; the first one made afterwards still
// holds every workstation that came and went meanwhile.
TEST(HubCallbacks, ConnectsAndDisconnectsWhileNoConsoleListensShowInTheNextDocument)
{
    HubFixture f;
    const auto first = f.hello(QStringLiteral("PC1"));
    f.hello(QStringLiteral("PC2"));
    f.connections->closed(first.index);
    EXPECT_EQ(f.store.logTexts(), (QStringList{"PC1:Workstation: PC1 connected!", "PC2:Workstation: PC2 connected!",
                                               "PC1:Workstation: PC1 disconnected!"}));

    const auto console = f.console();
    f.hello(QStringLiteral("PC3"));
    EXPECT_EQ(console->callsOf(QStringLiteral("NewConnect")),
              QStringList{"NewConnect(PC3," + status(station("PC2", 13) + station("PC3", 13)) + ")"});
}

TEST(HubCallbacks, FailingConsoleIsSkippedAndTheNextStillHears)
{
    HubFixture f;
    auto journal = std::make_shared<QStringList>();
    const auto failing = std::make_shared<RecordingConsole>(journal, true);
    f.hub->ConnectControl(failing);
    const auto healthy = f.console(journal);
    EXPECT_EQ(f.context.consoles.callbacks().count(), 2);
    EXPECT_EQ(healthy->name(), QStringLiteral("2"));

    f.hello(QStringLiteral("PC1"));
    f.hub->WorkstationsViewChanged();
    EXPECT_EQ(healthy->callsOf(QStringLiteral("NewConnect")).size(), 1);
    EXPECT_EQ(healthy->callsOf(QStringLiteral("wsListViewChanged")).size(), 1);
    EXPECT_TRUE(failing->calls.isEmpty());
    EXPECT_EQ(f.context.consoles.callbacks().count(), 2); // a failing console stays registered
}

TEST(HubCallbacks, ObjectWithoutNameIsNotRegisteredAndFreedNamesAreNotReusedWhileHeld)
{
    HubFixture f;
    f.hub->ConnectControl(std::make_shared<RecordingConsole>(std::make_shared<QStringList>(), false, false));
    EXPECT_EQ(f.context.consoles.callbacks().count(), 0);

    const auto first = f.console();
    const auto second = f.console();
    f.hub->DisconnectControl(first);
    const auto third = f.console(); // count + 1 is "2", which the second still holds
    EXPECT_EQ(f.context.consoles.callbacks().count(), 2);
    EXPECT_NE(third->name(), second->name());
    f.context.consoles.UpdateOpenBills();
    EXPECT_EQ(second->callsOf(QStringLiteral("UpdateOpenBills")).size(), 1);
    EXPECT_EQ(third->callsOf(QStringLiteral("UpdateOpenBills")).size(), 1);
    EXPECT_TRUE(first->callsOf(QStringLiteral("UpdateOpenBills")).isEmpty());
}

// A console that registers during a report first hears the next one.
TEST(HubCallbacks, FanOutWalksTheConsolesRegisteredWhenItBegan)
{
    HubFixture f;
    struct Registering : RecordingConsole {
        std::function<void()> onCall;
        DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override
        {
            const DispatchResult r = RecordingConsole::invoke(member, kind, args);
            if (onCall && member == QStringLiteral("UpdateOpenBills"))
                std::exchange(onCall, nullptr)();
            return r;
        }
    };
    const auto first = std::make_shared<Registering>();
    f.hub->ConnectControl(first);
    std::shared_ptr<RecordingConsole> late;
    first->onCall = [&] { late = f.console(); };
    f.context.consoles.UpdateOpenBills();
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->calls.isEmpty());
    f.context.consoles.UpdateOpenBills();
    EXPECT_EQ(late->calls.size(), 1);
}

TEST(HubCollection, NamesMatchWithoutCaseAndPositionsCountFromOne)
{
    HubFixture f;
    const auto a = f.hello(QStringLiteral("PC1"));
    f.hello(QStringLiteral("PC2"));
    const auto again = f.hello(QStringLiteral("pc1"));
    EXPECT_EQ(f.hub->Count(), 2);
    EXPECT_TRUE(a.record->closed); // the name's earlier connection
    EXPECT_EQ(f.hub->Item(QStringLiteral("PC1"))->wsIndex, again.index);
    EXPECT_EQ(f.hub->Item(2)->wsName, QStringLiteral("PC2"));
    EXPECT_EQ(f.hub->Item(QStringLiteral("2")), nullptr);
    EXPECT_EQ(f.hub->Item(QStringLiteral("nobody")), nullptr);
    EXPECT_EQ(f.hub->wsIndexItem(999), nullptr);
}

// Two stations can hold one index (a virtual one and a real connection once the
// real numbers reach the virtual range): the lookup takes the one added last.
TEST(HubCollection, IndexLookupTakesTheLastStationHoldingTheIndex)
{
    HubFixture f;
    f.hub->Add(7, QStringLiteral("First"), -1);
    f.hub->Add(7, QStringLiteral("Second"), 0);
    f.hub->Add(8, QStringLiteral("Other"), 0);
    const auto found = f.hub->wsIndexItem(7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->wsName, QStringLiteral("Second"));
    EXPECT_EQ(f.hub->wsIndexItem(8)->wsName, QStringLiteral("Other"));
}

TEST(HubCollection, RemoveWritesTheLogAndReportsTheRemainingStations)
{
    HubFixture f;
    const auto console = f.console();
    const auto one = f.hello(QStringLiteral("PC1"));
    f.hello(QStringLiteral("PC2"));
    f.connections->closed(one.index);
    EXPECT_EQ(console->callsOf(QStringLiteral("wsDisconnect")),
              QStringList{"wsDisconnect(PC1," + status(station("PC2", 13)) + ")"});
    EXPECT_TRUE(f.store.logTexts().contains(QStringLiteral("PC1:Workstation: PC1 disconnected!")));
    EXPECT_TRUE(f.store.logTexts().contains(QStringLiteral("PC2:Workstation: PC2 connected!")));
}

TEST(HubCollection, DisconnectsDuringAWalkNeitherSkipNorRepeat)
{
    HubFixture f;
    for (const char* name : {"A", "B", "C", "D"})
        f.hello(QString::fromLatin1(name));
    const auto console = f.console();
    f.hub->ServerDown();
    EXPECT_EQ(f.hub->Count(), 0);
    EXPECT_EQ(console->callsOf(QStringLiteral("wsDisconnect")).size(), 4);
}

} // namespace
} // namespace ov
