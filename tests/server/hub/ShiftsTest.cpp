/*
 * Checks how the hub opens, continues and closes shifts, and how employee passwords are tested on
 * the way. The tests seed the fixture's store, call the hub, and compare what the call left
 * behind: shift rows and log lines, the shift in the context, the states of the workstations and
 * the calls a console received. The last two tests drive AutomaticShift, which tries again by the
 * fixture's clock and waits behind the money writes kept in the context.
 */
#include "common/security/PasswordHash.h"
#include "tests/support/FakeSession.h"
#include "server/hub/AutomaticShift.h"
#include "tests/support/HubFixture.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::HubFixture;

struct ShiftFixture : HubFixture {
    ShiftFixture()
    {
        // One row for each way a clear password can be held: ann has one, bob has none, and twin
        // stands in the table twice.
        store.employees = {{QStringLiteral("ann"), QStringLiteral("Pw")},
                           {QStringLiteral("bob"), std::nullopt},
                           {QStringLiteral("twin"), QStringLiteral("x")},
                           {QStringLiteral("twin"), QStringLiteral("x")}};
    }
};

TEST(Shifts, EmployeeCheckIsExactAndAFailedOneChangesNothing)
{
    struct Case {
        QString employee, password;
        bool passes;
    };
    // bob passes with an empty password because his row holds none. twin fails even with the right
    // password, since two rows of one name leave no single employee to check.
    const Case cases[] = {
        {"ann", "Pw", true},   {"ann", "pw", false}, {"ann", "", false}, {"bob", "", true},
        {"bob", "x", false},   {"twin", "x", false}, {"nobody", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.employee + u'/' + c.password);
        ShiftFixture f;
        EXPECT_EQ(f.hub->LogonEmp(c.employee, c.password), c.passes);
        EXPECT_FALSE(f.context.shift.isOpen());
        if (c.passes)
            continue;
        // Reached by the failing pairs alone: the same pair must be refused here too, before a
        // shift row or a log line is written.
        EXPECT_EQ(f.hub->doNewShift(1, c.employee, c.password), OVWorkstations::ShiftRefused);
        EXPECT_TRUE(f.store.shifts.empty());
        EXPECT_TRUE(f.store.log.empty());
        EXPECT_FALSE(f.context.shift.isOpen());
    }
}

TEST(Shifts, AClearStoredPasswordIsHashedAtItsFirstUse)
{
    ShiftFixture f;
    EXPECT_FALSE(f.hub->LogonEmp(QStringLiteral("ann"), QStringLiteral("wrong")));
    EXPECT_EQ(f.store.employees[0].Password, QStringLiteral("Pw")); // a failed check changes nothing

    EXPECT_TRUE(f.hub->LogonEmp(QStringLiteral("ann"), QStringLiteral("Pw")));
    const QString stored = f.store.employees[0].Password.value_or(QString());
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_TRUE(f.hub->LogonEmp(QStringLiteral("ann"), QStringLiteral("Pw")));
    EXPECT_FALSE(f.hub->LogonEmp(QStringLiteral("ann"), QStringLiteral("pw")));
    EXPECT_EQ(f.store.employees[0].Password, stored); // hashed once, not again at every logon
}

