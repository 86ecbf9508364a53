// A bill's money write the store takes at once goes straight in, without its
// kept form; a bill the last run left running is stored as a kept write, so
// another program's write lock at the start only delays it.
#include "server/hub/AccountTotals.h"
#include "server/hub/BillSettlement.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillWrite.h"
#include "server/services/KeptJournal.h"
#include "tests/support/BillingFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace ov {
namespace {

using test::BillingFixture;

using BillState = std::variant<RunningBillState, FinishedBillState, LeftBillState>;

// The bill of the fixture as the store holds it before the write: running,
// stored, gone, or its id another session's row (the same customer, another
// start: a backup copied over the file, a row another program wrote).
enum class Before { Running, Stored, Missing, Anothers };

struct Case {
    const char* name;
    Before before;
    // The state written, for the bill and its computer-use line.
    std::function<BillState(std::int32_t billId, std::int32_t lineId)> state;
};

RunningBillState minute(std::int32_t billId, std::int32_t lineId, bool loyalty)
{
    RunningBillState s;
    s.billId = billId;
    s.lineId = lineId;
    s.row.customer = QStringLiteral("ann");
    s.row.customerGroup = QStringLiteral("Std");
    s.row.wsName = QStringLiteral("pc1");
    s.row.amount = Currency::fromRaw(25000);
    s.row.unroundedAmount = Currency::fromRaw(24321);
    s.row.payment = 5;
    s.row.credit = 0.5;
    s.row.loyalty = loyalty;
    s.row.timeLeft = 97;
    s.row.points = 1.25;
    s.line.bill = billId;
    s.line.minutes = 9;
    s.line.priceList = QStringLiteral("Hourly");
    s.line.wsName = QStringLiteral("pc1");
    s.line.amount = Currency::fromRaw(15000);
    s.line.unroundedAmount = Currency::fromRaw(14321);
    s.line.loyalty = loyalty;
    s.line.points = 1.25;
    return s;
}

FinishedBillState finish(std::int32_t billId, std::int32_t lineId, bool open, bool loyalty)
{
    FinishedBillState s;
    s.customer = QStringLiteral("ann");
    s.finish.billId = billId;
    s.finish.lineId = lineId;
    s.finish.amount = Currency::fromRaw(30000);
    s.finish.unroundedAmount = Currency::fromRaw(28765);
    s.finish.lineAmount = Currency::fromRaw(20000);
    s.finish.lineUnroundedAmount = Currency::fromRaw(18765);
    s.finish.wsName = QStringLiteral("pc1");
    s.finish.open = open;
    s.finish.site = QStringLiteral("site1");
    s.finish.points = 2.5;
    s.finish.linePoints = 2;
    s.finish.minutes = 11;
    s.finish.priceList = QStringLiteral("Hourly");
    s.finish.employee = QStringLiteral("ann");
    s.finish.loyalty = loyalty;
    if (!open)
        s.charge = AccountCharge{QStringLiteral("ann"), 3, 5, 2.5};
    return s;
}

LeftBillState left(std::int32_t billId)
{
    LeftBillState s{billId, QStringLiteral("ann"), QStringLiteral("site1"), QStringLiteral("pc1"), 2,
                    Currency::fromWhole(1), AutomationDate()};
    return s;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all{
        {"a minute", Before::Running, [](auto b, auto l) { return minute(b, l, false); }},
        {"a minute paid in points", Before::Running, [](auto b, auto l) { return minute(b, l, true); }},
        {"a minute of a stored bill", Before::Stored, [](auto b, auto l) { return minute(b, l, false); }},
        {"a minute of a missing bill", Before::Missing, [](auto b, auto l) { return minute(b, l, false); }},
        {"a finish left open", Before::Running, [](auto b, auto l) { return finish(b, l, true, false); }},
        {"a finish closed and charged", Before::Running, [](auto b, auto l) { return finish(b, l, false, false); }},
        {"a finish in points", Before::Running, [](auto b, auto l) { return finish(b, l, false, true); }},
        {"a finish of a stored bill", Before::Stored, [](auto b, auto l) { return finish(b, l, false, false); }},
        {"a finish of a missing bill", Before::Missing, [](auto b, auto l) { return finish(b, l, true, false); }},
        {"a bill left running", Before::Running, [](auto b, auto) { return left(b); }},
        {"a bill left running, stored", Before::Stored, [](auto b, auto) { return left(b); }},
        {"a bill left running, missing", Before::Missing, [](auto b, auto) { return left(b); }},
        {"a minute of another's row", Before::Anothers, [](auto b, auto l) { return minute(b, l, false); }},
        {"a finish of another's row", Before::Anothers, [](auto b, auto l) { return finish(b, l, false, false); }},
        {"a bill left running, another's row", Before::Anothers, [](auto b, auto) { return left(b); }},
    };
    return all;
}

// Every row of the tables a bill's write may change, as text.
QStringList storeRows(BillingFixture& f)
{
    QStringList rows;
    for (const char* table : {"Billing", "BillingDetails", "Customers", "CustomerAccountUpdates",
                              "RecordsSynchronizationID"}) {
        const RecordsetPtr rs = f.db->cnn->execute(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        for (; rs->isOpen() && !rs->eof(); rs->moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fields << rs->fieldName(i) + QLatin1Char('=') + textOf(rs->value(i));
            rows << QLatin1String(table) + QLatin1Char(':') + fields.join(QLatin1Char(','));
        }
    }
    return rows;
}

// A running session of ann on pc1, two minutes in, with the bill as the case wants it.
struct WrittenBill {
    BillingFixture f{3};
    BillState state;

    explicit WrittenBill(const Case& c)
    {
        f.openShift();
        f.addCustomer("ann", 100);
        f.station("pc1");
        EXPECT_TRUE(f.logOn("pc1", "ann", 5.0));
        f.minutes(2);
        const std::int32_t id = f.billOf("pc1")->BillId();
        const auto lineId = static_cast<std::int32_t>(
            f.count(QStringLiteral("SELECT bdID FROM BillingDetails WHERE bdBill = %1 AND bdServiceType = 1").arg(id)));
        const AutomationDate start = f.bills->storedBill(id).value_or(std::nullopt).value_or(StoredBill{}).bTime;
        if (c.before == Before::Stored)
            EXPECT_TRUE(f.db->cnn->executeScript(QStringLiteral("UPDATE Billing SET bIsBill = -1 WHERE bID = %1").arg(id)));
        if (c.before == Before::Anothers)
            EXPECT_TRUE(f.db->cnn->executeScript(
                QStringLiteral("UPDATE Billing SET bTime = datetime(bTime, '-1 hour') WHERE bID = %1").arg(id)));
        state = c.state(c.before == Before::Missing ? id + 100 : id, lineId);
        std::visit([&](auto& s) { startOf(s) = start; }, state);
    }

    static AutomationDate& startOf(RunningBillState& s) { return s.row.time; }
    static AutomationDate& startOf(FinishedBillState& s) { return s.start; }
    static AutomationDate& startOf(LeftBillState& s) { return s.start; }
};

QString outcome(const Expected<void>& written)
{
    return written ? QStringLiteral("written") : written.error().toString();
}

// The write made as it stands and the same write made from its kept form (the
// data a journal holds, read back) leave the same store and give the same answer.
TEST(KeptBillWrites, AWriteTakenAtOnceStoresWhatItsKeptFormStores)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        WrittenBill straight(c);
        KeptBillWrites& straightBills = straight.f.billing->keptBills;
        const Expected<void> straightWritten = std::visit(
            [&](const auto& s) {
                BillWrite write(straightBills, s);
                return write.writeNow();
            },
            straight.state);

        WrittenBill fromData(c);
        KeptBillWrites& dataBills = fromData.f.billing->keptBills;
        const KeptWrite kept = std::visit([&](const auto& s) { return dataBills.kept(s); }, fromData.state);
        const Expected<void> dataWritten = dataBills.write(kept);

        EXPECT_EQ(outcome(straightWritten), outcome(dataWritten));
        const bool rowIsTheBills = c.before == Before::Running || c.before == Before::Stored;
        EXPECT_EQ(!straightWritten && KeptBillWrites::isBillGone(straightWritten.error()), !rowIsTheBills)
            << outcome(straightWritten).toStdString();
        const QStringList rows = storeRows(straight.f);
        EXPECT_EQ(rows, storeRows(fromData.f));
        EXPECT_EQ(rows.size(), storeRows(fromData.f).size());
    }
}

