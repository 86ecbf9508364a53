// The hub over a real database file.
#include "common/security/PasswordHash.h"
#include "server/datastore/OVLngMessages.h"
#include "server/hub/OVdbHubStore.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/HubFixture.h"
#include "tests/support/RefuseWrites.h"

#include <functional>

namespace ov::test {
namespace {

// Puts the hub on an OVdbHubStore over the database of StoreFixture. A test drives the hub or the
// adapter and then reads the tables back with rows(), so it checks what reached the file and not
// what the hub holds in memory.
class HubOnDatabase : public StoreFixture {
protected:
    void SetUp() override
    {
        // The adapter is built from db on the next line, so the base set-up has to run before it.
        StoreFixture::SetUp();
        adapter = std::make_unique<OVdbHubStore>(db, hub.context);
        // The context gets a plain pointer; the fixture keeps the adapter, and the hub must not
        // use its store once the fixture is gone.
        hub.context.store = adapter.get();
    }

    // Gives one text per row, the values joined by '|' in the order of columns, not that of the
    // SELECT, such as "PC9|G1|False|Win". A recordset that did not open gives an empty list just
    // as an empty table does, so an isEmpty() check alone does not tell the two apart.
    QStringList rows(const QString& sql, const QStringList& columns)
    {
        QStringList out;
        const RecordsetPtr rs = read(sql);
        // The end is tested before the first row and after each move, so an empty result is not
        // read, and a move that fails ends the loop too.
        for (bool more = rs->isOpen() && !rs->eof(); more; more = rs->moveNext() && !rs->eof()) {
            QStringList values;
            for (const QString& c : columns)
                values << textOf(rs->value(c));
            out << values.join(u'|');
        }
        return out;
    }

