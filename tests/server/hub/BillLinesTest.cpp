// Bill lines on a real database file: the credit check at its boundary, the
// totals that follow each change, and the lines that are not to be touched.
#include "tests/support/BillingFixture.h"

#include "server/hub/BillLines.h"
#include "server/hub/LineRefusal.h"
#include "server/datastore/Recordset.h"
#include "server/hub/OVWorkstations.h"

#include <gtest/gtest.h>

#include <optional>

namespace ov {
namespace {

using test::BillingFixture;
using namespace Qt::StringLiterals;

const Currency Step = Currency::fromRaw(1);

// A service of 0.50 a page earning one point a page.
void addServices(BillingFixture& f)
{
    ASSERT_TRUE(f.db->cnn->executeScript(
        u"INSERT INTO Services (sID, sType, sDescription, sDefaultPrice, sTax, sUnit, sPoints) VALUES"
        " ('print', 2, 'Printing', 5000, 20, 'page', 1), ('scan', 3, 'Scanning', 20000, 0, NULL, 0)"_s));
}

// A stored bill waiting at the desk; each value is SQL (NULL allowed).
std::int32_t storedBill(BillingFixture& f, const QString& customer, const char* amount, const char* payment,
                        const char* credit, bool open = true)
{
    EXPECT_TRUE(f.db->cnn->executeScript(
        u"INSERT INTO Billing (bCustomer, bIsBill, bOpen, bAmount, bPayment, bCredit) VALUES ('%1', -1, %2, %3, %4, %5)"_s
            .arg(customer, open ? u"-1"_s : u"0"_s, QLatin1String(amount), QLatin1String(payment),
                 QLatin1String(credit))));
    return static_cast<std::int32_t>(f.count(u"SELECT MAX(bID) FROM Billing"_s));
}

Variant add(BillingFixture& f, std::int32_t bill, const QString& ws, const QString& customer, Currency rate,
            double quantity, Variant* code = nullptr)
{
    Variant status;
    return f.hub->lines()->AddService(bill, ws, customer, u"scan"_s, quantity, rate, code, &status);
}

struct StoredCase {
    const char* name;
    // Customers columns (money in ten-thousandths, or NULL).
    const char* totalPayment;
    const char* totalAmount;
    const char* credit;
    // Billing columns.
    const char* billAmount;
    const char* billPayment;
    const char* billCredit;
    std::optional<Currency> available; // nullopt: unlimited
};

// available = cTotalPayment + bPayment + bCredit - cTotalAmount - bAmount, plus
// cCredit unless it is -2; markers and empty values are no money.
const StoredCase StoredCases[] = {
    {"payments cover", "100000", "40000", "0", "10000", "5000", "0", Currency::fromRaw(55000)},
    {"account credit adds", "0", "0", "30000", "0", "0", "0", Currency::fromWhole(3)},
    {"bill credit adds", "0", "0", "0", "0", "0", "20000", Currency::fromWhole(2)},
    {"own-credit marker on the account adds nothing", "50000", "0", "-20000", "0", "0", "0", Currency::fromWhole(5)},
    {"unlimited marker on the bill is no money", "50000", "0", "0", "0", "0", "-10000", Currency::fromWhole(5)},
    {"own-credit marker on the bill is no money", "50000", "0", "0", "0", "0", "-20000", Currency::fromWhole(5)},
    {"a bill credit below zero takes money off", "50000", "0", "0", "0", "0", "-5000", Currency::fromRaw(45000)},
    {"empty total leaves only the credit", "NULL", "0", "10000", "0", "0", "0", Currency::fromWhole(1)},
    {"unlimited account", "0", "90000", "-10000", "0", "0", "0", std::nullopt},
};

TEST(BillLines, AStoredBillTakesALineUpToTheMoneyAvailableAndNotOneTenThousandthMore)
{
    for (const StoredCase& c : StoredCases) {
        SCOPED_TRACE(c.name);
        BillingFixture f;
        addServices(f);
        ASSERT_TRUE(f.db->cnn->executeScript(
            u"INSERT INTO Customers (cID, cPassword, CGroup, cTotalPayment, cTotalAmount, cCredit)"
            " VALUES ('ann', 'pw', 'Std', %1, %2, %3)"_s.arg(QLatin1String(c.totalPayment),
                                                              QLatin1String(c.totalAmount), QLatin1String(c.credit))));
        const std::int32_t bill = storedBill(f, u"ann"_s, c.billAmount, c.billPayment, c.billCredit);
        const Currency limit = c.available.value_or(Currency::fromWhole(1000000));
        Variant code = Variant(std::int16_t{77});
        if (c.available) {
            EXPECT_EQ(add(f, bill, u"pc1"_s, u"ann"_s, limit + Step, 1, &code), Variant(BillLines::Refused));
            EXPECT_EQ(code, Variant(LineRefusal::NotEnoughCredit));
            EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM BillingDetails"_s), 0);
        }
        code = Variant(std::int16_t{77});
        EXPECT_EQ(add(f, bill, u"pc1"_s, u"ann"_s, limit, 1, &code), Variant(BillLines::Passed));
        EXPECT_EQ(code, Variant(std::int16_t{77})) << "left as the caller gave it";
        EXPECT_EQ(f.money(u"SELECT bAmount FROM Billing WHERE bID = %1"_s.arg(bill)), limit);
        EXPECT_EQ(f.money(u"SELECT bUnroundedAmount FROM Billing WHERE bID = %1"_s.arg(bill)), limit);
    }
}

// A running session pays from its customer's balance and the bill's credit.
TEST(BillLines, ARunningSessionTakesALineUpToItsBalanceAndCredit)
{
    struct Case {
        const char* name;
        double credit;
        bool unlimited;
        Currency creditAdded;
    };
    const Case cases[] = {{"own credit adds nothing", OVBill::OwnCredit, false, Currency()},
                          {"credit of the bill adds", 2, false, Currency::fromWhole(2)},
                          {"unlimited", OVBill::UnlimitedCredit, true, Currency()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillingFixture f;
        addServices(f);
        f.openShift();
        f.addCustomer("ann");
        f.station("pc1");
        ASSERT_TRUE(f.logOn("pc1", "ann", 5, nullptr, OVBill::NewBillId, c.credit));
        const auto bill = f.billOf("pc1");
        const Currency limit =
            c.unlimited ? Currency::fromWhole(100000) : bill->account().balance() + c.creditAdded;
        const Currency totalBefore = bill->TotalAmount();
        Variant code;
        if (!c.unlimited) {
            EXPECT_EQ(add(f, bill->BillId(), u"pc1"_s, u"nobody"_s, limit + Step, 1, &code),
                      Variant(BillLines::Refused));
            EXPECT_EQ(code, Variant(LineRefusal::NotEnoughCredit));
        }
        EXPECT_EQ(add(f, bill->BillId(), u"pc1"_s, u"nobody"_s, limit, 1), Variant(BillLines::Passed));
        EXPECT_EQ(bill->TotalAmount(), totalBefore + limit) << "the session re-totalled itself";
        EXPECT_EQ(f.count(u"SELECT bIsBill FROM Billing WHERE bID = %1"_s.arg(bill->BillId())), 0);
    }
}

// The amount the line had comes from the store: a caller's figure cannot buy
// more than the account holds.
TEST(BillLines, UpdateServiceCountsTheStoredAmountOfTheLineNotTheCallers)
{
    BillingFixture f;
    addServices(f);
    ASSERT_TRUE(f.db->cnn->executeScript(
        u"INSERT INTO Customers (cID, cPassword, CGroup, cTotalPayment, cTotalAmount) VALUES ('ann', 'pw', 'Std', 0, 0)"_s));
    const std::int32_t bill = storedBill(f, u"ann"_s, "0", "30000", "0");
    Currency rate = Currency::fromWhole(3);
    ASSERT_EQ(add(f, bill, u"pc1"_s, u"ann"_s, rate, 1), Variant(BillLines::Passed));
    const auto line = static_cast<std::int32_t>(f.count(u"SELECT bdID FROM BillingDetails"_s));
    const Currency claimed = Currency::fromWhole(100);
    Variant code, status;
    EXPECT_EQ(f.hub->lines()->UpdateService(bill, u"pc1"_s, u"ann"_s, line, 1, Currency::fromWhole(3) + Step, claimed,
                                            0, &code, &status),
              Variant(BillLines::Refused));
    EXPECT_EQ(code, Variant(LineRefusal::NotEnoughCredit));
    EXPECT_EQ(status, Variant(u"Not enough credit or payment!"_s));
    EXPECT_EQ(f.hub->lines()->UpdateService(bill, u"pc1"_s, u"ann"_s, line, 2, Currency::fromRaw(15000), claimed, 1.5),
              Variant(BillLines::Passed));
    EXPECT_EQ(f.money(u"SELECT bdAmount FROM BillingDetails"_s), Currency::fromWhole(3));
    EXPECT_EQ(f.scalar(u"SELECT bdLoyaltyPoints FROM BillingDetails"_s).asDouble(), 3.0);
    EXPECT_EQ(f.scalar(u"SELECT bLoyaltyPoints FROM Billing"_s).asDouble(), 3.0);
}

// What is refused writes nothing and says why.
TEST(BillLines, RefusedChangesWriteNothing)
{
    BillingFixture f;
    addServices(f);
    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5));
    const std::int32_t running = f.billOf("pc1")->BillId();
    const std::int32_t open = storedBill(f, u"ann"_s, "0", "0", "0");
    const std::int32_t closed = storedBill(f, u"ann"_s, "0", "0", "0", false);
    Currency rate = Currency::fromWhole(1);
    ASSERT_EQ(add(f, open, u"pc1"_s, u"ann"_s, rate, 1), Variant(BillLines::Passed));
    const QString lines = u"SELECT COUNT(*) || '/' || SUM(bdAmount) || '/' || SUM(bdServiceQuantity) FROM BillingDetails"_s;
    const QString before = textOf(f.scalar(lines));
    const auto openLine = static_cast<std::int32_t>(f.count(u"SELECT bdID FROM BillingDetails WHERE bdBill = %1"_s.arg(open)));
    const auto useLine = static_cast<std::int32_t>(
        f.count(u"SELECT bdID FROM BillingDetails WHERE bdServiceType = 1 AND bdBill = %1"_s.arg(running)));
    auto update = [&](std::int32_t bill, std::int32_t line, double quantity) {
        Variant code;
        f.hub->lines()->UpdateService(bill, u"pc1"_s, u"ann"_s, line, quantity, Currency(), Currency(), 0, &code);
        return code;
    };
    auto addTo = [&](std::int32_t bill, const QString& ws, const QString& service, double quantity) {
        Variant code, status;
        Currency defaultRate = Currency::fromWhole(-1);
        f.hub->lines()->AddService(bill, ws, u"ann"_s, service, quantity, defaultRate, &code, &status);
        return code;
    };
    const Variant notStored(LineRefusal::NotStored);
    EXPECT_EQ(addTo(closed, u"pc1"_s, u"scan"_s, 1), notStored) << "a closed bill";
    EXPECT_EQ(addTo(open, u"pc1"_s, u"nothing"_s, 1), notStored) << "an unknown service";
    EXPECT_EQ(addTo(9999, u"pc1"_s, u"scan"_s, 1), notStored) << "an unknown bill";
    EXPECT_EQ(addTo(running, u"pc2"_s, u"scan"_s, 1), notStored) << "a workstation not running the bill";
    EXPECT_EQ(update(running, useLine, 500), notStored) << "the computer use of a running session";
    EXPECT_EQ(update(running, openLine, 1), notStored) << "a line of another bill";
    EXPECT_FALSE(f.hub->lines()->DeleteService(running, useLine, u"pc1"_s));
    EXPECT_FALSE(f.hub->lines()->DeleteService(running, openLine, u"pc1"_s));
    ASSERT_TRUE(f.db->cnn->executeScript(u"UPDATE Billing SET bOpen = 0 WHERE bID = %1"_s.arg(open)));
    EXPECT_FALSE(f.hub->lines()->DeleteService(open, openLine, u"pc1"_s));
    EXPECT_EQ(update(open, openLine, 1), notStored) << "a bill closed meanwhile";
    EXPECT_EQ(textOf(f.scalar(lines)), before);
}

TEST(BillLines, DeletingTheLastLineOfAStoredBillLeavesItsTotalsAtZero)
{
    BillingFixture f;
    addServices(f);
    f.addCustomer("ann", 100);
    const std::int32_t bill = storedBill(f, u"ann"_s, "0", "0", "0");
    Currency rate = Currency::fromWhole(-1);
    Variant code;
    ASSERT_EQ(f.hub->lines()->AddService(bill, u"pc1"_s, u"ann"_s, u"print"_s, 3, rate, &code), Variant(BillLines::Passed));
    EXPECT_EQ(rate, Currency::fromRaw(5000)) << "the default price comes back";
    Arguments byName{Variant(bill), Variant(u"pc1"_s), Variant(u"ann"_s), Variant(u"print"_s), Variant(1.0),
                     Variant(Currency::fromWhole(-1))};
    ASSERT_EQ(f.hub->invoke(u"AddService"_s, CallKind::Method, byName).value(), Variant(BillLines::Passed));
    EXPECT_EQ(byName[5], Variant(Currency::fromRaw(5000))) << "also for a late-bound caller";
    EXPECT_TRUE(f.hub->lines()->DeleteService(bill, static_cast<std::int32_t>(f.count(u"SELECT MAX(bdID) FROM BillingDetails"_s)),
                                  u"pc1"_s));
    EXPECT_EQ(f.money(u"SELECT bAmount FROM Billing"_s), Currency::fromRaw(15000));
    EXPECT_EQ(textOf(f.scalar(u"SELECT bdServiceType || '/' || bdServiceRate || '/' || bdWsName FROM BillingDetails"_s)),
              u"2/0.5/pc1"_s);
    EXPECT_TRUE(f.hub->lines()->DeleteService(bill, static_cast<std::int32_t>(f.count(u"SELECT bdID FROM BillingDetails"_s)), u"pc1"_s));
    EXPECT_EQ(textOf(f.scalar(u"SELECT bAmount || '/' || bUnroundedAmount || '/' || bLoyaltyPoints FROM Billing"_s)),
              u"0/0/0.0"_s);
}

// A stored bill's totals are the sums of its lines: sums that cannot be read
// never stand for zero. The change is refused and the bill and its lines stay.
TEST(BillLines, SumsThatCannotBeReadLeaveTheBillAndItsLinesAsTheyWere)
{
    BillingFixture f;
    addServices(f);
    f.addCustomer("ann", 100);
    const std::int32_t bill = storedBill(f, u"ann"_s, "0", "0", "0");
    ASSERT_EQ(add(f, bill, u"pc1"_s, u"ann"_s, Currency::fromWhole(3), 1), Variant(BillLines::Passed));
    const auto line = static_cast<std::int32_t>(f.count(u"SELECT MAX(bdID) FROM BillingDetails"_s));
    ASSERT_EQ(f.money(u"SELECT bAmount FROM Billing"_s), Currency::fromWhole(3));
    // The sums name a column the table no longer has; the delete and the bill's own write still run.
    ASSERT_TRUE(f.db->cnn->executeScript(u"ALTER TABLE BillingDetails RENAME COLUMN bdLoyaltyPoints TO bdGone"_s));
    EXPECT_FALSE(f.hub->lines()->DeleteService(bill, line, u"pc1"_s));
    EXPECT_EQ(f.money(u"SELECT bAmount FROM Billing"_s), Currency::fromWhole(3));
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM BillingDetails"_s), 1);
    // With the sums readable again the same delete goes through.
    ASSERT_TRUE(f.db->cnn->executeScript(u"ALTER TABLE BillingDetails RENAME COLUMN bdGone TO bdLoyaltyPoints"_s));
    EXPECT_TRUE(f.hub->lines()->DeleteService(bill, line, u"pc1"_s));
    EXPECT_EQ(f.money(u"SELECT bAmount FROM Billing"_s), Currency());
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM BillingDetails"_s), 0);
}

// ann (account credit 100.00) logged on at pc1 with 10.00 paid, which pays
// for the lines: the session's own credit is the account's (no money here).
std::shared_ptr<OVBill> sessionOfAnn(BillingFixture& f)
{
    addServices(f);
    f.addCustomer("ann", 100);
    f.openShift();
    f.station("pc1");
    return f.logOn("pc1", "ann", 10) ? f.billOf("pc1") : nullptr;
}

// 6.00 and 60 points an hour, 3.00 and 30 points an hour from 13:00 on the
// fixture's Friday; no rounding and no start-up fee.
void happyHourAtOne(BillingFixture& f)
{
    f.context.options.gUseLoyaltyProgram = -1;
    f.happyHour(6, 13, 6.0, 3.0, 60.0, 30.0);
}

// A line added to a running session keeps the computer use of the price lists
// before the last switch in the bill's total, at the re-total and at every
// minute after it.
TEST(BillLines, ALineOnARunningSessionKeepsTheComputerUseOfEarlierPriceLists)
{
    struct Case {
        const char* name;
        bool happyHour;
        Currency computerUse;
        double computerUsePoints;
    };
    // 6 minutes at 6.00; then either the switch and 3 more minutes at 3.00,
    // the line, and 2 more; or 6 more minutes at 6.00.
    const Case cases[] = {{"after a switch of price list", true, Currency::fromRaw(9000), 9},
                          {"without a switch", false, Currency::fromRaw(12000), 12}};
    // Three pages at 0.50, a point each.
    const Currency line = Currency::fromRaw(15000);
    const double linePoints = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillingFixture f;
        happyHourAtOne(f);
        const auto bill = sessionOfAnn(f);
        ASSERT_TRUE(bill);
        bill->account().LoyaltyMember = -1;
        f.minutes(5);
        ASSERT_EQ(bill->Amount(), Currency::fromRaw(6000));
        if (c.happyHour)
            f.clock.setWallClock(QDateTime(QDate(2024, 3, 1), QTime(13, 0)));
        f.minutes(4);
        Currency rate = Currency::fromRaw(5000);
        ASSERT_EQ(f.hub->lines()->AddService(bill->BillId(), u"pc1"_s, u"ann"_s, u"print"_s, 3, rate),
                  Variant(BillLines::Passed));
        EXPECT_EQ(bill->TotalAmount(), bill->Amount() + line) << "at the re-total";
        f.minutes(2);
        EXPECT_EQ(bill->Amount(), c.computerUse);
        EXPECT_EQ(bill->TotalAmount(), c.computerUse + line);
        EXPECT_EQ(bill->rTotalAmount(), c.computerUse + line);
        EXPECT_DOUBLE_EQ(bill->TotalPoints(), c.computerUsePoints + linePoints);
        EXPECT_DOUBLE_EQ(f.scalar(u"SELECT bLoyaltyPoints FROM Billing WHERE bID = %1"_s.arg(bill->BillId())).asDouble(),
                         c.computerUsePoints + linePoints);
        EXPECT_EQ(f.summed(u"SELECT SUM(bdUnroundedAmount) FROM BillingDetails WHERE bdBill = %1"_s.arg(bill->BillId())),
                  c.computerUse + line);
        EXPECT_EQ(f.money(u"SELECT bUnroundedAmount FROM Billing WHERE bID = %1"_s.arg(bill->BillId())),
                  c.computerUse + line);
        EXPECT_EQ(bill->account().RemainingAmount(), Currency::fromWhole(110) - c.computerUse - line);
    }
}

