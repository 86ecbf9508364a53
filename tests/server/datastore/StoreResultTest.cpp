/*
 * Pins down the result type of the store, which holds either a value or a Failure. One helper
 * yields both outcomes, and the tests read them through every accessor, including the fallback of
 * value_or and comparison with a plain value.
 */
#include "server/datastore/StoreError.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

// Code, source and description all differ in content, so a mixed-up field would show when they are
// read back.
const Failure Full{StoreErrors::NotADatabase, QStringLiteral("Billing"), QStringLiteral("disk full")};

Expected<int> rows(bool fails)
{
    if (fails)
        return Unexpected(Full);
    return 3;
}

TEST(StoreResult, HoldsAValueOrTheErrorThatStoppedIt)
{
    // The value 3 and the fallback 7 differ, so value_or reveals which one it returned.
    const Expected<int> done = rows(false);
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(static_cast<bool>(done));
    EXPECT_EQ(done.value(), 3);
    EXPECT_EQ(*done, 3);
    EXPECT_EQ(done.value_or(7), 3);
    EXPECT_TRUE(done == 3);
    EXPECT_FALSE(done == 4);

    const Expected<int> failed = rows(true);
    ASSERT_FALSE(failed.has_value());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.value_or(7), 7);
    EXPECT_FALSE(failed == 0) << "a failure equals no value";
    EXPECT_EQ(failed.error().code, StoreErrors::NotADatabase);
    EXPECT_EQ(failed.error().description, QStringLiteral("disk full"));
}

TEST(StoreResult, AStepWithoutAValueIsDoneOrFailed)
{
    const Expected<void> done;
    EXPECT_TRUE(done.has_value());
    const Expected<void> failed = Unexpected(Full);
    EXPECT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().source, QStringLiteral("Billing"));
}

} // namespace
} // namespace ov
