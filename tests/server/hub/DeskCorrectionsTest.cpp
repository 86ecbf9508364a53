// Corrections at the desk: quantities, rates, pages and points below zero
// given to the hub's members by name, as the pages and the console give them.
// Each is taken as any other value and computed the same way; the credit check
// still has its say.
#include "tests/support/BillingFixture.h"
#include "tests/support/VariantPrinting.h"

#include "server/hub/BillLines.h"
#include "server/hub/LineRefusal.h"
#include "server/hub/OVWorkstations.h"
#include "server/hub/ServiceOrders.h"

#include <gtest/gtest.h>

#include <functional>

namespace ov {
namespace {

using test::BillingFixture;
using namespace Qt::StringLiterals;

// ann (100 points earned, 40 used, paid 10.00) has an open stored bill and a
// session running on pc1; scanning costs 2.00, printing on LaserJet 0.50 a
// page and earns a point a page.
struct Desk {
    BillingFixture f;
    std::int32_t bill = 0;

    Desk() { setUp(); }
    void setUp()
    {
        ASSERT_TRUE(f.db->cnn->executeScript(
            u"INSERT INTO Services (sID, sType, sDescription, sDefaultPrice, sTax, sUnit, sPoints, sDevice) VALUES"
            " ('print', 2, 'Printing', 5000, 0, 'page', 1, 'LaserJet'), ('scan', 3, 'Scanning', 20000, 0, NULL, 0, NULL)"_s));
        f.addCustomer("ann", 0, u", cAwardedPoints, cUsedPoints, cLoyaltyMember"_s, u", 100, 40, -1"_s);
        ASSERT_TRUE(f.db->cnn->executeScript(u"UPDATE Customers SET cTotalPayment = 100000 WHERE cID = 'ann'"_s));
        ASSERT_TRUE(f.db->cnn->executeScript(
            u"INSERT INTO Billing (bCustomer, bIsBill, bOpen, bAmount, bPayment, bCredit) VALUES ('ann', -1, -1, 0, 0, 0)"_s));
        bill = static_cast<std::int32_t>(f.count(u"SELECT MAX(bID) FROM Billing"_s));
        f.openShift();
        f.station("pc1");
        ASSERT_TRUE(f.logOn("pc1", "ann", 5));
    }

