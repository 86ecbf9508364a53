#include "server/host/web/WebListener.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(WebListener, KeepsItsTotalBelowTheFileLimitWithAReserve)
{
    struct Case {
        qint64 fileLimit;
        int total;
    };
    const Case cases[] = {
        {1024, 768},      // a quarter kept
        {600, 344},       // at least 256 kept
        {1048576, 1024},  // the configured most
        {200, 1},         // room for no more than one
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebListener::totalFor(WebLimits(), c.fileLimit), c.total) << c.fileLimit;
}

} // namespace
} // namespace ov
