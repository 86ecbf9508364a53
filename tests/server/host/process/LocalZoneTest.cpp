// The machine's zone read once at the start: TZ names the same zone file when
// it was unset, so local time reads as it did, and a TZ given is kept.
#include "server/host/process/LocalZone.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace ov {
namespace {

class LocalZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* zone = std::getenv("TZ"))
            saved_ = zone;
    }
    void TearDown() override { setZone(saved_); }

    static void setZone(const std::optional<std::string>& zone)
    {
        if (zone)
            ::setenv("TZ", zone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    static std::optional<std::string> zone()
    {
        const char* zone = std::getenv("TZ");
        return zone ? std::optional<std::string>(zone) : std::nullopt;
    }

    // Local fields and offset of instants every 20 minutes over a year.
    static std::vector<std::string> localTimes()
    {
        std::vector<std::string> out;
        for (std::time_t t = 1767225600; t < 1767225600 + 366 * 86400; t += 1200) {
            std::tm fields{};
            ::localtime_r(&t, &fields);
            out.push_back(std::to_string(fields.tm_year) + '-' + std::to_string(fields.tm_yday) + ' '
                          + std::to_string(fields.tm_hour) + ':' + std::to_string(fields.tm_min) + ' '
                          + std::to_string(fields.tm_gmtoff) + ' ' + std::to_string(fields.tm_isdst));
        }
        return out;
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(LocalZoneTest, AnUnsetZoneNamesTheMachinesZoneFileAndAGivenOneIsKept)
{
    struct Case {
        std::optional<std::string> given;
        std::string kept;
    };
    const std::vector<Case> cases{
        {std::nullopt, LocalZone::MachineZone},
        {"Europe/Berlin", "Europe/Berlin"},
        {"", ""}, // UTC, as the C library reads an empty TZ
        {":/usr/share/zoneinfo/America/New_York", ":/usr/share/zoneinfo/America/New_York"},
    };
    for (const Case& c : cases) {
        setZone(c.given);
        LocalZone::readOnce();
        EXPECT_EQ(zone(), c.kept) << c.given.value_or("(unset)");
    }
}

// The zone read once gives every local time the zone file gives when it is
// looked at before each conversion, summer time and its changes included.
TEST_F(LocalZoneTest, LocalTimeReadsAsWithTheZoneUnset)
{
    setZone(std::nullopt);
    const std::vector<std::string> looked = localTimes();
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(1774746000); // 2026-03-29 01:00 UTC
    const QString lookedQt = instant.toLocalTime().toString(Qt::ISODateWithMs);
    LocalZone::readOnce();
    EXPECT_EQ(localTimes(), looked);
    EXPECT_EQ(instant.toLocalTime().toString(Qt::ISODateWithMs), lookedQt);
}

} // namespace
} // namespace ov
