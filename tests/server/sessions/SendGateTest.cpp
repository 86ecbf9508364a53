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

    SendGate::Transmit sending(const QString& message, bool accepted = true)
    {
        return [this, message, accepted] {
            if (accepted)
                wire << message;
            return accepted;
        };
    }
};

TEST(SendGate, FreeGateSendsAtOnceAndStaysTakenUntilTheSocketReports)
{
    GateFixture f;
    f.gate.submit(&f.a, f.sending("first"));
    EXPECT_EQ(f.wire, QStringList{"first"});
    EXPECT_FALSE(f.gate.isFree());
    f.gate.submit(&f.b, f.sending("second"));
    EXPECT_EQ(f.wire.size(), 1);
    EXPECT_EQ(f.gate.pendingFor(&f.b), 1);
    f.gate.release();
    EXPECT_EQ(f.wire, (QStringList{"first", "second"}));
    EXPECT_EQ(f.gate.pendingFor(&f.b), 0);
}

// A message that waited for the gate: freed within three seconds it goes out;
// later it is dropped; never freed, the gate is forced free after ten seconds.
TEST(SendGate, AWaitingMessageGoesOutOnlyWithinThreeSeconds)
{
    struct Case {
        qint64 freedAfterMs; // -1: the socket never reports
        bool sent;
    };
    const Case cases[] = {{2000, true}, {3000, true}, {3001, false}, {4000, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freedAfterMs);
        GateFixture f;
        f.gate.submit(&f.a, f.sending("busy"));
        f.gate.submit(&f.b, f.sending("waiting"));
        if (c.freedAfterMs >= 0) {
            f.clock.advanceMs(c.freedAfterMs);
            f.gate.release();
        } else {
            for (int second = 1; second <= 10; ++second) {
                f.clock.advanceSeconds(1);
                f.gate.poll();
                EXPECT_FALSE(f.gate.isFree()) << "forced free too early, at " << second << " s";
            }
            f.clock.advanceMs(1);
            f.gate.poll();
        }
        EXPECT_EQ(f.wire.contains("waiting"), c.sent);
        EXPECT_EQ(f.gate.pendingCount(), 0);
        EXPECT_EQ(f.gate.isFree(), !c.sent);
    }
}

TEST(SendGate, MessagesGoOutInTheOrderTheyWereQueued)
{
    GateFixture f;
    f.gate.submit(&f.a, f.sending("1"));
    f.gate.submit(&f.b, f.sending("2"));
    f.gate.submit(&f.a, f.sending("3"));
    f.gate.release();
    f.gate.release();
    EXPECT_EQ(f.wire, (QStringList{"1", "2", "3"}));
}

TEST(SendGate, ASocketThatRefusesAtOnceDoesNotHoldTheGate)
{
    GateFixture f;
    f.gate.submit(&f.a, f.sending("lost", false));
    EXPECT_TRUE(f.gate.isFree());
    f.gate.submit(&f.b, f.sending("next"));
    EXPECT_EQ(f.wire, QStringList{"next"});
}

TEST(SendGate, CompletionReportedFromInsideTheSendLetsTheNextOneGo)
{
    GateFixture f;
    f.gate.submit(&f.a, f.sending("1"));
    f.gate.submit(&f.b, [&f] {
        f.wire << "2";
        f.gate.release(); // a socket that completes at once
        return true;
    });
    f.gate.submit(&f.a, f.sending("3"));
    f.gate.release();
    EXPECT_EQ(f.wire, (QStringList{"1", "2", "3"}));
}

} // namespace
} // namespace ov