// The time of a refusal must not tell a clear, empty or missing row from a
// hashed one: each refusal of a password runs one hash of the usual strength.
TEST(Shifts, EveryRefusedPasswordCostsOneFullHashWhateverTheRowHolds)
{
    struct Case {
        const char* name;
        QString employee, password;
    };
    const Case cases[] = {
        {"Hashed", "hashed", "wrong"}, {"Clear", "ann", "pw"},      {"ClearEmptyGiven", "ann", ""},
        {"Empty", "bob", "x"},         {"NoRow", "nobody", "x"}, {"TwoRows", "twin", "x"},
    };
    // roundsRun is a running total, so each call is measured as the difference between a reading
    // before it and one after, and that must equal the rounds of one hash.
    constexpr std::uint64_t OneHash = PasswordHash::Iterations;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShiftFixture f;
        // Hashed before the first reading of the counter, so the work of preparing the row is not
        // counted.
        f.store.employees.push_back({QStringLiteral("hashed"), PasswordHash::hash(QStringLiteral("Pw"))});
        // The shift belongs to the employee of the case. Otherwise ContinueShift would stop at the
        // owner check, with ShiftNotEmployees, and not get to the password.
        f.store.shifts.push_back({1, 1, c.employee, f.clock.now(), std::nullopt, false});
        std::uint64_t before = PasswordHash::roundsRun();
        EXPECT_FALSE(f.hub->LogonEmp(c.employee, c.password));
        EXPECT_EQ(PasswordHash::roundsRun() - before, OneHash) << "LogonEmp";
        before = PasswordHash::roundsRun();
        EXPECT_EQ(f.hub->doNewShift(1, c.employee, c.password), OVWorkstations::ShiftRefused);
        EXPECT_EQ(PasswordHash::roundsRun() - before, OneHash) << "doNewShift";
        before = PasswordHash::roundsRun();
        EXPECT_EQ(f.hub->ContinueShift(1, c.employee, c.password), OVWorkstations::ShiftRefused);
        EXPECT_EQ(PasswordHash::roundsRun() - before, OneHash) << "ContinueShift";
        EXPECT_FALSE(f.context.shift.isOpen());
    }
}

TEST(Shifts, NewShiftWithoutOpenShiftClosesLeftoversAndLogsEveryWorkstationOff)
{
    ShiftFixture f;
    // A row left open in the store while the context has no open shift, as nothing in this test
    // has opened one before the call.
    f.store.shifts.push_back({7, 1, QStringLiteral("old"), QDateTime(QDate(2024, 2, 29), QTime(8, 0)), std::nullopt, true});
    // Decides the state the stations end in: 2 gives ovLocked below, while the fixture's default
    // gives ovIdle in the ContinueShift test.
    f.context.options.gLogoffState = 2;
    f.hello(QStringLiteral("PC1"));
    f.hello(QStringLiteral("PC2"));
    const auto console = f.console();

    EXPECT_EQ(f.hub->doNewShift(3, QStringLiteral("ann"), QStringLiteral("Pw")), OVWorkstations::ShiftDone);

    EXPECT_FALSE(f.store.shifts[0].sOpen);
    // A leftover gets its own start as its end, so it covers no time; the current time is not
    // used.
    EXPECT_EQ(f.store.shifts[0].sTo, f.store.shifts[0].sFrom);
    const ShiftRow& opened = f.store.shifts[1];
    EXPECT_EQ(opened.sNumber, 3);
    EXPECT_EQ(opened.sEmploy, QStringLiteral("ann"));
    EXPECT_TRUE(opened.sOpen);
    EXPECT_EQ(f.context.shift.id(), opened.sID);
    EXPECT_EQ(f.store.billsMovedTo, std::vector<std::int32_t>{opened.sID});
    EXPECT_EQ(f.store.openSessions(), 1);
    EXPECT_EQ(f.hub->Item(QStringLiteral("PC1"))->wsState(), ovLocked);
    EXPECT_EQ(f.hub->Item(QStringLiteral("PC2"))->wsState(), ovLocked);
    EXPECT_EQ(console->callsOf(QStringLiteral("UpdateShift")), (QStringList{"UpdateShift(True)", "UpdateShift(True)"}));
    EXPECT_EQ(console->callsOf(QStringLiteral("UpdateName")), QStringList{"UpdateName(ann)"});
    EXPECT_EQ(f.store.log.back().text, QStringLiteral("A new shift opened by ann"));
    EXPECT_EQ(f.store.log.back().source, QStringLiteral("N/A"));
    EXPECT_EQ(f.store.log.back().shift, opened.sID);
}

