#include "server/sessions/SendGate.h"
#include "common/automation/ManualClock.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

struct GateFixture {
    ManualClock clock;
    SendGate gate{clock};
    QStringList wire;
    int a = 0, b = 0; // two senders

    SendGate::Transmit sending(const QString& message)
    {
        return [this, message] { wire << message; };
    }
};

// A send is done for the gate once its socket has the bytes: whatever the
// socket does with them later, the next message goes at once.
TEST(SendGate, AMessageHandedToItsSocketLeavesTheGateFree)
{
    GateFixture f;
    f.gate.submit(&f.a, f.sending("first"));
    EXPECT_TRUE(f.gate.isFree());
    EXPECT_EQ(f.gate.pendingCount(), 0);
    f.gate.submit(&f.b, f.sending("second"));
    f.gate.submit(&f.a, f.sending("third"));
    EXPECT_EQ(f.wire, (QStringList{"first", "second", "third"}));
    EXPECT_EQ(f.gate.pendingFor(&f.a), 0);
}

// A socket that reports back from inside its send (and so sends again) never
// overlaps two hand-overs: the nested message waits for the first to finish.
TEST(SendGate, AMessageQueuedDuringAHandOverFollowsItInOrder)
{
    GateFixture f;
    f.gate.submit(&f.a, [&f] {
        f.wire << "1 begins";
        EXPECT_FALSE(f.gate.isFree());
        f.gate.submit(&f.b, f.sending("2"));
        f.gate.submit(&f.a, f.sending("3"));
        EXPECT_EQ(f.gate.pendingFor(&f.a), 1);
        EXPECT_EQ(f.gate.pendingFor(&f.b), 1);
        f.wire << "1 ends";
    });
    EXPECT_EQ(f.wire, (QStringList{"1 begins", "1 ends", "2", "3"}));
    EXPECT_TRUE(f.gate.isFree());
    EXPECT_EQ(f.gate.pendingCount(), 0);
}

// A message that had to wait more than three seconds for the gate is dropped.
TEST(SendGate, AMessageThatWaitedMoreThanThreeSecondsIsDropped)
{
    struct Case {
        qint64 handOverMs;
        bool sent;
    };
    const Case cases[] = {{0, true}, {2000, true}, {3000, true}, {3001, false}, {4000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handOverMs);
        GateFixture f;
        f.gate.submit(&f.a, [&f, &c] {
            f.gate.submit(&f.b, f.sending("waiting"));
            f.clock.advanceMs(c.handOverMs);
        });
        EXPECT_EQ(f.wire.contains("waiting"), c.sent);
        EXPECT_EQ(f.gate.pendingCount(), 0);
        EXPECT_TRUE(f.gate.isFree());
    }
}

} // namespace
} // namespace ov