// A minute taken at once is written in one statement that checks the row;
// whatever the row under the bill's id holds, the store ends as the long way
// (read the row, judge it, write) leaves it, and the same is kept.
TEST(KeptBillWrites, AMinuteTakenAtOnceStoresWhatTheLongWayStores)
{
    const struct {
        const char* what;
        const char* change;
    } cases[] = {
        {"unchanged", ""},
        {"closed at the desk", "UPDATE Billing SET bOpen = 0"},
        {"stored as a bill", "UPDATE Billing SET bIsBill = -1"},
        {"customer in other letter case", "UPDATE Billing SET bCustomer = 'ANN'"},
        {"another's row", "UPDATE Billing SET bCustomer = 'bob'"},
        {"another start", "UPDATE Billing SET bTime = '2020-01-01 00:00:00'"},
        {"start a second later", "UPDATE Billing SET bTime = datetime(bTime, '+1 second')"},
        {"row gone", "DELETE FROM BillingDetails; DELETE FROM Billing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList rows[2];
        std::size_t kept[2] = {};
        for (const bool readFirst : {false, true}) {
            BillingFixture f;
            f.openShift();
            f.addCustomer("ann", 100);
            f.station("pc1");
            ASSERT_TRUE(f.logOn("pc1", "ann", 0));
            f.minutes(1);
            if (*c.change)
                ASSERT_TRUE(f.db->cnn->executeScript(QString::fromLatin1(c.change)));
            f.billing->keptBills.setMinuteReadFirst(readFirst);
            ::testing::internal::CaptureStderr();
            f.minutes(2);
            (void)::testing::internal::GetCapturedStderr();
            rows[readFirst] = storeRows(f);
            kept[readFirst] = f.context.keptWrites.size();
        }
        EXPECT_EQ(rows[0], rows[1]);
        EXPECT_EQ(kept[0], kept[1]);
    }
}

// A write taken at once asks only the bill's flag whether it still runs (and
// whose row it is); the answer is the one the whole row gives, whatever the
// flag holds.
TEST(KeptBillWrites, ABillsFlagAloneTellsARunningBillAsItsWholeRowDoes)
{
    BillingFixture f;
    BillStore& store = *f.bills;
    for (const char* flag : {"0", "-1", "1", "NULL", "0.0", "'0'", "'-1'"}) {
        SCOPED_TRACE(flag);
        ASSERT_TRUE(f.db->cnn->executeScript(
            QStringLiteral("INSERT INTO Billing (bCustomer, bIsBill, bOpen) VALUES ('ann', %1, -1)").arg(flag)));
        const auto id = static_cast<std::int32_t>(f.count(QStringLiteral("SELECT MAX(bID) FROM Billing")));
        const Expected<std::optional<StoredBill>> whole = store.storedBill(id);
        const Expected<std::optional<BillMark>> flagAlone = store.runningBill(id);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(flagAlone);
        ASSERT_TRUE(whole->has_value());
        ASSERT_TRUE(flagAlone->has_value());
        EXPECT_EQ((*flagAlone)->running, (*whole)->isRunning());
        EXPECT_EQ((*flagAlone)->customer, (*whole)->bCustomer);
        EXPECT_EQ((*flagAlone)->start, (*whole)->bTime);
    }
    const Expected<std::optional<BillMark>> none = store.runningBill(9999);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
}

// The description a kept write carries names the bill in full, whichever
// path made it, for the desk to enter it by hand.
TEST(KeptBillWrites, AKeptWriteSaysTheBillInFull)
{
    BillingFixture f;
    KeptBillWrites& bills = f.billing->keptBills;
    EXPECT_EQ(bills.kept(minute(7, 3, false)).what,
              QStringLiteral("The bill 7 (customer ann, station pc1, 9 minutes, amount 2.5, running)"));
    EXPECT_EQ(bills.kept(finish(7, 3, true, false)).what,
              QStringLiteral("The bill 7 (customer ann, station pc1, 11 minutes, amount 3, left open)"));
    EXPECT_EQ(bills.kept(finish(7, 3, false, false)).what,
              QStringLiteral("The bill 7 (customer ann, station pc1, 11 minutes, amount 3, closed and charged to "
                             "the account)"));
    EXPECT_EQ(bills.kept(left(7)).what,
              QStringLiteral("The bill 7 (customer ann, station pc1, 2 minutes, amount 1, left running by the last "
                             "run, stored as an open bill)"));
    EXPECT_EQ(bills.kept(left(7)).key, QStringLiteral("7"));
    EXPECT_EQ(bills.kept(left(7)).source, QStringLiteral("pc1"));
}

// What the journal's room is counted in: a bill's state, with names as long
// as a cafe gives them, takes under 1 KiB of it.
TEST(KeptBillWrites, ABillsStateTakesUnderAKibibyteOfTheJournal)
{
    BillingFixture f;
    KeptBillWrites& bills = f.billing->keptBills;
    RunningBillState running = minute(123456, 654321, false);
    FinishedBillState finished = finish(123456, 654321, false, false);
    const QString customer = QStringLiteral("customer-with-a-long-name@example.com");
    running.row.customer = finished.customer = finished.charge->customer = customer;
    running.row.wsName = running.line.wsName = finished.finish.wsName = QStringLiteral("GAMING-ROOM-STATION-42");
    for (KeptWrite write : {bills.kept(running), bills.kept(finished)}) {
        write.keptAt = QDateTime::currentDateTimeUtc();
        write.reason = QStringLiteral("it waits behind the money kept before it: database is locked");
        EXPECT_LT(KeptJournal::record(write).size(), 1024) << write.what.toStdString();
    }
}

// A start whose store another program holds finds a bill the last run left
// running: it is kept in the journal at once, logons wait for it, and once the
// lock goes it is stored as an open bill, with the next bill synchronisation
// id on it and its lines, the customer's totals untouched, and the desk told.
TEST(KeptBillWrites, ABillLeftRunningIsStoredAsSoonAsAnotherProgramsLockGoes)
{
    BillingFixture f(3);
    const QString journal = f.keepWritesInJournal();
    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    f.minutes(2);
    const std::int32_t id = f.billOf("pc1")->BillId();
    const QString row = QStringLiteral(" FROM Billing WHERE bID = %1").arg(id);
    const Currency charged = f.money("SELECT bAmount" + row);
    const std::int32_t synchBefore = f.counters->gBSID();
    int told = 0;
    f.billing->keptBills.onStoredLater([&told] { ++told; });

    ConnectionPtr editor = f.holdWriteLock();
    f.hub->accounts()->MakeBillsAndAccountsTotals();
    EXPECT_EQ(f.count("SELECT bIsBill" + row), 0) << "the store took nothing yet";
    EXPECT_EQ(f.context.keptWrites.size(), 1u);
    const Expected<KeptJournal::Contents> kept = KeptJournal::read(journal);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->writes.size(), 1u) << "on disk at once";
    EXPECT_TRUE(kept->writes.front().what.contains(QStringLiteral("left running by the last run")));
    EXPECT_EQ(told, 0);

    ASSERT_TRUE(editor->executeScript(QStringLiteral("COMMIT")));
    EXPECT_TRUE(f.context.keptWrites.retry());
    EXPECT_EQ(f.count("SELECT bIsBill" + row), -1);
    EXPECT_EQ(f.count("SELECT bOpen" + row), -1) << "open at the desk";
    EXPECT_EQ(f.money("SELECT bAmount" + row), charged);
    EXPECT_GT(f.counters->gBSID(), synchBefore);
    EXPECT_EQ(f.count("SELECT bSynchID" + row), f.counters->gBSID());
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM BillingDetails WHERE bdBill = %1 AND bdSynchID = %2")
                          .arg(id)
                          .arg(f.counters->gBSID())),
              1);
    EXPECT_EQ(f.money("SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"), Currency());
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 0);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(KeptJournal(journal).holdsWrites()) << "emptied once written";

    // Written again (a journal left after its writes): nothing more happens.
    const std::int32_t synchStored = f.counters->gBSID();
    EXPECT_TRUE(f.context.keptWrites.resume(kept->writes, f.billing->keptBills));
    EXPECT_EQ(f.counters->gBSID(), synchStored);
    EXPECT_EQ(f.count("SELECT bSynchID" + row), f.counters->gBSID());
    EXPECT_EQ(told, 1);
}

