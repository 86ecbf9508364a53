// Every member that looks for a customer's sessions reaches the same ones,
// whatever letter case the desk types the id in.
#include "tests/support/BillingFixture.h"

#include "server/hub/AccountTotals.h"
#include "server/hub/BillSettlement.h"
#include "server/hub/CustomerBills.h"
#include "server/hub/OVWorkstations.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::BillingFixture;

// Checks three routes from a typed id to a session against each other: the list of bills, the
// summed amount and a payment. A route that compared ids in its own way would show up as a
// mismatch for one of the spellings.
TEST(CustomerBills, TheSessionsOfACustomerAreFoundWithoutRegardToCase)
{
    struct Case {
        const char* typed;
        bool reachesAnn;
    };
    // The ids an and anna guard against matching by prefix in either direction.
    const Case cases[] = {{"ann", true}, {"ANN", true}, {"Ann", true}, {"an", false}, {"anna", false}, {"bob", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        BillingFixture f;
        f.openShift();
        f.addCustomer("ann", 100);
        f.addCustomer("bob", 100);
        f.station("pc1");
        f.station("pc2");
        ASSERT_TRUE(f.logOn("pc1", "ann", 0));
        ASSERT_TRUE(f.logOn("pc2", "bob", 0));
        f.minutes(30);
        const auto ann = f.billOf("pc1");
        const auto bob = f.billOf("pc2");
        const QString typed = QString::fromLatin1(c.typed);

        const auto found = customerBills(*f.hub, typed);
        // Typing bob also finds one bill, but his own, which is why the next check looks at whose
        // bill it is.
        EXPECT_EQ(found.size(), c.reachesAnn || typed == u"bob" ? 1u : 0u);
        EXPECT_EQ(!found.empty() && found.front() == ann, c.reachesAnn);

        // The expected amount comes from the bill itself, so the test does not depend on the
        // tariff.
        const double expectedAmount = c.reachesAnn ? ann->TotalAmount().toDouble()
                                      : typed == u"bob" ? bob->TotalAmount().toDouble()
                                                        : 0.0;
        EXPECT_EQ(AccountTotals::CustomerAmount(*f.hub, typed), expectedAmount);

        // Taken before the payment, so the difference is 2 if it reached ann and zero otherwise,
        // also when it went to bob.
        const Currency before = ann->account().PreviousPayment;
        QString error;
        const std::int32_t paid = f.hub->settlement()->CustomerPayment(typed, 2, error);
        EXPECT_EQ(ann->account().PreviousPayment - before, c.reachesAnn ? Currency::fromWhole(2) : Currency())
            << "paid " << paid << " " << error.toStdString();
    }
}

} // namespace
} // namespace ov