// A running session is re-totalled only from sums that were read: when they
// cannot be, the line change is undone and the session's bill and customer
// stay as they were, the failure in the event log.
TEST(BillLines, ARunningSessionWhoseLineSumsCannotBeReadKeepsItsTotals)
{
    BillingFixture f;
    const auto bill = sessionOfAnn(f);
    ASSERT_TRUE(bill);
    f.minutes(3);
    ASSERT_EQ(add(f, bill->BillId(), u"pc1"_s, u"ann"_s, Currency::fromWhole(2), 1), Variant(BillLines::Passed));
    const auto line = static_cast<std::int32_t>(f.count(u"SELECT MAX(bdID) FROM BillingDetails"_s));
    const Currency total = bill->TotalAmount(), rounded = bill->rTotalAmount();
    const Currency session = bill->account().SessionAmount;
    ASSERT_EQ(total, bill->Amount() + Currency::fromWhole(2));
    const QString stored = u"SELECT bAmount FROM Billing WHERE bID = %1"_s.arg(bill->BillId());
    const Currency storedBefore = f.money(stored);
    const auto unchanged = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(bill->TotalAmount(), total);
        EXPECT_EQ(bill->rTotalAmount(), rounded);
        EXPECT_EQ(bill->account().SessionAmount, session);
        EXPECT_EQ(f.money(stored), storedBefore);
        EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM BillingDetails WHERE bdID = %1"_s.arg(line)), 1);
    };
    // The sums name a column the table no longer has; the delete itself still runs.
    ASSERT_TRUE(f.db->cnn->executeScript(u"ALTER TABLE BillingDetails RENAME COLUMN bdLoyaltyPoints TO bdGone"_s));
    bill->UpdateBillService();
    unchanged("UpdateBillService");
    EXPECT_FALSE(f.hub->lines()->DeleteService(bill->BillId(), line, u"pc1"_s));
    ASSERT_TRUE(f.db->cnn->executeScript(u"ALTER TABLE BillingDetails RENAME COLUMN bdGone TO bdLoyaltyPoints"_s));
    unchanged("DeleteService");
    EXPECT_EQ(f.store.logTexts().filter(u"was not re-totalled"_s).size(), 1) << f.store.logTexts().join(u'\n').toStdString();
    EXPECT_EQ(f.store.logTexts().filter(u"DeleteService on bill"_s).size(), 1);
    // Readable again, the same delete goes through and the session follows it.
    EXPECT_TRUE(f.hub->lines()->DeleteService(bill->BillId(), line, u"pc1"_s));
    EXPECT_EQ(bill->TotalAmount(), bill->Amount());
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM BillingDetails WHERE bdID = %1"_s.arg(line)), 0);
}

