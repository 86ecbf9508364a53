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
#include "server/sessions/OVWorkstation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// A logon's payment and credit and a BillCredit, given by name as the pages and
// the console give them, are computed like any other amount: a payment below
// zero is a refund, a credit below zero other than -1 (unlimited) and -2 (the
// account's own) a limit under the payments, and only the account's money
// refuses a logon. A workstation's own logon carries neither (whatever its
// fields hold), and its orders below zero stay dropped.
TEST(DeskCorrections, LogonAndBillCreditAmountsFromTheDeskAndFromTheWire)
{
    enum Channel { DeskPayment, DeskCredit, DeskBillCredit, WireLogon, WireOrder };
    struct Case {
        Channel channel;
        double amount;
        // After it: the logon's refusal (0 none), the row's payment and credit,
        // the customer's remaining money, the orders waiting.
        int refusal;
        Currency payment, credit, remaining;
        int orders;
    };
    const auto m = [](double value) { return Currency::fromDouble(value).value_or(Currency::fromWhole(-999)); };
    // bob's account credit is 5.00; the first minute costs the start-up fee 1.00.
    // The credit channels log on with a payment of 3.00.
    const Case cases[] = {
        {DeskPayment, -2, 0, m(-2), m(-2), m(2), 0},
        {DeskPayment, -1, 0, m(-1), m(-2), m(3), 0},
        {DeskPayment, -0.5, 0, m(-0.5), m(-2), m(3.5), 0},
        {DeskPayment, 0, 0, m(0), m(-2), m(4), 0},
        {DeskPayment, 2, 0, m(2), m(-2), m(6), 0},
        {DeskPayment, -5, 1016, m(0), m(0), m(0), 0}, // 5.00 of credit less the refund cannot pay the first minute
        {DeskCredit, -2, 0, m(3), m(-2), m(7), 0},
        {DeskCredit, -1, 0, m(3), m(-1), m(-1), 0},
        {DeskCredit, -0.5, 0, m(3), m(-0.5), m(1.5), 0},
        {DeskCredit, 0, 0, m(3), m(0), m(2), 0},
        {DeskCredit, 2, 0, m(3), m(2), m(4), 0},
        {DeskCredit, -2.5, 1016, m(0), m(0), m(0), 0}, // 3.00 paid less 2.50 cannot pay the first minute
        {DeskBillCredit, -2, 0, m(3), m(-2), m(7), 0},
        {DeskBillCredit, -1, 0, m(3), m(-1), m(-1), 0},
        {DeskBillCredit, -0.5, 0, m(3), m(-0.5), m(1.5), 0},
        {DeskBillCredit, 0, 0, m(3), m(0), m(2), 0},
        {DeskBillCredit, 2, 0, m(3), m(2), m(4), 0},
        {WireLogon, -2, 0, m(0), m(-2), m(4), 0},
        {WireLogon, -1, 0, m(0), m(-2), m(4), 0},
        {WireLogon, -0.5, 0, m(0), m(-2), m(4), 0},
        {WireLogon, 0, 0, m(0), m(-2), m(4), 0},
        {WireLogon, 2, 0, m(0), m(-2), m(4), 0},
        {WireOrder, -2, 0, m(3), m(-2), m(7), 0},
        {WireOrder, -1, 0, m(3), m(-2), m(7), 0},
        {WireOrder, -0.5, 0, m(3), m(-2), m(7), 0},
        {WireOrder, 0, 0, m(3), m(-2), m(7), 1},
        {WireOrder, 2, 0, m(3), m(-2), m(7), 1},
    };
    const char* names[] = {"desk logon payment", "desk logon credit", "BillCredit", "wire logon", "wire order"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(names[c.channel]) + " " + std::to_string(c.amount));
        BillingFixture f;
        ASSERT_TRUE(f.db->cnn->executeScript(
            u"INSERT INTO Services (sID, sType, sDescription, sDefaultPrice, sTax, sUnit, sPoints) VALUES"
            " ('scan', 3, 'Scanning', 20000, 0, NULL, 0)"_s));
        f.addCustomer("bob", 5);
        f.openShift();
        const auto client = f.station("pc1");
        OVWorkstation& ws = *f.hub->Item(u"pc1"_s);
        const QString amount = QString::number(c.amount);
        Arguments logon{Variant(u"bob"_s), Variant(u"pw"_s), Variant(), Variant(), Variant(OVBill::NewBillId),
                        Variant(c.channel == DeskCredit ? c.amount : OVBill::OwnCredit),
                        Variant(c.channel == DeskPayment ? c.amount : 3.0)};
        if (c.channel == WireLogon)
            f.say(client, u"1|bob|pw|%1|%1|%1|"_s.arg(amount));
        else
            ASSERT_TRUE(Desk::call(ws, u"LogonCustomer"_s, logon).ok());
        if (c.refusal != 0) {
            EXPECT_NE(ws.wsState(), ovBilling);
            EXPECT_EQ(toLong(logon[2]).value_or(0), c.refusal);
            continue;
        }
        EXPECT_EQ(ws.wsState(), ovBilling) << textOf(logon[3]).toStdString();
        if (ws.wsState() != ovBilling)
            continue;
        const auto bill = f.billOf(u"pc1"_s);
        if (c.channel == DeskBillCredit) {
            Arguments credit{Variant(bill->BillId()), Variant(c.amount)};
            ASSERT_TRUE(Desk::call(*f.hub, u"BillCredit"_s, credit).ok());
        }
        if (c.channel == WireOrder)
            f.say(client, u"30|3|scan|Scanning|u|0|%1|1|"_s.arg(amount));
        const QString row = u" FROM Billing WHERE bID = %1"_s.arg(bill->BillId());
        EXPECT_EQ(f.money(u"SELECT bPayment"_s + row), c.payment);
        EXPECT_EQ(f.money(u"SELECT bCredit"_s + row), c.credit);
        EXPECT_EQ(bill->account().RemainingAmount(), c.remaining);
        EXPECT_EQ(f.hub->orders().list().Count(), c.orders);
    }
}

} // namespace
} // namespace ov