    HubFixture hub;
    // Declared after hub and so destroyed before it: the hub.context it was built with is still
    // there while it goes away.
    std::unique_ptr<OVdbHubStore> adapter;
};

// The first hello looks for the default group and writes two rows, one in Workstations and one in
// EventLog; the second finds the workstation's row and must not add another.
TEST_F(HubOnDatabase, HelloOfAnUnknownWorkstationAddsItsRowAndLogsTheConnection)
{
    // Flags are stored as -1 for true and 0 for false. G1 is the group flagged as default, which
    // is how PC9 comes to it without naming a group.
    exec(q("INSERT INTO WorkstationGroups (wgID, wgDefault, wgSecure, wgSecurityPassword) VALUES ('G1', -1, -1, 'pw')"));
    const auto client = hub.hello(q("PC9"));
    EXPECT_EQ(rows(q("SELECT * FROM Workstations"), {q("wsName"), q("wsGroup"), q("wsVirtual"), q("wsWinVersion")}),
              QStringList{q("PC9|G1|False|Win")});
    // No shift is open yet, so the log row carries shift 0.
    EXPECT_EQ(rows(q("SELECT * FROM EventLog"), {q("elActiveShift"), q("elWorkstation"), q("elEvent")}),
              QStringList{q("0|PC9|Workstation: PC9 connected!")});
    // The group's password comes back to the client in the last message of the hello.
    EXPECT_EQ(client.sent().last(), q("35|-1|pw|0|0|0|"));
    hub.hello(q("PC9"));
    EXPECT_EQ(rows(q("SELECT * FROM Workstations"), {q("wsName")}).size(), 1);
}

// Rows written during a round wait for its end, keep their order and the shift
// they were written under, and reach the file together; outside a round a row
// is written at once.
TEST_F(HubOnDatabase, EventLogRowsOfARoundAreWrittenAtItsEndInOrderWithTheirShift)
{
    const QStringList columns{q("elActiveShift"), q("elWorkstation"), q("elEvent")};
    adapter->beginRound();
    // The shift changes between the two rows of the round. Were the shift looked up when the rows
    // are written, both would carry 8 instead of 7 and 8.
    hub.context.shift.setId(7);
    hub.context.consoles.NewConnect(q("PC1"));
    hub.context.shift.setId(8);
    hub.context.consoles.NewConnect(q("PC2"));
    // The read comes before endRound(), so a row written too early would show here.
    EXPECT_TRUE(rows(q("SELECT * FROM EventLog"), columns).isEmpty());
    EXPECT_TRUE(adapter->endRound());
    // SQLite's rowid grows with each insert here, so sorting by it shows the order in which the
    // rows were written.
    EXPECT_EQ(rows(q("SELECT * FROM EventLog ORDER BY rowid"), columns),
              (QStringList{q("7|PC1|Workstation: PC1 connected!"), q("8|PC2|Workstation: PC2 connected!")}));
    // The round is over, so this third row has to be in the file without another endRound().
    hub.context.consoles.NewConnect(q("PC3"));
    EXPECT_EQ(rows(q("SELECT * FROM EventLog"), columns).size(), 3);
}

// A log row that cannot be written says so: at once outside a round, and at
// the round's end inside one, where the other rows are still written.
TEST_F(HubOnDatabase, AnEventLogRowThatCannotBeWrittenIsReported)
{
    ASSERT_TRUE(adapter->WriteLog(q("PC1"), q("kept"), 0));
    // A trigger another program left on the file (the data objects create none).
    ASSERT_TRUE(db->cnn->executeScript(q("CREATE TRIGGER refuse_one BEFORE INSERT ON EventLog WHEN NEW.elEvent = 'refused' "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const Expected<void> written = adapter->WriteLog(q("PC1"), q("refused"), 0);
    ASSERT_FALSE(written);
    // The description is the text raised by the trigger, so the database's own message reaches the
    // caller.
    EXPECT_EQ(written.error().description, q("refused"));

    adapter->beginRound();
    EXPECT_TRUE(adapter->WriteLog(q("PC1"), q("refused"), 0)) << "inside a round the row waits";
    // This row is queued behind the refused one, so it shows that the round goes on after a
    // failure and does not stop there.
    EXPECT_TRUE(adapter->WriteLog(q("PC2"), q("also kept"), 0));
    // One refused row is enough to make the whole round answer false, even though PC2's row is
    // written.
    EXPECT_FALSE(adapter->endRound());
    EXPECT_EQ(rows(q("SELECT * FROM EventLog ORDER BY rowid"), {q("elWorkstation"), q("elEvent")}),
              (QStringList{q("PC1|kept"), q("PC2|also kept")}));
}

// Option names are matched without regard to case. The second SetOption finds the row of the
// first, so the name keeps its first spelling and the value goes from 2 to 0.
TEST_F(HubOnDatabase, OptionsAreAddedOnceAndChangedInPlace)
{
    EXPECT_FALSE(hub.hub->readOption(q("LogoffState")));
    hub.hub->SetOption(q("LogoffState"), q("2"));
    hub.hub->SetOption(q("logoffstate"), q("0"));
    EXPECT_EQ(rows(q("SELECT * FROM Options"), {q("oOptionName"), q("oOPtion")}), QStringList{q("LogoffState|0")});
    EXPECT_EQ(hub.hub->getOption(q("LOGOFFSTATE")), q("0"));
}

// Follows one shift through opening, closing and being taken up again, and compares the id in
// memory with Shifts, ServerSessions, EventLog and Billing after the steps that write them.
TEST_F(HubOnDatabase, ShiftsOpenCloseAndContinueInTheTables)
{
    exec(q("INSERT INTO Employees (empID, Password) VALUES ('ann', 'Pw')"));
    // An open bill left under another shift, 77, to be moved to the new one.
    exec(q("INSERT INTO Billing (bIsBill, bOpen, bShift) VALUES (0, -1, 77)"));
    hub.hello(q("PC1"));
    ASSERT_EQ(hub.hub->doNewShift(4, q("ann"), q("Pw")), OVWorkstations::ShiftDone);
    // The id is given when the shift opens, so it is read back from memory and then looked for in
    // the tables.
    const std::int32_t id = hub.context.shift.id();
    EXPECT_EQ(rows(q("SELECT * FROM Shifts"), {q("sID"), q("sNumber"), q("sEmploy"), q("sOpen"), q("sFrom")}),
              QStringList{QString::number(id) + q("|4|ann|True|3/1/2024 12:00:00 PM")});
    EXPECT_EQ(rows(q("SELECT * FROM ServerSessions"), {q("ssShiftID"), q("ssEmployee"), q("ssOpen")}),
              QStringList{QString::number(id) + q("|ann|True")});
    // The hello of PC1 has logged a row as well, hence the filter. The row carries the new id, so
    // the shift is already set when its opening is logged.
    EXPECT_EQ(rows(q("SELECT * FROM EventLog WHERE elEvent LIKE 'A new shift%'"), {q("elActiveShift"), q("elEvent")}),
              QStringList{QString::number(id) + q("|A new shift opened by ann")});
    EXPECT_EQ(rows(q("SELECT * FROM Billing"), {q("bShift")}), QStringList{QString::number(id)});
    const QStringList stored = rows(q("SELECT * FROM Employees"), {q("Password")});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(PasswordHash::isHash(stored.front())); // the clear password left the table

    // The clock stood at 12:00:00 PM when the shift opened; 3600 seconds later the close has to
    // write 1:00:00 PM.
    hub.clock.advanceSeconds(3600);
    hub.hub->closeShiftNow();
    EXPECT_EQ(rows(q("SELECT * FROM Shifts"), {q("sOpen"), q("sTo")}), QStringList{q("False|3/1/2024 1:00:00 PM")});
    EXPECT_EQ(rows(q("SELECT * FROM ServerSessions"), {q("ssOpen")}), QStringList{q("False")});
    // Closing the shift also reaches the connected workstations, not just the tables.
    EXPECT_EQ(hub.hub->Item(q("PC1"))->wsState(), ovNoShift);

    hub.clock.advanceSeconds(60);
    // The stored password is a hash by now, so this also shows that the clear text 'Pw' is checked
    // against the hash.
    EXPECT_EQ(hub.hub->ContinueShift(id, q("ann"), q("Pw")), OVWorkstations::ShiftDone);
    // Taking the shift up moves its end on by the 60 seconds, from 1:00 to 1:01 PM, but leaves
    // sOpen False. The open state is held by the shift in memory and by the new server session.
    EXPECT_EQ(rows(q("SELECT * FROM Shifts"), {q("sOpen"), q("sTo")}), QStringList{q("False|3/1/2024 1:01:00 PM")});
    // The session closed above stays closed and a second one is opened for the same shift, so a
    // single open row is found.
    EXPECT_EQ(rows(q("SELECT * FROM ServerSessions WHERE ssOpen = -1"), {q("ssShiftID")}), QStringList{QString::number(id)});
    EXPECT_TRUE(hub.context.shift.isOpen());
}

// An employee without a stored password passes the check but cannot take up
// a shift: nothing of the shift, its sessions or the bills moves.
TEST_F(HubOnDatabase, ContinueShiftRefusesAnEmployeeWithoutAStoredPassword)
{
    exec(q("INSERT INTO Employees (empID, Password) VALUES ('bob', NULL)"));
    // Shift 5 is closed and ended at 7:00 AM. The hub's clock is at noon, so a changed end would
    // be seen below.
    exec(q("INSERT INTO Shifts (sID, sNumber, sEmploy, sFrom, sTo, sOpen) VALUES (5, 1, 'bob', '2024-03-01 06:00:00',"
           " '2024-03-01 07:00:00', 0)"));
    exec(q("INSERT INTO Billing (bIsBill, bOpen, bShift) VALUES (0, -1, 77)"));
    hub.hello(q("PC1"));
    // The logon with an empty password succeeds, so the refusal that follows does not come from a
    // failed logon.
    EXPECT_TRUE(hub.hub->LogonEmp(q("bob"), QString()));

    EXPECT_EQ(hub.hub->ContinueShift(5, q("bob"), QString()), OVWorkstations::ShiftNotOpened);
    EXPECT_FALSE(hub.context.shift.isOpen());
    // An id of 0 stands for no shift: the refused id 5 must not stay behind in memory.
    EXPECT_EQ(hub.context.shift.id(), 0);
    EXPECT_EQ(hub.hub->Item(q("PC1"))->wsState(), ovNoShift);
    EXPECT_EQ(rows(q("SELECT * FROM Shifts"), {q("sOpen"), q("sTo")}), QStringList{q("False|3/1/2024 7:00:00 AM")});
    EXPECT_TRUE(rows(q("SELECT * FROM ServerSessions"), {q("ssShiftID")}).isEmpty());
    EXPECT_EQ(rows(q("SELECT * FROM Billing"), {q("bShift")}), QStringList{q("77")});
    EXPECT_TRUE(rows(q("SELECT * FROM EventLog WHERE elEvent LIKE 'A new shift%'"), {q("elEvent")}).isEmpty());
}

// Taking up a shift writes its row's end, closes the open server session and
// opens the new one together: any of them refused, the running shift keeps its
// open session and no row changes.
TEST_F(HubOnDatabase, ContinueShiftWhoseWriteFailsChangesNothing)
{
    exec(q("INSERT INTO Employees (empID, Password) VALUES ('ann', 'Pw')"));
    exec(q("INSERT INTO Shifts (sID, sNumber, sEmploy, sFrom, sTo, sOpen) VALUES (5, 1, 'ann', '2024-03-01 06:00:00',"
           " '2024-03-01 07:00:00', 0)"));
    ASSERT_EQ(hub.hub->doNewShift(2, q("ann"), q("Pw")), OVWorkstations::ShiftDone);
    const std::int32_t running = hub.context.shift.id();
    // Moves the clock away from the opening time, so an end time written by a refused attempt
    // would differ from the rows taken before.
    hub.clock.advanceSeconds(600);
    // Takes both tables as one list in a fixed order, so a single comparison shows a change in
    // either.
    const auto tables = [&] {
        return rows(q("SELECT * FROM Shifts ORDER BY sID"), {q("sID"), q("sTo"), q("sOpen")})
               + rows(q("SELECT * FROM ServerSessions ORDER BY rowid"), {q("ssShiftID"), q("ssTo"), q("ssOpen")});
    };
    const QStringList before = tables();
    ASSERT_EQ(rows(q("SELECT * FROM ServerSessions WHERE ssOpen = -1"), {q("ssShiftID")}),
              QStringList{QString::number(running)});
    // These are the three writes of ContinueShift. Refusing a later one shows that the earlier
    // ones are taken back: when the INSERT fails, the shift's end and the closed session must both
    // be undone.
    const char* const refused[][2] = {{"Shifts", "UPDATE"}, {"ServerSessions", "UPDATE"}, {"ServerSessions", "INSERT"}};
    for (const auto& write : refused) {
        const QString table = QString::fromLatin1(write[0]), operation = QString::fromLatin1(write[1]);
        SCOPED_TRACE(table + u' ' + operation);
        ASSERT_TRUE(refuseWrites(*db, table, operation));
        EXPECT_EQ(hub.hub->ContinueShift(5, q("ann"), q("Pw")), OVWorkstations::ShiftNotOpened);
        EXPECT_EQ(tables(), before);
        EXPECT_EQ(hub.context.shift.id(), running);
        // The trigger is dropped before the next pass, or that pass would fail on the old refusal
        // and not on its own.
        exec(q("DROP TRIGGER refuse_%1_%2").arg(table, operation));
    }
    // The same call with no trigger left succeeds, so the refusals above came from the failed
    // writes and not from the arguments.
    EXPECT_EQ(hub.hub->ContinueShift(5, q("ann"), q("Pw")), OVWorkstations::ShiftDone);
    EXPECT_EQ(rows(q("SELECT * FROM ServerSessions WHERE ssOpen = -1"), {q("ssShiftID")}), QStringList{q("5")});
    EXPECT_EQ(hub.context.shift.id(), 5);
}

// A new shift closes the running one (or those an earlier run left open), adds
// its row and opens its server session together: any write refused, or the
// change unable to begin, it answers 3 and no row, nor the shift in memory,
// changes.
TEST_F(HubOnDatabase, NewShiftWhoseWriteFailsAnswersThreeAndChangesNothing)
{
    exec(q("INSERT INTO Employees (empID, Password) VALUES ('ann', 'Pw')"));
    // A shift marked open in the table while none is open in memory, as an earlier run would leave
    // it.
    exec(q("INSERT INTO Shifts (sID, sNumber, sEmploy, sFrom, sOpen) VALUES (5, 1, 'old', '2024-03-01 06:00:00', -1)"));
    exec(q("INSERT INTO Billing (bIsBill, bOpen, bShift) VALUES (0, -1, 77)"));
    const auto tables = [&] {
        return rows(q("SELECT * FROM Shifts ORDER BY sID"), {q("sID"), q("sTo"), q("sOpen")})
               + rows(q("SELECT * FROM ServerSessions ORDER BY rowid"), {q("ssShiftID"), q("ssTo"), q("ssOpen")})
               + rows(q("SELECT * FROM Billing"), {q("bShift")});
    };
    // Without a running shift no server session is open, and none is closed.
    const struct {
        const char* table;
        const char* operation;
        // True where the write also happens with no shift running. Closing a server session does
        // not: with none open, its trigger would not fire and the shift would open.
        bool withoutRunning;
    } refused[] = {{"Shifts", "UPDATE", true},
                   {"Shifts", "INSERT", true},
                   {"ServerSessions", "UPDATE", false},
                   {"ServerSessions", "INSERT", true},
                   {"", "busy", true}};
    // The pass without a running shift has to come first, because the second pass opens one and
    // leaves it open.
    for (const bool running : {false, true}) {
        if (running) {
            // This call succeeds, so it closes the leftover shift 5 and moves the bill; the rows
            // to compare with are therefore taken again after it.
            ASSERT_EQ(hub.hub->doNewShift(2, q("ann"), q("Pw")), OVWorkstations::ShiftDone);
            hub.clock.advanceSeconds(600);
        }
        const std::int32_t shift = hub.context.shift.id();
        const QStringList before = tables();
        for (const auto& write : refused) {
            if (!running && !write.withoutRunning)
                continue;
            const QString table = QString::fromLatin1(write.table), operation = QString::fromLatin1(write.operation);
            SCOPED_TRACE((running ? q("running, ") : q("none running, ")) + table + u' ' + operation);
            ConnectionPtr other;
            // An empty table name marks the busy case: a second connection holds the write lock,
            // so the change cannot even begin. The others are refused by a trigger.
            if (table.isEmpty())
                other = takeWriteLock();
            else
                ASSERT_TRUE(refuseWrites(*db, table, operation));
            EXPECT_EQ(hub.hub->doNewShift(3, q("ann"), q("Pw")), OVWorkstations::ShiftNotOpened);
            // The lock or the trigger is removed before the checks, so a check that ends the test
            // does not leave it behind.
            if (other)
                ASSERT_TRUE(other->executeScript(q("ROLLBACK")));
            else
                exec(q("DROP TRIGGER refuse_%1_%2").arg(table, operation));
            EXPECT_EQ(tables(), before);
            EXPECT_EQ(hub.context.shift.isOpen(), running);
            EXPECT_EQ(hub.context.shift.id(), shift);
        }
    }
    // Nine attempts are refused, four with no shift running and five with one, and a single one
    // succeeds, so exactly one row is expected.
    EXPECT_EQ(rows(q("SELECT * FROM EventLog WHERE elEvent LIKE 'A new shift%'"), {q("elEvent")}).size(), 1)
        << "only the shift that opened is logged";
}

// The move of the open bills reports a write that failed instead of taking it
// for done; the shift opens all the same.
TEST_F(HubOnDatabase, AMoveOfTheOpenBillsThatFailsIsReported)
{
    exec(q("INSERT INTO Employees (empID, Password) VALUES ('ann', 'Pw')"));
    exec(q("INSERT INTO Billing (bIsBill, bOpen, bShift) VALUES (0, -1, 77)"));
    // Unlike a refused write to Shifts or ServerSessions, this one does not undo the shift: the
    // answer is ShiftDone and the bill stays under 77.
    ASSERT_TRUE(refuseWrites(*db, q("Billing"), q("UPDATE")));
    ASSERT_EQ(hub.hub->doNewShift(4, q("ann"), q("Pw")), OVWorkstations::ShiftDone);
    const std::int32_t id = hub.context.shift.id();
    // The answer does not tell of the failed move, so the log row is where the failure shows.
    EXPECT_EQ(rows(q("SELECT * FROM EventLog WHERE elEvent LIKE 'The open bills%'"), {q("elEvent")}),
              QStringList{q("The open bills could not be moved to shift %1").arg(id)});
    EXPECT_EQ(rows(q("SELECT * FROM Billing"), {q("bShift")}), QStringList{q("77")});
    EXPECT_TRUE(hub.context.shift.isOpen());
}

// Setting a column's width changes that value alone: 900 becomes 1250.5, while Display and
// Position still come from the row.
TEST_F(HubOnDatabase, StatusColumnsComeFromTheTable)
{
    // OR REPLACE lets the insert work even if the table already has a row for this column.
    exec(q("INSERT OR REPLACE INTO WorkstationStatusFields (wsfName, wsfDisplayed, wsfPosition, wsfWidth) "
           "VALUES ('displaystatefield', -1, 2, 900)"));
    hub.hub->SetlvFieldSettings(q("displaystatefield"), Variant(float(1250.5)));
    EXPECT_TRUE(hub.hub->WorkstationStatusFieldsXML().contains(
        q("<Field><ID>displaystatefield</ID><Display>-1</Display><Position>2</Position><Width>1250.5</Width></Field>")));
}

// Called by name as the console calls it: the row's three values come back
// through the arguments, an empty column as Null; an id without a row, or a
// read that fails, leaves the arguments as the caller gave them.
TEST_F(HubOnDatabase, FieldSettingsOfOneColumnComeBackThroughTheArguments)
{
    exec(q("INSERT OR REPLACE INTO WorkstationStatusFields (wsfName, wsfDisplayed, wsfPosition, wsfWidth) "
           "VALUES ('displaystatefield', -1, 3, 1250.5), ('displaytimeleft', 0, 7, NULL)"));
    // The three output arguments start as "kept", so one that was not written is seen. The last
    // figure tells a Null width from an empty text: "0|7||1" ends in 1 because the width is Null.
    const auto settings = [&](const QString& id) {
        Arguments args{Variant(id), Variant(q("kept")), Variant(q("kept")), Variant(q("kept"))};
        const DispatchResult done = hub.hub->invoke(q("GetlvFieldSettings"), CallKind::Method, args);
        // The call itself is expected to succeed even for an unknown id or a failed read; the
        // untouched arguments are what tells the caller.
        EXPECT_TRUE(done.ok()) << done.error().description.toStdString();
        return QStringList{textOf(args[1]), textOf(args[2]), textOf(args[3])}.join(u'|') + u'|'
               + QString::number(args[3].isNull());
    };
    EXPECT_EQ(settings(q("DisplayStateField")), q("-1|3|1250.5|0")) << "ids are matched as the store keys them";
    EXPECT_EQ(settings(q("displaytimeleft")), q("0|7||1"));
    EXPECT_EQ(settings(q("nosuchfield")), q("kept|kept|kept|0"));
    // The table is dropped last because the other cases still need it.
    ASSERT_TRUE(db->cnn->executeScript(q("DROP TABLE WorkstationStatusFields")));
    EXPECT_EQ(settings(q("displaystatefield")), q("kept|kept|kept|0")) << "a failed read";
}

// Turns a read into "was there a row": an empty optional becomes false, and an error is passed on
// as an error, so the test below can tell the two apart.
template <class T>
Expected<bool> found(const Expected<std::optional<T>>& read)
{
    if (!read)
        return Unexpected(read.error());
    return read->has_value();
}

// The same for reads that give a list, where an empty list counts as no row.
template <class T>
Expected<bool> found(const Expected<std::vector<T>>& read)
{
    if (!read)
        return Unexpected(read.error());
    return !read->empty();
}

// Each read gives a row that is not there as a value and a read that fails
// (its table gone) as the failure, never as a missing row.
TEST_F(HubOnDatabase, AReadThatFailsIsToldFromAnAbsentRow)
{
    // The reads have different result types; wrapping them in found() gives them one signature, so
    // a single loop can run them.
    const struct {
        const char* table;
        std::function<Expected<bool>()> read;
    } reads[] = {
        {"Options", [&] { return found(adapter->getOption(q("NoSuchOption"))); }},
        {"Workstations", [&] { return found(adapter->Workstation(q("PC9"))); }},
        {"Workstations", [&] { return found(adapter->VirtualWorkstations()); }},
        {"WorkstationGroups", [&] { return found(adapter->DefaultWorkstationGroup()); }},
        {"WorkstationGroups", [&] { return found(adapter->WorkstationGroup(q("G9"))); }},
        {"Employees", [&] { return found(adapter->Employee(q("nobody"))); }},
        {"Employees", [&] { return found(adapter->Employees()); }},
        {"Shifts", [&] { return found(adapter->ActiveShift(99)); }},
        {"WorkstationStatusFields", [&] { return found(adapter->getFieldSetting(q("nosuchfield"))); }},
    };
    for (const auto& c : reads) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(table.toStdString());
        const Expected<bool> absent = c.read();
        ASSERT_TRUE(absent) << absent.error().toString().toStdString();
        EXPECT_FALSE(*absent);
        // Renaming makes the read fail while the table and its rows are kept, so it can be put
        // back.
        exec(q("ALTER TABLE %1 RENAME TO Gone").arg(table));
        const Expected<bool> failed = c.read();
        // The name is restored before the checks, because later entries may read the same table,
        // as the two on Workstations do.
        exec(q("ALTER TABLE Gone RENAME TO %1").arg(table));
        ASSERT_FALSE(failed);
        EXPECT_TRUE(failed.error().isSet());
    }
}

// A change of one row that is not there fails and adds none.
TEST_F(HubOnDatabase, AChangeOfARowThatIsNotThereFails)
{
    ShiftRow shift;
    shift.sID = 99;
    // The three changes run here, while the array is filled; the loop then looks at their results.
    const Expected<void> changes[] = {
        adapter->setEmployeePassword(q("nobody"), q("x")),
        adapter->updateShift(shift),
        adapter->setFieldWidth(q("nosuchfield"), 100),
    };
    for (const Expected<void>& change : changes) {
        ASSERT_FALSE(change);
        EXPECT_EQ(change.error().code, StoreErrors::NoCurrentRecord);
    }
    EXPECT_TRUE(rows(q("SELECT * FROM Employees"), {q("empID")}).isEmpty());
    EXPECT_TRUE(rows(q("SELECT * FROM Shifts"), {q("sID")}).isEmpty());
    // Filtered by name, as this table may hold rows for other columns, while Employees and Shifts
    // are expected to be empty.
    EXPECT_TRUE(rows(q("SELECT * FROM WorkstationStatusFields WHERE wsfName = 'nosuchfield'"), {q("wsfName")}).isEmpty());
}

// A virtual workstation sends no hello, so it joins from its row. Bar is flagged -1 and joins with
// its group G2; PC1 is flagged 0 and stays out, which leaves a count of 1.
TEST_F(HubOnDatabase, VirtualWorkstationsJoinFromTheirRows)
{
    exec(q("INSERT INTO Workstations (wsName, wsVirtual, wsGroup) VALUES ('Bar', -1, 'G2')"));
    exec(q("INSERT INTO Workstations (wsName, wsVirtual) VALUES ('PC1', 0)"));
    hub.hub->ConnectVirtualWorkstations();
    ASSERT_EQ(hub.hub->Count(), 1);
    EXPECT_EQ(hub.hub->Item(q("Bar"))->WorkstationGroup, q("G2"));
}

} // namespace
} // namespace ov::test

namespace ov::test {
namespace {

TEST_F(HubOnDatabase, NewLanguageVersionReloadsTheTranslatedTexts)
{
    OVLngMessages messages(db);
    hub.context.languageMessages = &messages;
    // The row is added after messages was built, so its text can be found once the texts are
    // loaded again.
    exec(q("INSERT INTO LngMessages (lmLngId, lmMsgId, lmMessage) VALUES ('German', 1010, 'Keine Schicht')"));
    // The key is the language followed by the message number, here German and 1010. It is still
    // empty, which shows that Item does not go to the table by itself.
    EXPECT_EQ(messages.Item(q("German1010")), QString());
    hub.hub->SetLanguageVer(q("German"));
    EXPECT_EQ(messages.Item(q("German1010")), q("Keine Schicht"));
}

} // namespace
} // namespace ov::test
