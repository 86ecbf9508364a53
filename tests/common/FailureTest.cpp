/*
 * Checks that an error's code, source and description survive the step from an Expected to the
 * DispatchResult a late-bound caller sees, and that two ways of calling DispatchResult::failure
 * build the same error.
 */
#include "common/automation/Dispatch.h"
#include "common/automation/Expected.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

// A fallible call's failure reaches a late-bound caller with its number, source
// and text as they were, whichever part raised it.
TEST(Failure, ALateBoundCallerGetsTheNumberSourceAndTextUnchanged)
{
    // The rows include a negative code, an empty source and code 0. The last is still a failure,
    // so success must be read from ok() and not from the code.
    const Failure cases[] = {
        {-2147467259, QStringLiteral("Orvane.Database"), QStringLiteral("disk full")},
        {1016, QString(), QStringLiteral("Not enough credit or payment!")},
        {0, QString(), QStringLiteral("The port 70000 is out of range")},
    };
    for (const Failure& failure : cases) {
        const Expected<Variant> failed = Unexpected(failure);
        ASSERT_FALSE(failed.has_value());
        const DispatchResult result = DispatchResult::failure(failed.error());
        EXPECT_FALSE(result.ok()) << failure.toString().toStdString();
        EXPECT_EQ(result.error().code, failure.code);
        EXPECT_EQ(result.error().source, failure.source);
        EXPECT_EQ(result.error().description, failure.description);
        // value() can be read on a failed result too and is then Empty.
        EXPECT_TRUE(result.value().isEmpty());
    }
}

TEST(Failure, TheNumberedFormGivesTheSameResult)
{
    // The numbered form takes the description before the source, while Failure lists the source
    // first.
    const DispatchResult numbered = DispatchResult::failure(438, QStringLiteral("no such member"), QStringLiteral("Shelf"));
    const DispatchResult handed = DispatchResult::failure(Failure{438, QStringLiteral("Shelf"), QStringLiteral("no such member")});
    EXPECT_EQ(numbered.error().code, handed.error().code);
    EXPECT_EQ(numbered.error().source, handed.error().source);
    EXPECT_EQ(numbered.error().description, handed.error().description);
    EXPECT_EQ(handed.error().toString(), QStringLiteral("no such member (Shelf, 438)"));
}

} // namespace
} // namespace ov
