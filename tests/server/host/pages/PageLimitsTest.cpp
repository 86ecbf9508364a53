// A page's limits as the pool takes them for each page, in one reading of
// [WebHost], beside each setting read on its own as the server reads any
// setting, over a table of what a settings file may hold.
#include "common/settings/RegistryModule.h"
#include "server/host/pages/workers/PageEngine.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::size_t Megabyte = std::size_t(1024) * 1024;

struct LimitsCase {
    const char* file; // the settings file; null: none
    int timeoutSeconds;
    int heapMB;
    int waitSeconds;
};

// One setting read alone, as the server reads any: a positive whole number, else the default.
int readAlone(const char* name, int fallback)
{
    bool ok = false;
    const int value = RegistryModule::GetRegSetting(u"WebHost"_s, QString::fromLatin1(name), QString::number(fallback))
                          .trimmed()
                          .toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

class PageLimits : public ::testing::TestWithParam<LimitsCase> {
protected:
    test::TempFolder folder;
};

TEST_P(PageLimits, InOneReadingAreEachSettingReadAlone)
{
    const LimitsCase& c = GetParam();
    if (c.file) {
        QFile file(folder.file(u"ov2004.conf"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
    }
    const PageEngine::Limits limits = PageEngine::limits();
    EXPECT_EQ(limits.timeLimit, milliseconds(seconds(c.timeoutSeconds)));
    EXPECT_EQ(limits.memoryLimit, std::size_t(c.heapMB) * Megabyte);
    EXPECT_EQ(limits.wait, milliseconds(seconds(c.waitSeconds)));
    EXPECT_EQ(limits.timeLimit,
              milliseconds(seconds(readAlone("ScriptTimeoutSeconds", PageEngine::DefaultScriptTimeoutSeconds))));
    EXPECT_EQ(limits.memoryLimit,
              std::size_t(readAlone("ScriptHeapLimitMB", PageEngine::DefaultScriptHeapLimitMB)) * Megabyte);
    EXPECT_EQ(limits.wait, milliseconds(seconds(readAlone("PageWaitSeconds", PageEngine::DefaultPageWaitSeconds))));
    EXPECT_EQ(limits.timeLimit, PageEngine::scriptTimeout());
    EXPECT_EQ(limits.memoryLimit, PageEngine::scriptHeapLimit());
    EXPECT_EQ(limits.wait, PageEngine::pageWait());
}

constexpr int T = PageEngine::DefaultScriptTimeoutSeconds;
constexpr int H = PageEngine::DefaultScriptHeapLimitMB;
constexpr int W = PageEngine::DefaultPageWaitSeconds;

INSTANTIATE_TEST_SUITE_P(
    Files, PageLimits,
    ::testing::Values(LimitsCase{nullptr, T, H, W}, LimitsCase{"", T, H, W},
                      LimitsCase{"[NetConfig]\nPort=1\n", T, H, W},
                      LimitsCase{"[WebHost]\nScriptTimeoutSeconds=7\nScriptHeapLimitMB=9\nPageWaitSeconds=11\n", 7, 9, 11},
                      LimitsCase{"[WebHost]\nScriptTimeoutSeconds=0\nScriptHeapLimitMB=-5\nPageWaitSeconds=x\n", T, H, W},
                      LimitsCase{"[WebHost]\nScriptTimeoutSeconds=\nScriptHeapLimitMB= 12 \nPageWaitSeconds=3.5\n", T, 12, W},
                      LimitsCase{"[webhost]\nscripttimeoutseconds=5\nSCRIPTHEAPLIMITMB=6\npagewaitseconds=8\n", 5, 6, 8},
                      LimitsCase{"[WebHost]\nPageWaitSeconds=3\nPageWaitSeconds=4\n", T, H, 3},
                      LimitsCase{"[Other]\nScriptTimeoutSeconds=5\n[WebHost]\nScriptHeapLimitMB=64\n", T, 64, W},
                      LimitsCase{"[WebHost]\nScriptTimeoutSeconds=99999999999\n", T, H, W}));

} // namespace
} // namespace ov
