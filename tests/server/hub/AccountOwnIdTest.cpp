// The desk's writes by a typed customer id are filed under the account's own
// id, as its row spells it: a page that selects an account's bills and
// movements by that id finds them all, whatever the case of the letters typed.
#include "tests/support/BillingFixture.h"

#include "server/hub/OVWorkstations.h"

#include <gtest/gtest.h>

#include <functional>

namespace ov {
namespace {

using test::BillingFixture;
using namespace Qt::StringLiterals;

// Jürgen has 100 points and a bill left open at the desk.
struct OwnId : ::testing::Test {
    BillingFixture f;
    std::int32_t bill = 0;

    void SetUp() override
    {
        f.openShift();
        f.addCustomer(u"Jürgen"_s, 100, u", cAwardedPoints, cLoyaltyMember"_s, u", 100, -1"_s);
        f.station(u"pc1"_s);
        ASSERT_TRUE(f.logOn(u"pc1"_s, u"Jürgen"_s, 0));
        f.minutes(30);
        f.hub->Item(u"pc1"_s)->logoffUser();
        bill = f.billOf(u"pc1"_s)->BillId();
    }

    DispatchResult call(const QString& member, Arguments args)
    {
        return f.hub->invoke(member, CallKind::Method, args);
    }

    // Rows of the table whose customer column is not spelt as the account's row.
    long long otherwiseSpelt(const char* table, const char* column)
    {
        return f.count(u"SELECT COUNT(*) FROM %1 WHERE %2 COLLATE BINARY <> 'Jürgen'"_s.arg(QLatin1String(table),
                                                                                            QLatin1String(column)));
    }
    long long rows(const char* table) { return f.count(u"SELECT COUNT(*) FROM %1"_s.arg(QLatin1String(table))); }
};

TEST_F(OwnId, EveryDeskWriteByATypedIdFilesTheAccountsOwnId)
{
    struct Case {
        const char* member;
        std::function<Arguments(std::int32_t bill)> arguments;
        long long bills, movements; // rows added
    };
    const Case cases[] = {
        {"CustomerPayment", [](std::int32_t) { return Arguments{Variant(u"JÜRGEN"_s), Variant(10.0), Variant(QString())}; },
         1, 1},
        {"CustomerPayment", [](std::int32_t) { return Arguments{Variant(u"jüRGEN"_s), Variant(-2.0), Variant(QString())}; },
         1, 1},
        {"InsertCustomerAccountUpdate",
         [](std::int32_t) { return Arguments{Variant(u"JÜRGEN"_s), Variant(0.0), Variant(1.0), Variant(0.0)}; }, 0, 1},
        {"CloseBill",
         [](std::int32_t id) { return Arguments{Variant(id), Variant(u"JÜRGEN"_s), Variant(1.0), Variant(1.0)}; }, 0,
         1},
        {"ReOPenBill",
         [](std::int32_t id) {
             return Arguments{Variant(id), Variant(u"JÜRGEN"_s), Variant(1.0), Variant(1.0), Variant(0.0), Variant(0.0)};
         },
         0, 1},
        {"CustomerLoyaltyPayment",
         [](std::int32_t) {
             return Arguments{Variant(u"JÜRGEN"_s), Variant(u"coffee"_s), Variant(std::int16_t{3}), Variant(u"Coffee"_s),
                              Variant(u"cup"_s),    Variant(0.0),           Variant(2.0),              Variant(1.0),
                              Variant(0.25),        Variant(QString()),     Variant(QString()),        Variant(std::int16_t{0}),
                              Variant(std::int32_t{0}), Variant(),          Variant()};
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const long long bills = rows("Billing"), movements = rows("CustomerAccountUpdates");
        const DispatchResult result = call(QString::fromLatin1(c.member), c.arguments(bill));
        ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
        EXPECT_EQ(rows("Billing"), bills + c.bills);
        EXPECT_EQ(rows("CustomerAccountUpdates"), movements + c.movements);
        EXPECT_EQ(otherwiseSpelt("Billing", "bCustomer"), 0);
        EXPECT_EQ(otherwiseSpelt("CustomerAccountUpdates", "cauCustomer"), 0);
    }
    // Each payment and movement reached the account's totals too.
    EXPECT_EQ(f.money(u"SELECT cTotalPayment FROM Customers WHERE cID = 'Jürgen'"_s), Currency::fromRaw(85000));
}

TEST_F(OwnId, ABillingHistoryResetByATypedIdClosesTheAccountsOpenBills)
{
    ASSERT_EQ(f.count(u"SELECT bOpen FROM Billing WHERE bID = %1"_s.arg(bill)), -1);
    ASSERT_TRUE(call(u"ResetBillingHistory"_s, {Variant(u"JÜRGEN"_s)}).ok());
    EXPECT_EQ(f.count(u"SELECT bOpen FROM Billing WHERE bID = %1"_s.arg(bill)), 0);
}

// A customer without a row keeps the id as typed: there is no other spelling.
TEST_F(OwnId, AMovementOfAnIdWithoutARowKeepsTheIdAsTyped)
{
    ASSERT_TRUE(call(u"InsertCustomerAccountUpdate"_s, {Variant(u"Nobody"_s), Variant(0.0), Variant(1.0), Variant(0.0)})
                    .ok());
    EXPECT_EQ(f.scalar(u"SELECT cauCustomer FROM CustomerAccountUpdates ORDER BY cauID DESC LIMIT 1"_s),
              Variant(u"Nobody"_s));
}

} // namespace
} // namespace ov
