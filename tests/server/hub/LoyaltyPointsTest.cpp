// Loyalty points on a real database file.
#include "tests/support/BillingFixture.h"
#include "tests/support/RefuseWrites.h"

#include "server/hub/LoyaltyPoints.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/CustomerCredentials.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::BillingFixture;
using namespace Qt::StringLiterals;

// ann has earned 100 points and used 40; a coffee costs 1 point or 0.25.
struct Points : ::testing::Test {
    BillingFixture f;

    void SetUp() override
    {
        f.addCustomer("ann", 0, u", cAwardedPoints, cUsedPoints, cLoyaltyMember"_s, u", 100, 40, -1"_s);
        ASSERT_TRUE(f.db->cnn->executeScript(
            u"INSERT INTO CustomerGroups (cgID, cgIDPattern, cgPasswordPattern) VALUES ('LT', '##', '##')"_s));
        f.context.options.gLocalSiteID = u"S1"_s;
    }

    LoyaltyPoints::Payment coffee(double quantity)
    {
        return {u"ann"_s, u"coffee"_s, 3, u"Coffee"_s, u"cup"_s, 10, quantity, 1, 0.25, {}, {}, 0, 0};
    }
    std::pair<Variant, Variant> pay(const LoyaltyPoints::Payment& payment)
    {
        Variant code, status;
        const Variant paid = f.hub->loyalty()->CustomerLoyaltyPayment(payment, &code, &status);
        return {paid == Variant(true) ? Variant(0) : code, status};
    }
    QString everything()
    {
        return textOf(f.scalar(u"SELECT (SELECT COUNT(*) FROM Billing) || '/' || (SELECT COUNT(*) FROM BillingDetails)"
                               " || '/' || (SELECT COUNT(*) FROM CustomerAccountUpdates) || '/' || (SELECT COUNT(*)"
                               " FROM Customers) || '/' || cUsedPoints || '/' || cTotalAmount || '/' ||"
                               " COALESCE(cPointsActivationDate, '-') FROM Customers WHERE cID = 'ann'"_s));
    }
};

TEST_F(Points, APaymentTakesThePointsAvailableAndNoMore)
{
    EXPECT_EQ(pay(coffee(61)).first, Variant(LoyaltyPoints::NoShift)) << "no shift, checked first";
    f.openShift();
    const QString before = everything();
    EXPECT_EQ(pay(coffee(61)), std::make_pair(Variant(LoyaltyPoints::NotEnoughPoints),
                                              Variant(u"The customer account doesn't have enough points"_s)));
    auto ticket = coffee(1);
    ticket.type = LoyaltyPoints::TicketType;
    ticket.serviceId = u"nogroup"_s;
    ticket.ticketId = u"T1"_s;
    EXPECT_EQ(pay(ticket).first, Variant(LineRefusal::NotStored)) << "a ticket that cannot be saved";
    EXPECT_EQ(everything(), before);

    EXPECT_EQ(pay(coffee(60)).first, Variant(0));
    EXPECT_EQ(textOf(f.scalar(u"SELECT cUsedPoints || '/' || cTotalAmount || '/' || cTotalPayment FROM Customers"_s)),
              u"100.0/150000/150000"_s);
    const QString bill = u"SELECT bCustomer || '/' || bIsBill || '/' || bAmount || '/' || bUnroundedAmount || '/' ||"
                         " bLPAmount || '/' || bPayment || '/' || bLPPayment || '/' || bIsLoyaltyBill || '/' || bOpen"
                         " || '/' || bSynchID || '/' || bSite || '/' || bShift FROM Billing"_s;
    EXPECT_EQ(textOf(f.scalar(bill)), u"ann/-1/150000/150000/600000/150000/60.0/-1/0/%1/S1/%2"_s.arg(f.counters->gBSID())
                                          .arg(f.context.shift.id()));
    EXPECT_EQ(textOf(f.scalar(u"SELECT bdServiceType || '/' || bdServiceID || '/' || bdServiceDescription || '/' ||"
                              " bdAmount || '/' || bdLPAmount || '/' || bdServiceQuantity || '/' || bdSynchID || '/'"
                              " || bdSite FROM BillingDetails"_s)),
              u"3/coffee/Coffee/150000/600000/60.0/%1/S1"_s.arg(f.counters->gBSID()));
    EXPECT_EQ(textOf(f.scalar(u"SELECT cauAmountBilled || '/' || cauAmountPaid || '/' || cauLPAmountPaid || '/' ||"
                              " cauPointsAwarded FROM CustomerAccountUpdates"_s)),
              u"150000/150000/60.0/0.0"_s);
}

