#include "server/host/timers/MinuteUsage.h"
#include "server/host/timers/OVdbUsageStore.h"
#include "tests/support/StoreFixture.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

class OVdbUsageStoreTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(db->cnn->executeScript(
            u"INSERT INTO Shifts (sID, sNumber, sEmploy, sFrom, sTotalTime) VALUES (4, 1, 'ann', '2024-05-06 08:00:00', 10);"
            u"INSERT INTO ServerSessions (ssShiftID, ssEmployee, ssOpen, ssFrom, ssDuration) VALUES (4, 'ann', -1, '2024-05-06 08:00:00', 3);"
            u"INSERT INTO ServerSessions (ssShiftID, ssEmployee, ssOpen, ssFrom, ssDuration) VALUES (4, 'ann', 0, '2024-05-06 07:00:00', 50);"
            u"INSERT INTO wsUsage (shiftID, wsName, idleTime, BillingTime) VALUES (4, 'PC01', 5, 6);"
            u"INSERT INTO wsUsage (shiftID, wsName, idleTime, BillingTime) VALUES (3, 'PC01', 0, 0);"_s));
    }
};

TEST_F(OVdbUsageStoreTest, AMinuteReachesTheShiftItsOpenSessionAndEachWorkstationByState)
{
    OVdbUsageStore store(*db);
    MinuteUsage usage(store);
    const QDateTime now(QDate(2024, 5, 6), QTime(9, 15));
    const std::vector<MinuteUsage::Station> stations = {
        {u"PC01"_s, ovBilling}, {u"O'Brien"_s, ovIdle}, {u"PC03"_s, ovLocked}, {u"PC04"_s, ovNoShift}};
    usage.run(4, stations, now);
    usage.run(4, stations, now.addSecs(60));

    EXPECT_EQ(rowsOf(u"SELECT CAST(sTo AS TEXT), sTotalTime FROM Shifts"_s), "2024-05-06 09:16:00,12");
    EXPECT_EQ(rowsOf(u"SELECT CAST(ssOpen AS TEXT), CAST(ssTo AS TEXT), ssDuration FROM ServerSessions ORDER BY ssFrom"_s),
              "0,,50;-1,2024-05-06 09:16:00,5");
    EXPECT_EQ(rowsOf(u"SELECT shiftID, wsName, idleTime, BillingTime FROM wsUsage ORDER BY shiftID, wsName"_s),
              "3,PC01,0,0;4,O'Brien,2,0;4,PC01,5,8;4,PC03,2,0;4,PC04,0,0");
}

} // namespace
} // namespace ov