TEST(BillLines, GetBillDetailsGivesEightTextColumnsAndOneEmptyRowMore)
{
    BillingFixture f;
    addServices(f);
    f.addCustomer("ann", 100);
    const std::int32_t bill = storedBill(f, u"ann"_s, "0", "0", "0");
    Currency rate = Currency::fromWhole(2);
    ASSERT_EQ(add(f, bill, u"pc1"_s, u"ann"_s, rate, 1.5), Variant(BillLines::Passed));
    Variant count;
    const Variant details = f.hub->lines()->GetBillDetails(bill, count);
    EXPECT_EQ(count, Variant(std::int32_t{1}));
    const VariantArray& cells = details.asArray();
    EXPECT_EQ(cells.upperBound(1), 7);
    EXPECT_EQ(cells.upperBound(2), 1);
    QStringList row, last;
    for (int column = 0; column <= 7; ++column) {
        row << textOf(*cells.at({column, 0}));
        last << textOf(*cells.at({column, 1}));
    }
    EXPECT_EQ(row.join(u'|'), u"Scanning|1.5||0|2|3|3|"_s) << "an empty unit is an empty text";
    EXPECT_EQ(last.join(u""_s), QString());
}

// Lines written by another hand, as the central server's exchange or an
// older server leaves them: two on `bill`, one on `otherBill`.
void writeLines(BillingFixture& f, std::int32_t bill, std::int32_t otherBill)
{
    ASSERT_TRUE(f.db->cnn->executeScript(
        u"INSERT INTO BillingDetails (bdBill, bdServiceType, bdServiceID, bdAmount, bdUnroundedAmount, bdLoyaltyPoints)"
        " VALUES (%1, 2, 'print', 12000, 11500, 1.5), (%1, 3, 'scan', 5000, 5000, 2), (%2, 2, 'print', 70000, 70000, 9)"_s
            .arg(bill)
            .arg(otherBill)));
}