TEST_F(Points, ATicketBillHasNoAmountsAndTheFirstActivationDateStays)
{
    f.openShift();
    auto ticket = coffee(20);
    ticket.type = LoyaltyPoints::TicketType;
    ticket.serviceId = u"LT"_s;
    ticket.ticketId = u"T77"_s;
    ticket.ticketPassword = u"secret"_s;
    ASSERT_EQ(pay(ticket).first, Variant(0));
    EXPECT_EQ(textOf(f.scalar(u"SELECT bAmount || '/' || bUnroundedAmount || '/' || bLPAmount || '/' ||"
                              " bLPUnroundedAmount || '/' || bPayment || '/' || bLPPayment FROM Billing"_s)),
              u"0/0/0/0/50000/20.0"_s);
    EXPECT_EQ(textOf(f.scalar(u"SELECT bdServiceType || '/' || bdServiceID || '/' || bdServiceDescription || '/' ||"
                              " bdAmount || '/' || bdLPAmount FROM BillingDetails"_s)),
              u"4/Loyalty Ticket/T77/0/0"_s);
    EXPECT_EQ(textOf(f.scalar(u"SELECT cType || '/' || cLoyaltyCredit || '/' || CGroup || '/' || cPassword FROM"
                              " Customers WHERE cID = 'T77'"_s)),
              u"3/200000/LT/secret"_s);
    const QString activated = u"SELECT cPointsActivationDate FROM Customers WHERE cID = 'ann'"_s;
    const QString first = textOf(f.scalar(activated));
    EXPECT_FALSE(first.isEmpty());
    f.clock.advanceMs(3 * 24 * 3600 * 1000LL);
    ASSERT_EQ(pay(coffee(1)).first, Variant(0));
    EXPECT_EQ(textOf(f.scalar(activated)), first);
}

// A ticket whose id or password a workstation could not carry is refused
// with the reason, before anything is written.
TEST_F(Points, ATicketIdOrPasswordThatCannotBeStoredRefusesThePayment)
{
    f.openShift();
    const QString before = everything();
    const struct {
        QString id, password;
    } cases[] = {{u"a|b"_s, u"pw"_s}, {u" T1"_s, u"pw"_s}, {QString(), u"pw"_s}, {u"T1"_s, u"x\u0001y"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        auto ticket = coffee(1);
        ticket.type = LoyaltyPoints::TicketType;
        ticket.serviceId = u"LT"_s;
        ticket.ticketId = c.id;
        ticket.ticketPassword = c.password;
        const auto [code, text] = pay(ticket);
        EXPECT_EQ(code, Variant(std::int16_t{CustomerCredentials::Refused}));
        EXPECT_TRUE(textOf(text).contains(u"cannot"_s)) << textOf(text).toStdString();
        EXPECT_EQ(everything(), before);
    }
}

// The account pays the money value on both sides; so does the session.
TEST_F(Points, ARunningSessionOfTheCustomerCountsThePaymentOnBothSides)
{
    f.openShift();
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5));
    const OVCustomer& account = f.billOf("pc1")->account();
    const Currency balance = account.balance();
    const Currency paid = account.PreviousPayment;
    auto payment = coffee(8);
    payment.customer = u"ANN"_s;
    ASSERT_EQ(pay(payment).first, Variant(0));
    EXPECT_EQ(account.PreviousPayment, paid + Currency::fromWhole(2));
    EXPECT_EQ(account.balance(), balance);
    EXPECT_EQ(account.SessionUsedPoints, 8);
}