TEST(Shifts, NewShiftWhileOneIsOpenClosesThatOneAndLeavesSessionsRunning)
{
    ShiftFixture f;
    f.openShift(QStringLiteral("ann"));
    // A later row that is not the open shift must stay as it is.
    f.store.shifts.push_back({50, 9, QStringLiteral("other"), f.clock.now(), std::nullopt, true});
    f.hello(QStringLiteral("PC1"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    // Set by hand to stand for a running session, which a change of shift must not log off.
    ws->SetWsState(ovBilling);
    const std::int32_t first = f.context.shift.id();
    // An hour passes so that the end of the old shift differs from its start. A shift that was
    // really open ends at the current time, unlike a leftover row.
    f.clock.advanceSeconds(3600);

    EXPECT_EQ(f.hub->doNewShift(2, QStringLiteral("bob"), QString()), OVWorkstations::ShiftDone);

    const auto closed = f.store.ActiveShift(first).value();
    EXPECT_FALSE(closed->sOpen);
    EXPECT_EQ(closed->sTo, f.clock.now());
    EXPECT_TRUE(f.store.ActiveShift(50).value()->sOpen);
    EXPECT_EQ(ws->wsState(), ovBilling);
    EXPECT_NE(f.context.shift.id(), first);
    EXPECT_EQ(f.store.billsMovedTo.back(), f.context.shift.id());
    EXPECT_EQ(f.store.openSessions(), 1);
    EXPECT_EQ(f.context.shift.employee(), QStringLiteral("bob"));
}

TEST(Shifts, NewShiftThatCannotBeWrittenReportsFailureAndChangesNothing)
{
    ShiftFixture f;
    f.hello(QStringLiteral("PC1"));
    f.store.failAddShift = true;
    // The password is right, so the result is ShiftNotOpened and not ShiftRefused, and the station
    // stays as it was before the call.
    EXPECT_EQ(f.hub->doNewShift(1, QStringLiteral("ann"), QStringLiteral("Pw")), OVWorkstations::ShiftNotOpened);
    EXPECT_FALSE(f.context.shift.isOpen());
    EXPECT_EQ(f.hub->Item(QStringLiteral("PC1"))->wsState(), ovNoShift);
    EXPECT_TRUE(f.store.sessions.empty());
}

TEST(Shifts, FailedMoveOfBillsIsReportedAndTheShiftStillOpens)
{
    ShiftFixture f;
    // A failed move of the bills does not undo the shift: the result is still ShiftDone, and the
    // failure shows in the log alone.
    f.store.failToNewShift = true;
    EXPECT_EQ(f.hub->doNewShift(1, QStringLiteral("ann"), QStringLiteral("Pw")), OVWorkstations::ShiftDone);
    EXPECT_TRUE(f.context.shift.isOpen());
    EXPECT_TRUE(f.store.logTexts().contains(QStringLiteral("N/A:The open bills could not be moved to shift 1")));
}

TEST(Shifts, ContinueShiftChecksOwnerFirstThenPassword)
{
    struct Case {
        std::int32_t sID;
        QString employee, password;
        std::int16_t result;
    };
    // Shift 99 does not exist and shift 1 belongs to ann. The first two cases have a wrong
    // password as well and still give ShiftNotEmployees, which shows that the owner is compared
    // first; ANN with the right password fails because the name is matched with its case.
    const Case cases[] = {
        {99, "ann", "wrong", OVWorkstations::ShiftNotEmployees},
        {1, "bob", "wrong", OVWorkstations::ShiftNotEmployees},
        {1, "ANN", "Pw", OVWorkstations::ShiftNotEmployees},
        {1, "ann", "pw", OVWorkstations::ShiftRefused},
        {1, "ann", "Pw", OVWorkstations::ShiftDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sID);
        ShiftFixture f;
        f.store.shifts.push_back({1, 1, QStringLiteral("ann"), QDateTime(QDate(2024, 3, 1), QTime(6, 0)), std::nullopt, false});
        f.hello(QStringLiteral("PC1"));
        EXPECT_EQ(f.hub->ContinueShift(c.sID, c.employee, c.password), c.result);
        const bool done = c.result == OVWorkstations::ShiftDone;
        EXPECT_EQ(f.context.shift.isOpen(), done);
        EXPECT_EQ(f.hub->Item(QStringLiteral("PC1"))->wsState(), done ? ovIdle : ovNoShift);
        if (!done)
            continue;
        EXPECT_FALSE(f.store.shifts[0].sOpen); // continuing leaves sOpen as it was
        // Continuing writes the current time as the end, though the shift goes on.
        EXPECT_EQ(f.store.shifts[0].sTo, f.clock.now());
        EXPECT_EQ(f.context.shift.id(), 1);
        EXPECT_EQ(f.store.openSessions(), 1);
        EXPECT_EQ(f.store.billsMovedTo, std::vector<std::int32_t>{1});
    }
}

TEST(Shifts, ContinueShiftThatCannotBeTakenUpReportsFailure)
{
    ShiftFixture f;
    f.store.shifts.push_back({1, 1, QStringLiteral("ann"), f.clock.now(), std::nullopt, true});
    // The owner and the password pass, then writing the row fails. The context must be left with
    // no shift at all, id 0 included.
    f.store.failUpdateShift = true;
    EXPECT_EQ(f.hub->ContinueShift(1, QStringLiteral("ann"), QStringLiteral("Pw")), OVWorkstations::ShiftNotOpened);
    EXPECT_FALSE(f.context.shift.isOpen());
    EXPECT_EQ(f.context.shift.id(), 0);
}

TEST(Shifts, CloseShiftPutsEveryWorkstationIntoNoShiftAndClosesTheActiveRow)
{
    ShiftFixture f;
    f.openShift(QStringLiteral("ann"));
    const std::int32_t id = f.context.shift.id();
    // Newer and open, but not the shift in the context; closing must go by the context's id and
    // leave this row alone.
    f.store.shifts.push_back({id + 10, 1, QStringLiteral("later"), f.clock.now(), std::nullopt, true});
    const auto one = f.hello(QStringLiteral("PC1"));
    f.hello(QStringLiteral("PC2"));
    f.hub->Add(10000, QStringLiteral("Table"), -1);
    auto bill = std::make_shared<test::FakeBill>();
    f.hub->Item(QStringLiteral("PC2"))->currBill = bill;
    f.hub->Item(QStringLiteral("PC2"))->SetWsState(ovBilling);
    const auto console = f.console();
    f.clock.advanceSeconds(60);

    f.hub->closeShiftNow();

    for (const auto& ws : f.hub->snapshot())
        EXPECT_EQ(ws->wsState(), ovNoShift) << ws->wsName.toStdString();
    EXPECT_EQ(bill->finished, 1); // finished while the shift was still open
    // section counts from 0, so this is the tenth field of the last message, the state sent to the
    // client. 13 is also the state the status documents show while no shift has been opened.
    EXPECT_EQ(one.sent().last().section(u'|', 9, 9), QStringLiteral("13"));
    EXPECT_FALSE(f.store.ActiveShift(id).value()->sOpen);
    EXPECT_EQ(f.store.ActiveShift(id).value()->sTo, f.clock.now());
    EXPECT_TRUE(f.store.ActiveShift(id + 10).value()->sOpen);
    EXPECT_EQ(f.store.openSessions(), 0);
    EXPECT_EQ(f.store.log.back().text, QString::number(id) + QStringLiteral(" has closed shift!"));
    EXPECT_EQ(f.store.log.back().shift, id);
    EXPECT_EQ(console->callsOf(QStringLiteral("UpdateShift")), QStringList{"UpdateShift(False)"});
    EXPECT_EQ(f.context.shift.employee(), QStringLiteral("ann")); // kept after the close
}

TEST(Shifts, CloseShiftWithNoShiftOpenChangesNoRow)
{
    ShiftFixture f;
    f.store.shifts.push_back({4, 1, QStringLiteral("ann"), f.clock.now(), std::nullopt, true});
    // The context knows the id, but no shift has been opened. The row with that id must stay open
    // and without an end, while the consoles and the log are told all the same.
    f.context.shift.setId(4);
    const auto console = f.console();
    f.hub->closeShiftNow();
    EXPECT_TRUE(f.store.shifts[0].sOpen);
    EXPECT_FALSE(f.store.shifts[0].sTo);
    EXPECT_EQ(console->callsOf(QStringLiteral("UpdateShift")), QStringList{"UpdateShift(False)"});
    EXPECT_EQ(f.store.logTexts(), QStringList{"N/A:4 has closed shift!"});
}

TEST(Shifts, EmployeeListStartsWithAnEmptyElement)
{
    ShiftFixture f;
    Variant count;
    // Emp writes the number of rows into count and puts the names from index 1, so four rows give
    // bounds 0 to 4. Both twin rows are counted.
    const VariantArray list = f.hub->Emp(count);
    EXPECT_EQ(count, Variant(std::int32_t(4)));
    ASSERT_EQ(list.lowerBound(), 0);
    ASSERT_EQ(list.upperBound(), 4);
    EXPECT_EQ(*list.at({0}), Variant(QString()));
    EXPECT_EQ(*list.at({1}), Variant("ann"));

    f.store.employees.clear();
    const VariantArray none = f.hub->Emp(count);
    EXPECT_EQ(count, Variant(std::int32_t(0)));
    // Without employees the empty element is still there: count 0, size 1.
    EXPECT_EQ(none.size(), 1);
}

} // namespace
} // namespace ov