// A stored bill takes the sums of its own lines; a missing or closed bill is
// refused and keeps what it held; a running session re-totals itself.
TEST(BillLines, UpdateBillTotalsSumsABillsOwnLinesIntoIt)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    const std::int32_t bill = storedBill(f, u"ann"_s, "0", "0", "0");
    const std::int32_t closed = storedBill(f, u"ann"_s, "30000", "30000", "0", false);
    writeLines(f, bill, closed);
    const auto totals = [&](std::int32_t id) {
        return textOf(f.scalar(u"SELECT bAmount || '/' || bUnroundedAmount || '/' || bLoyaltyPoints FROM Billing"
                               " WHERE bID = %1"_s.arg(id)));
    };

    EXPECT_TRUE(f.hub->lines()->UpdateBillTotals(bill, u"pc1"_s));
    EXPECT_EQ(totals(bill), u"17000/16500/3.5"_s);

    const QString closedBefore = textOf(f.scalar(u"SELECT bAmount FROM Billing WHERE bID = %1"_s.arg(closed)));
    EXPECT_FALSE(f.hub->lines()->UpdateBillTotals(closed, u"pc1"_s));
    EXPECT_FALSE(f.hub->lines()->UpdateBillTotals(9999, u"pc1"_s));
    EXPECT_EQ(textOf(f.scalar(u"SELECT bAmount FROM Billing WHERE bID = %1"_s.arg(closed))), closedBefore);
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Billing"_s), 2) << "no row for the missing bill";
    EXPECT_EQ(f.store.logTexts().filter(u"UpdateBillTotals on bill"_s).size(), 2) << f.store.logTexts().join(u'\n').toStdString();

    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 0));
    const auto session = f.billOf("pc1");
    const Currency before = session->rTotalAmount();
    writeLines(f, session->BillId(), 0);
    EXPECT_FALSE(f.hub->lines()->UpdateBillTotals(session->BillId(), u"pc2"_s));
    EXPECT_EQ(session->rTotalAmount(), before) << "not the session of another workstation";
    EXPECT_TRUE(f.hub->lines()->UpdateBillTotals(session->BillId(), u"pc1"_s));
    EXPECT_EQ(session->rTotalAmount(), before + Currency::fromRaw(17000));
    EXPECT_EQ(f.money(u"SELECT bAmount FROM Billing WHERE bID = %1"_s.arg(session->BillId())), session->rTotalAmount());
}

