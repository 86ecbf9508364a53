// The hub's pending orders: merged per bill and key, shown or hidden, and
// their number told to the consoles.
#include "tests/support/BillingFixture.h"

#include "server/hub/OVWorkstations.h"
#include "server/hub/ServiceOrders.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

struct Order {
    std::int32_t bill;
    std::int16_t type;
    const char* description;
    double quantity;
    // Raw Currency in ten-thousandths: 5000 is listed as 0.5, 15000 as 1.5.
    std::int64_t rate;
    const char* key;
};

TEST(ServiceOrders, OrdersMergeByBillAndKeyAndKeepWhatTheFirstSaid)
{
    struct Case {
        const char* name;
        std::vector<Order> orders;
        // Each order left: bill, key, quantity, rate, description.
        QStringList expected;
    };
    // Type 2 is the printing case: a further order replaces the quantity, so 1, 3, 2 leaves 2.
    // Type 3 adds instead, 1 + 2 = 3, and "c" and "C" count as one key. In the last case bill 1
    // with key 23 and bill 12 with key 3 both join to the text 123, so merging must compare the
    // two parts and not the joined text.
    const Case cases[] = {
        {"print quantity replaced", {{5, 2, "Print", 1, 5000, "7lp"}, {5, 2, "Print", 3, 5000, "7lp"}, {5, 2, "Print", 2, 5000, "7lp"}},
         {u"5|7lp|2|0.5|Print"_s}},
        {"others added, first rate and description kept", {{5, 3, "Coffee", 1, 15000, "c"}, {5, 3, "Tea", 2, 9000, "C"}},
         {u"5|c|3|1.5|Coffee"_s}},
        {"no key merges per bill", {{5, 3, "A", 1, 0, ""}, {5, 3, "B", 1, 0, ""}, {6, 3, "C", 1, 0, ""}},
         {u"5||2|0|A"_s, u"6||1|0|C"_s}},
        {"the same key text from two pairs stays apart", {{1, 3, "A", 1, 0, "23"}, {12, 3, "B", 1, 0, "3"}},
         {u"1|23|1|0|A"_s, u"12|3|1|0|B"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HubFixture f;
        ServiceOrders& orders = f.hub->orders();
        for (const Order& o : c.orders)
            orders.AddOrder(o.bill, u"pc1"_s, u"ann"_s, o.type, u"s"_s, QString::fromLatin1(o.description), u"u"_s, 0,
                            o.quantity, Currency::fromRaw(o.rate), QString(), QString::fromLatin1(o.key));
        QStringList left;
        for (const auto& order : orders.list().NewEnum())
            left << u"%1|%2|%3|%4|%5"_s.arg(order->sBillID).arg(order->ServiceKey).arg(order->sQuantity)
                        .arg(textOf(Variant(order->sRate)), order->sDescription);
        EXPECT_EQ(left, c.expected);
    }
}

TEST(ServiceOrders, HiddenPrintOrdersAreNotAnnouncedButCountedAndTheKeyTextIndexes)
{
    test::HubFixture f;
    const auto console = f.console();
    ServiceOrders& orders = f.hub->orders();
    // With this option at -1 a type 2 order goes in hidden, and the consoles hear nothing of it.
    f.context.options.gAddPrintingToBill = -1;
    orders.AddOrder(1, u"pc1"_s, u"ann"_s, 2, u"p"_s, u"Print"_s, u"page"_s, 0, 3, Currency(), u"lp"_s, u"9lp"_s);
    EXPECT_TRUE(console->callsOf(u"UpdateOrders"_s).isEmpty());
    EXPECT_EQ(orders.list().NewEnum().front()->ShowInList, OVOrder::Hidden);
    orders.AddOrder(1, u"pc1"_s, u"ann"_s, 3, u"c"_s, u"Coffee"_s, u"cup"_s, 0, 1, Currency(), QString(), u"c"_s);
    // The first announcement comes with the coffee, and its number is 2 because the hidden print
    // order is counted too.
    EXPECT_EQ(console->callsOf(u"UpdateOrders"_s), QStringList{u"UpdateOrders(2)"_s});
    EXPECT_EQ(orders.list().Count(), 2);
    // Item takes a text or a number. The text is the bill id followed by the key, with case
    // ignored, so 1C finds bill 1 with key c; an integer is a position that starts at 1.
    EXPECT_EQ(orders.list().Item(Variant(u"1C"_s))->sDescription, u"Coffee"_s);
    EXPECT_EQ(orders.list().Item(Variant(std::int32_t{1}))->sDescription, u"Print"_s);
    // A key that matches nothing removes nothing, yet the number is sent again as 2. Without a
    // key, both orders of bill 1 go and 0 is sent. mid(1) leaves out the announcement already
    // checked above.
    orders.RemoveOrder(1, u"nothing"_s);
    orders.RemoveOrder(1);
    EXPECT_EQ(console->callsOf(u"UpdateOrders"_s).mid(1), (QStringList{u"UpdateOrders(2)"_s, u"UpdateOrders(0)"_s}));
}

// Code 30 from a logged-on client: a field that does not read as its type, or
// a quantity or rate below zero, drops the order.
TEST(ServiceOrders, AClientsOrderNeedsEveryNumberToRead)
{
    struct Case {
        const char* message;
        int orders;
    };
    // The fields after 30 are type, key, description, unit, tax, quantity and rate. Each failing
    // line spoils one of the four numbers and leaves the others readable, so a drop can be put
    // down to that field.
    const Case cases[] = {{"30|3|c|Coffee|cup|0.1|2|1.5", 1}, {"30|x|c|Coffee|cup|0|1|1.5", 0},
                          {"30|3|c|Coffee|cup|tax|1|1.5", 0}, {"30|3|c|Coffee|cup|0|many|1.5", 0},
                          {"30|3|c|Coffee|cup|0|1|free", 0},  {"30|3|c|Coffee|cup|0|-1|1.5", 0},
                          {"30|3|c|Coffee|cup|0|1|-1.5", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        test::BillingFixture f;
        f.openShift();
        f.addCustomer("ann", 100);
        const auto client = f.station(u"pc1"_s);
        // Sent before any logon, even the well-formed line must leave no order, since there is no
        // session to bill.
        f.say(client, QString::fromLatin1(c.message));
        EXPECT_EQ(f.hub->orders().list().Count(), 0) << "no session, no order";
        ASSERT_TRUE(f.logOn("pc1", "ann", 5));
        f.say(client, QString::fromLatin1(c.message));
        ASSERT_EQ(f.hub->orders().list().Count(), c.orders);
        if (c.orders == 0)
            continue;
        const auto order = f.hub->orders().list().Item(Variant(std::int32_t{1}));
        // The bill id and ann come from the session on pc1; the message names neither.
        EXPECT_EQ(u"%1|%2|%3|%4|%5|%6|%7"_s.arg(order->sBillID).arg(order->sCustomer, order->ServiceKey)
                      .arg(order->sType).arg(order->sTax).arg(order->sQuantity).arg(textOf(Variant(order->sRate))),
                  u"%1|ann|c|3|0.1|2|1.5"_s.arg(f.billOf("pc1")->BillId()));
    }
}

} // namespace
} // namespace ov