namespace ov {
namespace {

// A money write whose store refuses it until told otherwise.
struct RefusingTarget : KeptWriteTarget {
    bool refuse = true;
    Expected<void> write(const KeptWrite&) override
    {
        if (refuse)
            return Unexpected(Failure{5, QStringLiteral("Orvane.Connection"), QStringLiteral("database is locked")});
        return {};
    }
};

// The start's automatic shift that the store refused (another program's
// lock) opens once the store takes writes, after the money kept before it,
// without a restart; it is said once while it waits, however often it is tried.
TEST(Shifts, AnAutomaticShiftTheStartCouldNotOpenOpensOnceTheStoreTakesWrites)
{
    ShiftFixture f;
    f.hello(QStringLiteral("PC1"));
    RefusingTarget money;
    KeptWrite kept;
    kept.key = QStringLiteral("1");
    kept.what = QStringLiteral("The bill 1");
    // The kept write holds its target as a pointer, so money has to live as long as the write may
    // be retried.
    kept.target = &money;
    ASSERT_TRUE(f.context.keptWrites.write(kept));
    ASSERT_FALSE(f.context.keptWrites.empty());

    f.store.failAddShift = true;
    AutomaticShift shift(f.context, *f.hub, 1, QStringLiteral("ann"));
    shift.open();
    EXPECT_TRUE(shift.waiting());
    EXPECT_FALSE(f.context.shift.isOpen());
    // Counts the waiting line afresh at each call; the count has to stay 1 through all the failed
    // attempts.
    const auto waitingSaid = [&] {
        return f.store.logTexts().filter(QStringLiteral("automatic shift of ann could not be opened")).size();
    };
    EXPECT_EQ(waitingSaid(), 1);

    f.store.failAddShift = false;
    // The full pause has passed and the store takes shifts again, so the kept money is the one
    // thing that holds the shift back.
    f.clock.advanceMs(AutomaticShift::RetryMs);
    shift.second();
    EXPECT_TRUE(shift.waiting()) << "money kept before it is written first";

    money.refuse = false;
    ASSERT_TRUE(f.context.keptWrites.retry());
    f.store.failAddShift = true; // the lock came back: tried again, quietly
    // This attempt fails and starts a new pause. RetryMs - 1 later nothing is tried, although the
    // store would now accept it; one millisecond more and the shift opens.
    shift.second();
    EXPECT_TRUE(shift.waiting());
    f.clock.advanceMs(AutomaticShift::RetryMs - 1);
    f.store.failAddShift = false;
    shift.second();
    EXPECT_TRUE(shift.waiting()) << "tried again only after its pause";
    f.clock.advanceMs(1);
    shift.second();
    EXPECT_FALSE(shift.waiting());
    EXPECT_TRUE(f.context.shift.isOpen());
    EXPECT_NE(f.hub->Item(QStringLiteral("PC1"))->wsState(), ovNoShift);
    EXPECT_EQ(waitingSaid(), 1);
    EXPECT_TRUE(f.store.logTexts().contains(QStringLiteral("N/A:A new shift opened by ann")));
}

// An employee the automatic shift cannot be opened for waits for nothing.
TEST(Shifts, AnAutomaticShiftRefusedForItsEmployeeDoesNotWait)
{
    ShiftFixture f;
    // Nothing in the store is set to fail, so the refusal comes from bob himself, whose row holds
    // no password. ann, whose row has one, got her automatic shift above.
    AutomaticShift shift(f.context, *f.hub, 1, QStringLiteral("bob"));
    shift.open();
    EXPECT_FALSE(shift.waiting());
    EXPECT_FALSE(f.context.shift.isOpen());
}

} // namespace
} // namespace ov