    DispatchResult call(const QString& member, Arguments args) { return call(*f.hub, member, args); }
    static DispatchResult call(Dispatch& target, const QString& member, Arguments& args)
    {
        return target.invoke(member, CallKind::Method, args);
    }
    std::int32_t addScan(double quantity)
    {
        Currency rate = Currency::fromWhole(2);
        EXPECT_EQ(f.hub->lines()->AddService(bill, u"pc1"_s, u"ann"_s, u"scan"_s, quantity, rate),
                  Variant(BillLines::Passed));
        return static_cast<std::int32_t>(f.count(u"SELECT MAX(bdID) FROM BillingDetails"_s));
    }
    QString text(const QString& sql) { return textOf(f.scalar(sql.contains(u"%1"_s) ? sql.arg(bill) : sql)); }
};

TEST(DeskCorrections, ValuesBelowZeroAreTakenAsTheCallerGaveThem)
{
    const Variant passed(BillLines::Passed);
    struct Case {
        const char* name;
        std::function<DispatchResult(Desk&)> act;
        Variant result; // empty: a member without a result
        // SQL over the rows afterwards (%1 is the stored bill) and what it reads.
        QString query;
        QString expected;
    };
    const QString storedLine =
        u"SELECT bdServiceQuantity || '/' || bdServiceRate || '/' || bdAmount || '/' || bdLoyaltyPoints || '|' ||"
        " bAmount || '/' || bLoyaltyPoints FROM BillingDetails JOIN Billing ON bdBill = bID WHERE bID = %1"_s;
    const Case cases[] = {
        {"AddService, a quantity below zero",
         [](Desk& t) {
             return t.call(u"AddService"_s, {Variant(t.bill), Variant(u"pc1"_s), Variant(u"ann"_s), Variant(u"print"_s),
                                             Variant(-2.0), Variant(Currency::fromRaw(5000))});
         },
         passed, storedLine, u"-2.0/0.5/-10000/-2.0|-10000/-2.0"_s},
        {"AddService, a rate below zero",
         [](Desk& t) {
             return t.call(u"AddService"_s, {Variant(t.bill), Variant(u"pc1"_s), Variant(u"ann"_s), Variant(u"scan"_s),
                                             Variant(4.0), Variant(Currency::fromRaw(-2500))});
         },
         passed, storedLine, u"4.0/-0.25/-10000/0.0|-10000/0.0"_s},
        {"UpdateService, a quantity below zero",
         [](Desk& t) {
             const std::int32_t line = t.addScan(1);
             return t.call(u"UpdateService"_s, {Variant(t.bill), Variant(u"pc1"_s), Variant(u"ann"_s), Variant(line),
                                                Variant(-2.0), Variant(Currency::fromWhole(1)), Variant(Currency()),
                                                Variant(1.0)});
         },
         passed, storedLine, u"-2.0/1/-20000/-2.0|-20000/-2.0"_s},
        {"UpdateService, a rate and points below zero",
         [](Desk& t) {
             const std::int32_t line = t.addScan(1);
             return t.call(u"UpdateService"_s, {Variant(t.bill), Variant(u"pc1"_s), Variant(u"ann"_s), Variant(line),
                                                Variant(3.0), Variant(Currency::fromWhole(-1)), Variant(Currency()),
                                                Variant(-0.5)});
         },
         passed, storedLine, u"3.0/-1/-30000/-1.5|-30000/-1.5"_s},
        {"CustomerLoyaltyPayment, a quantity below zero gives the points back",
         [](Desk& t) {
             return t.call(u"CustomerLoyaltyPayment"_s,
                           {Variant(u"ann"_s), Variant(u"coffee"_s), Variant(std::int16_t{3}), Variant(u"Coffee"_s),
                            Variant(u"cup"_s), Variant(0.0), Variant(-2.0), Variant(1.0), Variant(0.25), Variant(u""_s),
                            Variant(u""_s), Variant(std::int16_t{0}), Variant(std::int32_t{0}), Variant(), Variant()});
         },
         Variant(true),
         u"SELECT printf('%.1f', cUsedPoints) || '/' || cTotalAmount || '/' || cTotalPayment || '|' || (SELECT bLPPayment || '/' ||"
         " bPayment FROM Billing WHERE bIsLoyaltyBill = -1) FROM Customers WHERE cID = 'ann'"_s,
         u"38.0/-5000/95000|-2.0/-5000"_s},
        {"CustomerLoyaltyPayment, a price in points below zero",
         [](Desk& t) {
             return t.call(u"CustomerLoyaltyPayment"_s,
                           {Variant(u"ann"_s), Variant(u"coffee"_s), Variant(std::int16_t{3}), Variant(u"Coffee"_s),
                            Variant(u"cup"_s), Variant(0.0), Variant(1.0), Variant(-3.0), Variant(0.0), Variant(u""_s),
                            Variant(u""_s), Variant(std::int16_t{0}), Variant(std::int32_t{0}), Variant(), Variant()});
         },
         Variant(true), u"SELECT printf('%.1f', cUsedPoints) FROM Customers WHERE cID = 'ann'"_s, u"37.0"_s},
        {"CloseBill, points below zero",
         [](Desk& t) {
             return t.call(u"CloseBill"_s, {Variant(t.bill), Variant(u"ann"_s), Variant(0.0), Variant(0.0),
                                            Variant(-10.0), Variant(-5.0)});
         },
         Variant(),
         u"SELECT bOpen || '|' || cAwardedPoints || '/' || cUsedPoints FROM Billing, Customers"
         " WHERE bID = %1 AND cID = 'ann'"_s,
         u"0|90.0/35.0"_s},
        {"ReOPenBill, points below zero",
         [](Desk& t) {
             Arguments close{Variant(t.bill), Variant(u"ann"_s), Variant(0.0), Variant(0.0)};
             EXPECT_TRUE(Desk::call(*t.f.hub, u"CloseBill"_s, close).ok());
             return t.call(u"ReOPenBill"_s, {Variant(t.bill), Variant(u"ann"_s), Variant(0.0), Variant(0.0),
                                             Variant(-10.0), Variant(-5.0)});
         },
         Variant(),
         u"SELECT bOpen || '|' || cAwardedPoints || '/' || cUsedPoints FROM Billing, Customers"
         " WHERE bID = %1 AND cID = 'ann'"_s,
         u"-1|110.0/45.0"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk t;
        const DispatchResult r = c.act(t);
        ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
        EXPECT_EQ(r.value(), c.result);
        EXPECT_EQ(t.text(c.query), c.expected);
    }
}

// Orders given by a page or the print-job reporter keep what they were given.
TEST(DeskCorrections, OrdersOfTheDeskAndThePrinterKeepTheirQuantityBelowZero)
{
    Desk t;
    BillingFixture& f = t.f;
    const std::int32_t bill = t.bill;
    Arguments order{Variant(bill), Variant(u"pc1"_s), Variant(u"ann"_s), Variant(std::int16_t{3}), Variant(u"scan"_s),
                    Variant(u"Scanning"_s), Variant(u""_s), Variant(0.0), Variant(-2.0),
                    Variant(Currency::fromWhole(-2)), Variant(u""_s), Variant(u"k"_s)};
    ASSERT_TRUE(Desk::call(*f.hub, u"AddOrder"_s, order).ok());
    Arguments job{Variant(u"LaserJet"_s), Variant(u"\\\\pc-PC1"_s), Variant(std::int32_t{-3}), Variant(u"7"_s)};
    ASSERT_TRUE(Desk::call(*f.hub, u"CustomerPrinting"_s, job).ok());
    OVOrders& orders = f.hub->orders().list();
    ASSERT_EQ(orders.Count(), 2);
    const auto desk = orders.Item(Variant(std::int32_t{1}));
    EXPECT_EQ(desk->sQuantity, -2.0);
    EXPECT_EQ(desk->sRate, Currency::fromWhole(-2));
    const auto printed = orders.Item(Variant(std::int32_t{2}));
    EXPECT_EQ(printed->sQuantity, -3.0);
    EXPECT_EQ(printed->sBillID, f.billOf("pc1")->BillId());
}

// The suite record of a printing charge takes the rate as given, -1 when left out.
TEST(DeskCorrections, APrintingChargeForTheSuiteTakesARateBelowZero)
{
    Desk t;
    BillingFixture& f = t.f;
    const auto running = f.billOf("pc1");
    Arguments charge{Variant(running->BillId()), Variant(u"pc1"_s), Variant(u"ann"_s), Variant(u"print"_s),
                     Variant(3.0)};
    ASSERT_TRUE(Desk::call(*running, u"AddQLTPrintingBill"_s, charge).ok());
    EXPECT_EQ(textOf(f.scalar(u"SELECT qltServiceQuantity || '/' || qltServiceRate || '/' || qltAmount FROM QLTBilling"_s)),
              u"3.0/-10000/-30000"_s);
}

// A line below zero is still checked: an account that owes more than the line
// gives back cannot take it.
TEST(DeskCorrections, ALineBelowZeroStillPassesTheCreditCheck)
{
    Desk t;
    BillingFixture& f = t.f;
    const std::int32_t bill = t.bill;
    ASSERT_TRUE(f.db->cnn->executeScript(u"UPDATE Customers SET cTotalAmount = 1100000 WHERE cID = 'ann'"_s));
    // ann owes 100.00: a line of -2.00 leaves her owing 98.00, more than nothing.
    Variant code, status;
    Currency rate = Currency::fromWhole(2);
    EXPECT_EQ(f.hub->lines()->AddService(bill, u"pc1"_s, u"ann"_s, u"scan"_s, -1, rate, &code, &status),
              Variant(BillLines::Refused));
    EXPECT_EQ(code, Variant(LineRefusal::NotEnoughCredit));
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM BillingDetails WHERE bdBill = %1"_s.arg(bill)), 0);
    // A line of -100.00 settles what she owes: taken.
    EXPECT_EQ(f.hub->lines()->AddService(bill, u"pc1"_s, u"ann"_s, u"scan"_s, -50, rate, &code, &status),
              Variant(BillLines::Passed));
    EXPECT_EQ(f.money(u"SELECT bAmount FROM Billing WHERE bID = %1"_s.arg(bill)), Currency::fromWhole(-100));
}

} // namespace
} // namespace ov
