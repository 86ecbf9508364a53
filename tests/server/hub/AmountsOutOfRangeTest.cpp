// An amount too large for money fails with 6 and says so, whichever way the
// desk gives it: as a member's argument, or handed back through the member's
// error arguments; nothing is stored. A text that is no number is another error.
#include "tests/support/BillingFixture.h"

#include "server/hub/BillSettlement.h"
#include "server/hub/OVWorkstations.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::BillingFixture;
using namespace Qt::StringLiterals;

const QString StoredRows = u"SELECT (SELECT COUNT(*) FROM Billing) + (SELECT COUNT(*) FROM Customers)"
                           " + (SELECT COUNT(*) FROM CustomerAccountUpdates)"_s;

TEST(AmountsOutOfRange, CustomerPaymentHandsBackOverflowAndTheParametersText)
{
    BillingFixture f;
    const long long before = f.count(StoredRows);
    for (const double amount : {1e20, -1e20}) {
        QString error;
        std::int32_t bill = 0;
        EXPECT_EQ(f.hub->settlement()->CustomerPayment(u"ann"_s, amount, error, &bill), 6) << amount;
        EXPECT_EQ(error, u"The value %1 is out of range for the parameter 'pAmount'."_s.arg(amount > 0 ? u"1E+20"_s : u"-1E+20"_s));
        EXPECT_EQ(bill, 0);
    }
    EXPECT_EQ(f.count(StoredRows), before);
}

TEST(AmountsOutOfRange, SaveCardFailsWithOverflowForACreditOrDaysTooLargeAndWithMismatchForNoNumber)
{
    BillingFixture f;
    ASSERT_TRUE(f.db->cnn->executeScript(u"INSERT INTO CustomerGroups (cgID) VALUES ('Std')"_s));
    const long long before = f.count(StoredRows);
    const struct {
        Variant credit;
        Variant days;
        int code;
        QString text;
    } cases[] = {
        {Variant(1e20), Variant(std::int32_t{1}), 6, u"Overflow: the value 1E+20 is out of range"_s},
        {Variant(-1e20), Variant(std::int32_t{1}), 6, u"Overflow: the value -1E+20 is out of range"_s},
        {Variant(5.0), Variant(1e20), 6, u"Overflow: the value 1E+20 is out of range"_s},
        {Variant(u"abc"_s), Variant(std::int32_t{1}), 13, u"Type mismatch"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((textOf(c.credit) + u' ' + textOf(c.days)).toStdString());
        Arguments args{Variant(u"T1"_s), Variant(u"pw"_s), Variant(u"Std"_s), Variant(true),
                       Variant(std::int16_t{-1}), c.credit, Variant(0.0), c.days};
        const DispatchResult result = f.hub->invoke(u"SaveCard"_s, CallKind::Method, args);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().description, c.text);
    }
    EXPECT_EQ(f.count(StoredRows), before);
}

} // namespace
} // namespace ov