// A finish the store took at once was in the open bills when the station's
// logoff told the consoles; one that waited for the store is told once written.
TEST(KeptBillWrites, AFinishThatWaitedForTheStoreIsToldToTheDeskOnceWritten)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "free");
        BillingFixture f; // the group leaves every bill open
        f.openShift();
        f.addCustomer("ann", 100);
        f.station("pc1");
        ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
        f.minutes(1);
        int told = 0;
        f.billing->keptBills.onStoredLater([&told] { ++told; });
        ConnectionPtr editor = held ? f.holdWriteLock() : nullptr;
        f.hub->Item("pc1")->logoffUser();
        EXPECT_EQ(told, 0);
        if (editor)
            ASSERT_TRUE(editor->executeScript(QStringLiteral("COMMIT")));
        EXPECT_TRUE(f.context.keptWrites.retry());
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM Billing WHERE bIsBill = -1 AND bOpen = -1"), 1);
        EXPECT_EQ(told, held ? 1 : 0);
    }
}

// A backup copied over the live file, then another program's payment row
// under the running bill's id (a finished row of another customer): the
// logoff's finish never takes that row for the bill's. It is kept in the
// journal with its charge, said, and the store held for good; the other row,
// and every account, stay as they were.
TEST(KeptBillWrites, AnotherProgramsRowUnderABillsIdIsNeverTakenForItsOwn)
{
    BillingFixture f(3); // the group closes a bill onto the account
    const QString journal = f.keepWritesInJournal();
    f.openShift();
    f.addCustomer("ann", 100);
    f.addCustomer("bob", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    f.minutes(3);
    const std::int32_t id = f.billOf("pc1")->BillId();
    const QString shown = f.billOf("pc1")->rTotalAmount().toString();
    const ConnectionPtr other = Connection::create(); // another program's
    ASSERT_TRUE(other->open(f.folder.file("ov2004.mdb")));
    ASSERT_TRUE(other->executeScript(
        QStringLiteral("DELETE FROM BillingDetails WHERE bdBill = %1; DELETE FROM Billing WHERE bID = %1; "
                       "INSERT INTO Billing (bID, bCustomer, bIsBill, bOpen, bPayment, bTime) VALUES (%1, 'bob', -1, "
                       "0, 1300, '2024-03-01 11:00:00')")
            .arg(id)))
        << other->lastError().toString().toStdString();
    other->close();
    const QStringList before = storeRows(f);

    ::testing::internal::CaptureStderr();
    f.hub->Item("pc1")->logoffUser();
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());

    EXPECT_EQ(storeRows(f), before) << "nothing went into another's row, nor any account";
    const Expected<KeptJournal::Contents> kept = KeptJournal::read(journal);
    ASSERT_TRUE(kept);
    ASSERT_FALSE(kept->writes.empty());
    const QString finish = kept->writes.back().what;
    EXPECT_TRUE(finish.contains(QStringLiteral("The bill %1 (customer ann").arg(id))) << finish.toStdString();
    EXPECT_TRUE(finish.contains(QStringLiteral("amount ") + shown + QStringLiteral(", closed and charged")))
        << finish.toStdString();
    EXPECT_TRUE(said.contains(finish)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The row of bill %1 in the database is not that bill's: it is bob's").arg(id)))
        << said.toStdString();
    EXPECT_FALSE(f.context.keptWrites.retry()) << "held for good: the file is not the one it wrote to";
    EXPECT_EQ(storeRows(f), before);
}

// A money write that fails for a reason of neither the lock nor the disk (a
// trigger another program left, raising an abort) is kept and said, never
// dropped, and written once the trigger is gone.
TEST(KeptBillWrites, AMoneyWriteATriggerRefusesIsKeptAndWrittenOnceItIsGone)
{
    BillingFixture f(3);
    const QString journal = f.keepWritesInJournal();
    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    f.minutes(1);
    ASSERT_TRUE(f.db->cnn->executeScript(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON Billing BEGIN SELECT RAISE(ABORT, 'refused by a trigger'); END")));
    ::testing::internal::CaptureStderr();
    f.minutes(2);
    const QString shown = f.billOf("pc1")->rTotalAmount().toString();
    f.hub->Item("pc1")->logoffUser();
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(said.contains(QStringLiteral("could not be written (refused by a trigger); it is kept")))
        << said.toStdString();
    const Expected<KeptJournal::Contents> kept = KeptJournal::read(journal);
    ASSERT_TRUE(kept);
    ASSERT_FALSE(kept->writes.empty());
    EXPECT_TRUE(kept->writes.back().what.contains(QStringLiteral("closed and charged")));
    EXPECT_EQ(f.count("SELECT bIsBill FROM Billing"), 0) << "nothing of the finish went in";

    EXPECT_FALSE(f.context.keptWrites.retry()) << "still refused: still kept";
    f.storeHold->release();
    ASSERT_TRUE(f.db->cnn->executeScript(QStringLiteral("DROP TRIGGER refuse")));
    EXPECT_TRUE(f.context.keptWrites.retry());
    EXPECT_EQ(f.count("SELECT bIsBill FROM Billing"), -1);
    EXPECT_EQ(f.money("SELECT bAmount FROM Billing").toString(), shown);
    EXPECT_EQ(f.money("SELECT cTotalAmount FROM Customers WHERE cID = 'ann'").toString(), shown);
}

// A shift open, ann's account and any rows more.
void withAnnsShift(BillingFixture& f, const QString& rows = {})
{
    f.openShift();
    f.addCustomer(QStringLiteral("ann"), 100);
    if (!rows.isEmpty())
        ASSERT_TRUE(f.db->cnn->executeScript(rows));
}

// The kept write leaves `kept` as the desk's call left `straight`; written
// again (a journal written once more after a kill) it finds itself there.
void writtenOnceAsAtOnce(BillingFixture& kept, const KeptWrite& write, BillingFixture& straight)
{
    KeptBillWrites& bills = kept.billing->keptBills;
    ASSERT_TRUE(bills.write(write));
    EXPECT_FALSE(bills.lastFoundInStore());
    EXPECT_EQ(storeRows(kept), storeRows(straight));
    ASSERT_TRUE(bills.write(write));
    EXPECT_TRUE(bills.lastFoundInStore());
    EXPECT_EQ(storeRows(kept), storeRows(straight));
}

// A desk payment taken while the store took no writes is kept with the id
// the server handed out for it; written from its kept form it leaves the
// store as the same payment taken at once leaves it, and written again (a
// journal written once more after a kill) it finds itself there and changes
// nothing. It belongs to a file that holds its account and leaves its id free
// or its own.
TEST(KeptBillWrites, AKeptPaymentIsStoredUnderItsIdOnceAsAPaymentTakenAtOnceIs)
{
    BillingFixture straight;
    withAnnsShift(straight);
    QString said;
    std::int32_t id = 0;
    ASSERT_EQ(straight.hub->settlement()->CustomerPayment(QStringLiteral("ann"), 5.25, said, &id), 0)
        << said.toStdString();

    BillingFixture kept;
    withAnnsShift(kept);
    PaymentState state;
    state.row.id = id;
    state.row.customer = QStringLiteral("ann");
    state.row.amount = 5.25;
    state.row.shift = kept.context.shift.id();
    state.row.time = AutomationDate::fromDateTime(kept.clock.now());
    state.row.site = kept.context.options.gLocalSiteID;
    state.row.employee = kept.context.shift.employee();
    KeptBillWrites& bills = kept.billing->keptBills;
    const KeptWrite write = bills.kept(state);
    EXPECT_TRUE(write.what.contains(QStringLiteral("The payment %1 (customer ann, amount 5.25").arg(id)))
        << write.what.toStdString();
    EXPECT_TRUE(bills.belongs(write));

    writtenOnceAsAtOnce(kept, write, straight);

    PaymentState stranger = state;
    stranger.row.customer = QStringLiteral("zed");
    const Expected<void> strangers = bills.belongs(bills.kept(stranger));
    ASSERT_FALSE(strangers);
    EXPECT_EQ(strangers.error().code, StoreErrors::NoCurrentRecord);
    PaymentState later = state;
    later.row.time = AutomationDate(state.row.time.serial() + 1.0 / 24);
    const Expected<void> clash = bills.belongs(bills.kept(later));
    ASSERT_FALSE(clash);
    EXPECT_TRUE(KeptBillWrites::isBillGone(clash.error())) << clash.error().toString().toStdString();
}

// A payment closing a bill open at the desk, kept while the store took no
// writes, leaves the store as the same payment taken at once leaves it (the
// bill closed with the payment, the account moved once); written again it
// finds the bill closed and changes nothing.
TEST(KeptBillWrites, AKeptClosingBillPaymentStoresWhatTheDeskCallStoresOnce)
{
    const QString openBill = QStringLiteral("INSERT INTO Billing (bID, bCustomer, bIsBill, bOpen, bAmount, bPayment, "
                                            "bLoyaltyPoints, bLPPayment) VALUES (7, 'ann', -1, -1, 30000, 0, 1.5, 0)");
    BillingFixture straight;
    withAnnsShift(straight, openBill);
    ASSERT_TRUE(straight.hub->settlement()->BillPayment(7, 3.25, -1));

    BillingFixture kept;
    withAnnsShift(kept, openBill);
    const StoredBill bill = kept.bills->storedBill(7).value_or(std::nullopt).value_or(StoredBill{});
    const BillPaymentState state{7,    bill.bCustomer,      bill.bTime,      3.25,
                                 true, bill.bAmount.toDouble(), bill.bLoyaltyPoints, bill.bLPPayment,
                                 kept.context.options.gLocalSiteID};
    KeptBillWrites& bills = kept.billing->keptBills;
    const KeptWrite write = bills.kept(state);
    EXPECT_TRUE(bills.belongs(write));
    writtenOnceAsAtOnce(kept, write, straight);
}

} // namespace
} // namespace ov
