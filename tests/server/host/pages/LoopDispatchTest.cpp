// A call of the loop's objects from a page's thread that the loop answers
// later: the page waits for the answer, the loop runs on meanwhile.
#include "common/automation/LaterAnswer.h"
#include "common/automation/MemberTable.h"
#include "server/host/pages/channel/LoopDispatch.h"
#include "server/host/pages/channel/LoopSteps.h"
#include "tests/support/EventLoop.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// Answers "Work" later, once the loop settles it with the value or a failure.
class LaterWork : public Dispatchable<LaterWork> {
public:
    static const MemberTable<LaterWork>& members()
    {
        static const MemberTable<LaterWork> table =
            MemberTable<LaterWork>(u"LaterWork"_s)
                .method(u"Work"_s, [](LaterWork& w, Arguments&) {
                    w.pending = std::make_shared<LaterAnswer>();
                    w.asked = true;
                    return DispatchResult::later(w.pending);
                })
                .method(u"Now"_s, [](LaterWork&, Arguments&) { return DispatchResult(Variant(u"now"_s)); });
        return table;
    }

    std::shared_ptr<LaterAnswer> pending;
    std::atomic<bool> asked{false};
};

TEST(LoopDispatchLater, APageWaitsForTheAnswerWhileTheLoopRunsOn)
{
    useQtApplication();
    for (const bool fails : {false, true}) {
        const auto work = std::make_shared<LaterWork>();
        const DispatchPtr onLoop = LoopDispatch::of(work, LoopSteps::create());
        DispatchResult answer;
        std::atomic<bool> answered{false};
        std::thread page([&] {
            answer = onLoop->call(u"Work"_s);
            answered = true;
        });
        ASSERT_TRUE(runEventsUntil([&] { return work->asked.load(); }, 10000));
        // The loop serves other steps while the page waits.
        int ticks = 0;
        QTimer::singleShot(0, [&] { ++ticks; });
        ASSERT_TRUE(runEventsUntil([&] { return ticks == 1; }, 10000));
        EXPECT_FALSE(answered);
        work->pending->settle(fails ? DispatchResult::failure(5, u"it failed"_s) : DispatchResult(Variant(u"done"_s)));
        ASSERT_TRUE(runEventsUntil([&] { return answered.load(); }, 10000));
        page.join();
        EXPECT_EQ(answer.ok(), !fails);
        EXPECT_EQ(fails ? answer.error().description : answer.value().asString(), fails ? u"it failed"_s : u"done"_s);
    }
}

// On the loop itself nothing could settle the answer while the call waited: it fails at once.
TEST(LoopDispatchLater, ACallOnTheLoopItselfIsNotWaitedFor)
{
    useQtApplication();
    const auto work = std::make_shared<LaterWork>();
    const DispatchPtr onLoop = LoopDispatch::of(work, LoopSteps::create());
    const DispatchResult answer = onLoop->call(u"Work"_s);
    EXPECT_FALSE(answer.ok());
    EXPECT_EQ(onLoop->call(u"Now"_s).value().asString(), u"now"_s);
}

} // namespace
} // namespace ov::test
