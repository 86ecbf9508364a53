#include "tests/server/sessions/BillingFixture.h"

#include "server/hub/AccountTotals.h"
#include "server/hub/BillSettlement.h"
#include "server/hub/OVWorkstations.h"

#include <gtest/gtest.h>

#include <random>

namespace ov {
namespace {

using test::BillingFixture;

struct Totals {
    Currency billed, paid;
    bool operator==(const Totals&) const = default;
};

Totals totalsOf(BillingFixture& f, const QString& id)
{
    return {f.money("SELECT cTotalAmount FROM Customers WHERE cID = '" + id + "'"),
            f.money("SELECT cTotalPayment FROM Customers WHERE cID = '" + id + "'")};
}

// An open stored bill of 4.50 for ann.
std::int32_t openBill(BillingFixture& f)
{
    f.station("pc1");
    EXPECT_TRUE(f.logOn("pc1", "ann", 0));
    f.minutes(200);
    f.hub->Item("pc1")->logoffUser();
    return f.billOf("pc1")->BillId();
}

TEST(BillSettlement, CloseThenReopenReturnsTheTotalsWithTwoOppositeMovements)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    const std::int32_t id = openBill(f);
    const Totals before = totalsOf(f, "ann");

    f.hub->settlement()->CloseBill(id, "ann", 4.5, 5.0, 2);
    EXPECT_EQ(totalsOf(f, "ann"), (Totals{Currency::fromRaw(45000), Currency::fromWhole(5)}));
    const long long closedId = f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(id));
    EXPECT_EQ(closedId, f.counters->gBSID());

    // A second close of the same bill changes nothing.
    f.hub->settlement()->CloseBill(id, "ann", 4.5, 5.0, 2);
    EXPECT_EQ(totalsOf(f, "ann"), (Totals{Currency::fromRaw(45000), Currency::fromWhole(5)}));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(id)), closedId);

    f.hub->settlement()->ReOPenBill(id, "ann", 4.5, 5.0, 2, 0);
    EXPECT_EQ(totalsOf(f, "ann"), before);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 2);
    EXPECT_EQ(f.summed("SELECT SUM(cauAmountBilled) FROM CustomerAccountUpdates"), Currency());
    EXPECT_EQ(f.summed("SELECT MIN(cauAmountPaid) FROM CustomerAccountUpdates"), Currency::fromWhole(-5));
    EXPECT_EQ(f.scalar("SELECT SUM(cauPointsAwarded) FROM CustomerAccountUpdates").asDouble(), 0.0);
    EXPECT_EQ(f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(id)), -1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(id)), 0);
}

TEST(BillSettlement, AmountsBelowZeroAreRefused)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    const std::int32_t id = openBill(f);
    const Totals before = totalsOf(f, "ann");
    f.hub->settlement()->CloseBill(id, "ann", -4.5, 0);
    f.hub->settlement()->BillPayment(id, -1, -1);
    f.hub->settlement()->BillCredit(id, -3);
    QString error;
    EXPECT_NE(toLong(f.hub->settlement()->CustomerPayment("ann", -10, error)).value_or(0), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(totalsOf(f, "ann"), before);
    EXPECT_EQ(f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(id)), -1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 0);
    Variant code;
    f.hub->Item("pc1")->logoffUser();
    EXPECT_FALSE(f.logOn("pc1", "ann", -5, &code));
    EXPECT_EQ(toLong(code).value_or(0), 1016);
}

// Random sessions, payments, credits, closes and reopenings. After every step
// the lines of every bill sum to it, and each customer's totals are what his
// closed bills and payment rows say, with one movement for each change.
TEST(BillSettlement, SeededSimulationKeepsBillsLinesAndTotalsInStep)
{
    BillingFixture f(1);
    f.openShift();
    const QStringList customers = {"c0", "c1", "c2", "c3"};
    const QStringList stations = {"w0", "w1", "w2"};
    for (const QString& c : customers)
        f.addCustomer(c, 3);
    for (const QString& s : stations)
        f.station(s);
    std::mt19937 random(20240301);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const QString customer = customers[pick(customers.size())];
        const QString station = stations[pick(stations.size())];
        switch (pick(7)) {
        case 0:
            f.logOn(station, customer, pick(3));
            break;
        case 1:
            f.minutes(1 + pick(20));
            break;
        case 2:
            f.hub->Item(station)->logoffUser();
            break;
        case 3: {
            QString error;
            f.hub->settlement()->CustomerPayment(customer, pick(5), error);
            break;
        }
        case 4: {
            const long long id = f.count("SELECT MIN(bID) FROM Billing WHERE bIsBill = -1 AND bOpen = -1");
            if (id > 0)
                f.hub->settlement()->BillPayment(static_cast<std::int32_t>(id), pick(4), pick(2) ? -1 : 0);
            break;
        }
        case 5: {
            const long long id = f.count("SELECT MAX(bID) FROM Billing WHERE bIsBill = -1 AND bOpen = 0 AND bAmount > 0");
            if (id > 0) {
                const auto row = f.bills->bill(static_cast<std::int32_t>(id));
                f.hub->settlement()->ReOPenBill(row->bID, row->bCustomer, row->bAmount.toDouble(), row->bPayment.toDouble(),
                                  row->bLoyaltyPoints, row->bLPPayment);
            }
            break;
        }
        default:
            if (const auto bill = f.billOf(station))
                f.hub->settlement()->BillCredit(bill->BillId(), pick(3));
            break;
        }
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM Billing b WHERE b.bIsBill = -1 AND b.bAmount <>"
                          " (SELECT COALESCE(SUM(bdAmount), 0) FROM BillingDetails WHERE bdBill = b.bID)"
                          " AND EXISTS (SELECT 1 FROM BillingDetails WHERE bdBill = b.bID)"),
                  0);
        for (const QString& c : customers) {
            const QString closed = " FROM Billing WHERE bCustomer = '" + c + "' AND bIsBill = -1 AND bOpen = 0";
            EXPECT_EQ(totalsOf(f, c).billed, f.summed("SELECT COALESCE(SUM(bAmount), 0)" + closed)) << c.toStdString();
            EXPECT_EQ(totalsOf(f, c).paid, f.summed("SELECT COALESCE(SUM(bPayment), 0)" + closed)) << c.toStdString();
            EXPECT_EQ(totalsOf(f, c).billed,
                      f.summed("SELECT COALESCE(SUM(cauAmountBilled), 0) FROM CustomerAccountUpdates WHERE cauCustomer = '" + c + "'"));
            EXPECT_EQ(totalsOf(f, c).paid,
                      f.summed("SELECT COALESCE(SUM(cauAmountPaid), 0) FROM CustomerAccountUpdates WHERE cauCustomer = '" + c + "'"));
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(f.count("SELECT COUNT(*) FROM Billing WHERE bIsBill = -1 AND bOpen = 0 AND bAmount > 0"), 0)
        << "the run closed session bills";
}

} // namespace
} // namespace ov
