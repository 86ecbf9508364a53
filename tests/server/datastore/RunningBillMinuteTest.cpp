/*
 * Checks that saving a running bill brings its Billing row back to the bill's own values after a
 * direct UPDATE has changed the customer or a flag underneath it, and that the save counts one row
 * when the bill exists and none when it does not.
 */
#include "tests/support/StoreFixture.h"

#include "server/datastore/BillRows.h"

namespace ov {
namespace {

using test::StoreFixture;

class RunningBillMinute : public StoreFixture {
protected:
    // Only the customer and the amount vary; the 42 and PC1 set here reappear literally in the
    // expected text below.
    RunningBillRow row(const char* customer, std::int64_t amountRaw)
    {
        RunningBillRow r;
        r.customer = QString::fromLatin1(customer);
        r.wsName = QStringLiteral("PC1");
        r.time = *AutomationDate::fromCivil(2024, 3, 1, 9, 0);
        r.amount = r.unroundedAmount = Currency::fromRaw(amountRaw);
        r.timeLeft = 42;
        r.points = 1.5;
        return r;
    }
};

// The minute's save writes the customer, open and bill flags only where the
// row differs; whatever the row held, it ends as the bill has it.
TEST_F(RunningBillMinute, SaveLeavesTheRowAsTheBillHasItWhateverItHeld)
{
    const auto id = db->addRunningBill(row("tom", 10000));
    ASSERT_TRUE(id);
    const QString key = QString::number(*id);
    struct Case { const char* what; const char* change; };
    const Case cases[] = {
        {"unchanged row", ""},
        {"closed meanwhile", "bOpen = 0"},
        {"stored as a bill", "bIsBill = -1"},
        {"customer in other letter case", "bCustomer = 'TOM'"},
        {"customer gone", "bCustomer = NULL"},
    };
    std::int64_t amount = 10000;
    for (const Case& c : cases) {
        // An empty change must skip the UPDATE, since SET with nothing after it is not valid SQL.
        if (*c.change)
            exec(QStringLiteral("UPDATE Billing SET %1 WHERE bID = %2").arg(QString::fromLatin1(c.change), key));
        // The amount rises each round, 10000 to 12500 to 15000, so a save that wrote nothing would
        // show the previous amount.
        amount += 2500;
        const Expected<int> saved = db->saveRunningBill(*id, row("tom", amount));
        ASSERT_TRUE(saved) << c.what;
        EXPECT_EQ(*saved, 1) << c.what;
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT bCustomer, bOpen, bIsBill, bAmount, bTimeLeft, bWsName FROM Billing"
                                        " WHERE bID = %1").arg(key)),
                  "tom,True,False," + Currency::fromRaw(amount).toString().toStdString() + ",42,PC1")
            << c.what;
    }
    EXPECT_EQ(*db->saveRunningBill(*id + 1, row("tom", 1)), 0); // no such row
}

} // namespace
} // namespace ov