// Called by name as the pages call it: every line of the one bill, in a
// recordset the caller can change; a bill without lines gives an empty one.
TEST(BillLines, BillDetailsHandsOutTheBillsLinesForChange)
{
    BillingFixture f;
    const std::int32_t bill = storedBill(f, u"ann"_s, "0", "0", "0");
    writeLines(f, bill, bill + 1);
    const auto details = [&](std::int32_t id) {
        Arguments args{Variant(id)};
        const DispatchResult got = f.hub->invoke(u"BillDetails"_s, CallKind::Method, args);
        EXPECT_TRUE(got.ok()) << got.error().description.toStdString();
        return std::dynamic_pointer_cast<Recordset>(got.ok() ? got.value().asObject() : DispatchPtr());
    };

    const auto lines = details(bill);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->recordCount(), 2);
    QStringList services;
    for (lines->moveFirst(); !lines->eof(); lines->moveNext())
        services << textOf(lines->value(u"bdServiceID"_s));
    services.sort();
    EXPECT_EQ(services, (QStringList{u"print"_s, u"scan"_s}));
    lines->moveFirst();
    ASSERT_TRUE(lines->setValue(u"bdServiceQuantity"_s, Variant(4.0)));
    ASSERT_TRUE(lines->update());
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM BillingDetails WHERE bdServiceQuantity = 4"_s), 1);

    const auto none = details(9999);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->eof());
    EXPECT_EQ(none->recordCount(), 0);
}

} // namespace
} // namespace ov