TEST_F(Points, PointsExpireTheDayAfterTheirLastDay)
{
    struct Case {
        const char* name;
        const char* activated; // SQL
        const char* activation;
        int days;
        int daysLater;
        std::int16_t expected;
    };
    const Case cases[] = {
        {"never ending", "-1", "'2020-01-01 00:00:00'", -1, 2000, LoyaltyPoints::NotExpired},
        {"day 30 of 30", "-1", "'2024-03-01 00:00:00'", 30, 30, LoyaltyPoints::NotExpired},
        {"day 31 of 30", "-1", "'2024-03-01 00:00:00'", 30, 31, LoyaltyPoints::Expired},
        {"not activated", "0", "NULL", 30, 100, LoyaltyPoints::NotExpired},
        {"activated without a date", "-1", "NULL", 30, 0, LoyaltyPoints::Expired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillingFixture g;
        g.addCustomer("bob", 0, u", cPointsActivated, cPointsActivationDate, cPointsExpDays"_s,
                      u", %1, %2, %3"_s.arg(QLatin1String(c.activated), QLatin1String(c.activation)).arg(c.days));
        g.clock.advanceMs(static_cast<qint64>(c.daysLater) * 24 * 3600 * 1000);
        EXPECT_EQ(g.hub->loyalty()->CustomerPointsExpired(u"bob"_s), c.expected);
    }
    EXPECT_EQ(f.hub->loyalty()->CustomerPointsExpired(u"nobody"_s), LoyaltyPoints::Expired) << "no row";
    Variant code, status;
    EXPECT_EQ(f.hub->loyalty()->CustomerLoyaltyMember(u"ann"_s, &code, &status), Variant(true));
    EXPECT_EQ(f.hub->loyalty()->CustomerLoyaltyMember(u"nobody"_s, &code, &status), Variant(false));
    EXPECT_EQ(code, Variant(LoyaltyPoints::NotMember));
}

// Called by name as the pages call it: the first call starts the points'
// validity today, a later one keeps that first day; an unknown id or a
// write the store refuses changes no row.
TEST_F(Points, ActivatingTheProgramStartsThePointsOnceAndOnlyForTheCustomer)
{
    f.addCustomer("bob", 0);
    const auto activate = [&](const QString& id) {
        Arguments args{Variant(id)};
        const DispatchResult done = f.hub->invoke(u"CustomerActivateLoytaltyProgram"_s, CallKind::Method, args);
        EXPECT_TRUE(done.ok()) << done.error().description.toStdString();
    };
    const auto state = [&](const char* id) {
        const QString row = u" FROM Customers WHERE cID = '%1'"_s.arg(QLatin1String(id));
        const auto date = toDate(f.scalar(u"SELECT cPointsActivationDate"_s + row));
        return std::make_pair(f.count(u"SELECT COALESCE(cPointsActivated, 0)"_s + row),
                              date ? date->date() : QDate());
    };
    const QDate firstDay = f.clock.now().date();

    activate(u"ann"_s);
    EXPECT_EQ(state("ann"), std::make_pair(-1LL, firstDay));
    EXPECT_EQ(state("bob"), std::make_pair(0LL, QDate()));

    f.clock.advanceMs(3 * 24 * 3600 * 1000LL);
    activate(u"ANN"_s);
    EXPECT_EQ(state("ann"), std::make_pair(-1LL, firstDay)) << "the first day stays";

    const long long customers = f.count(u"SELECT COUNT(*) FROM Customers"_s);
    activate(u"nobody"_s);
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Customers"_s), customers);

    ASSERT_TRUE(test::refuseWrites(*f.db, u"Customers"_s, u"UPDATE"_s));
    activate(u"bob"_s);
    EXPECT_EQ(state("bob"), std::make_pair(0LL, QDate()));
}

} // namespace
} // namespace ov
