// Another program (a database browser) holds the write lock of the running
// server's database while a customer bills and logs off: nothing of the session
// may be lost, and the stations go on being served.
#include "tests/e2e/BillingServer.h"
#include "tests/support/SmallDisk.h"

#include "server/datastore/Connection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

#include <array>
#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::AmountField;
using test::BillingServer;
using test::StateField;

// The elapsed minutes of the bill in the attribute message.
constexpr int MinutesField = 6;
constexpr int MinutesBeforeTheHold = 3;
constexpr int MinutesDuringTheHold = 10;
const QString Bill = u" FROM Billing WHERE bID = 1"_s;
// Real seconds, each with one second of the server's time, for the kept bill to be written.
constexpr int SecondsToWrite = 10;

// The editor's own connection, in a write transaction until it ends it.
ConnectionPtr holdWriteLock(const BillingServer& s)
{
    ConnectionPtr editor = Connection::create();
    EXPECT_TRUE(editor->open(s.server.file(u"ov2004.mdb"_s)));
    EXPECT_TRUE(editor->executeScript(u"BEGIN IMMEDIATE"_s));
    return editor;
}

void bill(BillingServer& s, int minutes, int done = 0)
{
    for (int minute = done + 1; minute <= done + minutes; ++minute) {
        s.advanceOneMinute();
        ASSERT_TRUE(s.console->waitForCall(u"UpdateTime"_s, minute)) << minute;
        ASSERT_TRUE(s.client->waitForCode(0, s.attributesAtLogon + minute)) << minute;
    }
}

// The server tries the store again every few seconds of its one-second round:
// whether the bill is stored within that many of them.
bool storedWithin(BillingServer& s, int seconds)
{
    for (int second = 0; second < seconds; ++second) {
        test::runEventsUntil([] { return false; }, 1000);
        if (!s.advance(1))
            return false;
        if (s.one(u"SELECT bIsBill"_s + Bill) == u"True"_s)
            return true;
    }
    return false;
}

void logOff(BillingServer& s)
{
    const int attributesBefore = s.client->receivedWithCode(0).size();
    s.client->send(u"2|"_s);
    ASSERT_TRUE(s.client->waitForCode(0, attributesBefore + 1));
    ASSERT_NE(s.lastAttributes()[StateField], u"1"_s);
}

TEST(HeldStoreOverTheWire, ASessionBilledWhileTheStoreIsHeldIsChargedAsShownOnceItIsFree)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3)); // the group closes every bill
    ASSERT_TRUE(s.openShiftAndLogOn());
    bill(s, MinutesBeforeTheHold);

    ConnectionPtr editor = holdWriteLock(s);
    bill(s, MinutesDuringTheHold, MinutesBeforeTheHold);
    std::unique_ptr<test::FakeWorkstation> second;
    ASSERT_TRUE(s.connect(second, u"PC2"_s)); // a station new to the store says hello meanwhile
    const QString shownMinutes = s.lastAttributes()[MinutesField];
    const QString shownAmount = s.lastAttributes()[AmountField];
    ASSERT_EQ(shownMinutes.toInt(), 1 + MinutesBeforeTheHold + MinutesDuringTheHold);
    logOff(s);
    EXPECT_EQ(s.one(u"SELECT bIsBill"_s + Bill), u"False"_s) << "the store took nothing yet";

    ASSERT_TRUE(editor->executeScript(u"COMMIT"_s));
    ASSERT_TRUE(storedWithin(s, SecondsToWrite)) << s.server.output().toStdString();
    EXPECT_EQ(s.one(u"SELECT bOpen"_s + Bill), u"False"_s);
    EXPECT_EQ(s.one(u"SELECT bAmount"_s + Bill).toDouble(), shownAmount.toDouble());
    EXPECT_EQ(s.minutesCharged(), shownMinutes.toInt());
    EXPECT_EQ(s.one(u"SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"_s).toDouble(), shownAmount.toDouble());
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM CustomerAccountUpdates"_s), u"1"_s);
    EXPECT_EQ(s.one(u"SELECT bSynchID"_s + Bill),
              s.one(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"_s));

    // The station that said hello during the hold bills now.
    ASSERT_TRUE(s.logOn(*second));
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing WHERE bWsName = 'PC2'"_s), u"1"_s);

    ASSERT_TRUE(s.server.terminate());
    const QString said = s.server.output();
    EXPECT_TRUE(said.contains(u"The bill 1 (customer ann, station PC1, %1 minutes, amount "_s.arg(shownMinutes)))
        << said.toStdString();
    EXPECT_TRUE(said.contains(u"is written now."_s)) << said.toStdString();
}

// A server stopped while the store still takes nothing says the bill in full,
// for the desk to enter it.
TEST(HeldStoreOverTheWire, AStopBeforeTheStoreIsFreeSaysEveryUnwrittenBillInFull)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3));
    ASSERT_TRUE(s.openShiftAndLogOn());
    ConnectionPtr editor = holdWriteLock(s);
    bill(s, 2);
    const QString shownMinutes = s.lastAttributes()[MinutesField];
    const QString shownAmount = s.lastAttributes()[AmountField];

    ASSERT_TRUE(s.server.terminate()); // the stop finishes the running session
    const QString said = s.server.output();
    const QString full = u"The bill 1 (customer ann, station PC1, %1 minutes, amount %2, closed and charged to the "
                         u"account) was not written"_s
                             .arg(shownMinutes, Currency::fromText(shownAmount).value_or(Currency()).toString());
    EXPECT_TRUE(said.contains(full)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"It is kept in "_s + s.server.file(u"ov2004.mdb-kept"_s))) << said.toStdString();
    ASSERT_TRUE(editor->executeScript(u"ROLLBACK"_s));
}

// A server killed with a session running leaves its bill running in the store.
// The next start meets another program's write lock: the bill is kept (on disk
// at once, said on standard error) and the start runs on; as soon as the lock
// goes, the bill is stored as an open bill and the consoles reload their open
// bills, and the automatic shift the start could not open is opened, so that
// a customer logs on, all without another restart.
TEST(HeldStoreOverTheWire, ABillLeftByAKilledServerIsStoredAsSoonAsAnotherProgramsLockGoes)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3));
    ASSERT_TRUE(s.openShiftAndLogOn());
    bill(s, 2);
    const QString shownMinutes = s.lastAttributes()[MinutesField];
    ASSERT_TRUE(s.server.killHard());
    ASSERT_TRUE(s.server.runSql(
        u"INSERT OR REPLACE INTO Options (oOptionName, oOPtion) VALUES ('AutomaticShift', '1'), "
        u"('AutomaticShiftEmployee', 'emp');"_s));
    ASSERT_EQ(s.one(u"SELECT bIsBill"_s + Bill), u"False"_s);
    const QString charged = s.one(u"SELECT bAmount"_s + Bill);

    ConnectionPtr editor = holdWriteLock(s);
    ASSERT_TRUE(s.restart()) << s.server.output().toStdString();
    EXPECT_EQ(s.one(u"SELECT bIsBill"_s + Bill), u"False"_s) << "the store took nothing yet";
    const QString kept = u"The bill 1 (customer ann, station PC1, %1 minutes, amount %2, left running by the last run, "
                         u"stored as an open bill) could not be written (database is locked: another connection to the "
                         u"database file (another program's, or a page's) held its write lock past the server's wait "
                         u"for it)"_s
                             .arg(shownMinutes, Currency::fromText(charged).value_or(Currency()).toString());
    EXPECT_TRUE(s.server.output().contains(kept)) << s.server.output().toStdString();
    EXPECT_GT(QFileInfo(s.server.file(u"ov2004.mdb-kept"_s)).size(), 8) << "on disk at once";
    const int openBillsTold = s.console->console->callsOf(u"UpdateOpenBills"_s).size();

    ASSERT_TRUE(editor->executeScript(u"ROLLBACK"_s));
    ASSERT_TRUE(storedWithin(s, SecondsToWrite)) << s.server.output().toStdString();
    EXPECT_EQ(s.one(u"SELECT bOpen"_s + Bill), u"True"_s) << "waiting at the desk";
    EXPECT_EQ(s.one(u"SELECT bAmount"_s + Bill), charged);
    EXPECT_EQ(s.one(u"SELECT bSynchID"_s + Bill),
              s.one(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"_s));
    EXPECT_EQ(s.one(u"SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"_s).toDouble(), 0.0);
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM CustomerAccountUpdates"_s), u"0"_s);
    EXPECT_TRUE(s.console->waitForCall(u"UpdateOpenBills"_s, openBillsTold + 1));

    EXPECT_TRUE(s.server.output().contains(u"The automatic shift of emp could not be opened at the start"_s))
        << s.server.output().toStdString();
    bool shiftOpen = false;
    for (int second = 0; second < SecondsToWrite && !shiftOpen; ++second) {
        ASSERT_TRUE(s.advance(1));
        shiftOpen = s.one(u"SELECT COUNT(*) FROM Shifts"_s) == u"2"_s; // the killed run's, closed, and the new one
    }
    ASSERT_TRUE(shiftOpen) << s.server.output().toStdString();
    std::unique_ptr<test::FakeWorkstation> station;
    ASSERT_TRUE(s.connect(station, u"PC2"_s));
    EXPECT_TRUE(s.logOn(*station)) << "a logon is no longer refused for want of a shift";

    ASSERT_TRUE(s.server.terminate());
    EXPECT_TRUE(s.server.output().contains(u"left running by the last run, stored as an open bill) is written now."_s))
        << s.server.output().toStdString();
}

// Two more customers, each at a station of their own.
const QString MoreCustomers = uR"(
    INSERT INTO Customers (cID, cPassword, cEnabled, cCredit, CGroup, cTotalAmount, cTotalPayment, cExpirationDays)
        VALUES ('bob', 'pw', -1, 0, 'Std', 0, 20000, -1), ('cy', 'pw', -1, 0, 'Std', 0, 20000, -1);
)"_s;
const QString Journal = u"ov2004.mdb-kept"_s;
// What an empty journal holds: its header.
constexpr qint64 JournalHeaderBytes = 8;

// What a station was told of its bill when its customer logged off.
struct Shown {
    QString customer;
    QString minutes = {};
    QString amount = {};
};

void logOffStation(test::FakeWorkstation& station, Shown& shown)
{
    const QStringList last = BillingServer::lastAttributesOf(station);
    shown.minutes = last[MinutesField];
    shown.amount = last[AmountField];
    const int attributesBefore = station.receivedWithCode(0).size();
    station.send(u"2|"_s);
    ASSERT_TRUE(station.waitForCode(0, attributesBefore + 1));
}

void expectChargedAsShown(const BillingServer& s, const Shown& shown)
{
    SCOPED_TRACE(shown.customer.toStdString());
    const QString bill = u" FROM Billing WHERE bCustomer = '%1' AND bIsBill <> 0"_s.arg(shown.customer);
    EXPECT_EQ(s.one(u"SELECT COUNT(*)"_s + bill), u"1"_s);
    EXPECT_EQ(s.one(u"SELECT bOpen"_s + bill), u"False"_s);
    EXPECT_EQ(s.one(u"SELECT bAmount"_s + bill).toDouble(), shown.amount.toDouble());
    EXPECT_EQ(s.one(u"SELECT bdServiceQuantity FROM BillingDetails JOIN Billing ON bdBill = bID WHERE bCustomer = "
                    u"'%1' AND bdServiceType = 1"_s.arg(shown.customer))
                  .toDouble(),
              shown.minutes.toDouble());
    EXPECT_EQ(s.one(u"SELECT cTotalAmount FROM Customers WHERE cID = '%1'"_s.arg(shown.customer)).toDouble(),
              shown.amount.toDouble());
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM CustomerAccountUpdates WHERE cauCustomer = '%1'"_s.arg(shown.customer)),
              u"1"_s);
}

enum class Ending { Stop, Kill };

// A station beside the fixture's own, and its attribute messages at its logon.
struct Station {
    std::unique_ptr<test::FakeWorkstation> client;
    QString name;
    int attributesAtLogon = 0;
};

// Minutes of every station: each says it is alive before the clock moves, and
// has its minute's attributes before the next.
void billAll(BillingServer& s, std::vector<Station>& others, int minutes, int done)
{
    for (int minute = done + 1; minute <= done + minutes; ++minute) {
        for (Station& other : others) {
            const Variant seenBefore = s.connectTimer(other.name);
            other.client->send(test::Ping);
            test::runEventsUntil([&] { return !(s.connectTimer(other.name) == seenBefore); }, 2000);
        }
        s.advanceOneMinute();
        ASSERT_TRUE(s.client->waitForCode(0, s.attributesAtLogon + minute)) << minute;
        for (Station& other : others)
            ASSERT_TRUE(other.client->waitForCode(0, other.attributesAtLogon + minute)) << other.name.toStdString();
    }
}

// Three customers log off while another program holds the write lock; the
// server is stopped (SIGTERM, the lock still held) or killed. The start after
// the lock is gone writes every bill as its station was told it, and charges
// each account once.
TEST(HeldStoreOverTheWire, BillsKeptAtAStopOrAKillAreWrittenByTheNextStartAsTheStationsWereTold)
{
    for (const Ending ending : {Ending::Stop, Ending::Kill}) {
        SCOPED_TRACE(ending == Ending::Stop ? "SIGTERM" : "SIGKILL");
        BillingServer s;
        ASSERT_TRUE(s.start(3, BillingServer::Time::TestHooks, MoreCustomers));
        ASSERT_TRUE(s.openShiftAndLogOn());
        std::vector<Station> others(2);
        others[0].name = u"PC2"_s;
        others[1].name = u"PC3"_s;
        const QStringList customers{u"bob"_s, u"cy"_s};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(s.connect(others[i].client, others[i].name));
            ASSERT_TRUE(s.logOn(*others[i].client, u"1|%1|pw|0||0|"_s.arg(customers[i])));
            others[i].attributesAtLogon = others[i].client->receivedWithCode(0).size();
        }
        billAll(s, others, 2, 0);

        ConnectionPtr editor = holdWriteLock(s);
        billAll(s, others, 3, 2);
        std::array<Shown, 3> shown{Shown{u"ann"_s}, Shown{customers[0]}, Shown{customers[1]}};
        logOffStation(*s.client, shown[0]);
        logOffStation(*others[0].client, shown[1]);
        logOffStation(*others[1].client, shown[2]);
        ASSERT_EQ(shown[0].minutes.toInt(), 6);
        EXPECT_TRUE(QFile::exists(s.server.file(Journal))) << "kept on disk before the stations were told";

        if (ending == Ending::Stop) {
            ASSERT_TRUE(s.server.terminate());
            const QString said = s.server.output();
            EXPECT_TRUE(said.contains(u"wait in "_s + s.server.file(Journal))) << said.toStdString();
        } else {
            ASSERT_TRUE(s.server.killHard());
        }
        ASSERT_TRUE(editor->executeScript(u"ROLLBACK"_s));
        editor.reset();
        EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing WHERE bIsBill <> 0"_s), u"0"_s) << "the store took nothing";

        ASSERT_TRUE(s.restart()) << s.server.output().toStdString();
        for (const Shown& each : shown)
            expectChargedAsShown(s, each);
        EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM CustomerAccountUpdates"_s), u"3"_s);
        EXPECT_EQ(QFileInfo(s.server.file(Journal)).size(), JournalHeaderBytes) << "emptied, its room kept";
        ASSERT_TRUE(s.server.terminate());
        EXPECT_FALSE(QFile::exists(s.server.file(Journal))) << "an orderly stop removes an empty journal";
    }
}

// The program folder on a small disk that fills up while another program
// holds the write lock: the room the start set aside for the journal takes
// every minute and finish the stations were told. After a kill the next start
// writes them; after a stop the words and the next start agree on each bill.
TEST(HeldStoreOverTheWire, BillsKeptWhileTheDiskIsFullAreWrittenAsTheStationsWereTold)
{
    for (const Ending ending : {Ending::Kill, Ending::Stop}) {
        SCOPED_TRACE(ending == Ending::Stop ? "SIGTERM" : "SIGKILL");
        const test::SmallDisk disk("256m"); // the server program is copied in too
        if (!disk.mounted())
            GTEST_SKIP() << "this process cannot mount a small file system";
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(disk.path()));
        BillingServer s;
        tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
        ASSERT_TRUE(s.server.folder().startsWith(disk.path()));
        ASSERT_TRUE(s.start(3));
        ASSERT_TRUE(s.openShiftAndLogOn());
        bill(s, 1);
        ConnectionPtr editor = holdWriteLock(s);
        ASSERT_TRUE(disk.fill());
        bill(s, 6, 1);
        Shown shown{u"ann"_s};
        logOffStation(*s.client, shown);
        EXPECT_FALSE(s.server.output().contains(u"kept in memory only"_s)) << s.server.output().toStdString();

        if (ending == Ending::Stop) {
            ASSERT_TRUE(s.server.terminate());
            const QString said = s.server.output();
            const QString full = u"The bill 1 (customer ann, station PC1, %1 minutes, amount %2, closed and charged to "
                                 u"the account) was not written"_s
                                     .arg(shown.minutes, Currency::fromText(shown.amount).value_or(Currency()).toString());
            EXPECT_TRUE(said.contains(full)) << said.toStdString();
            EXPECT_TRUE(said.contains(u"It is kept in "_s + s.server.file(Journal))) << said.toStdString();
            EXPECT_FALSE(said.contains(u"Enter it at the desk"_s)) << said.toStdString();
        } else {
            ASSERT_TRUE(s.server.killHard());
        }
        ASSERT_TRUE(editor->executeScript(u"ROLLBACK"_s));
        editor.reset();
        ASSERT_TRUE(disk.unfill());
        ASSERT_TRUE(s.restart()) << s.server.output().toStdString();
        expectChargedAsShown(s, shown);
        ASSERT_TRUE(s.server.terminate());
    }
}

// The database file renamed away under the running server: the next minute
// says so, logons are refused, a logoff is kept (not written into the file
// nobody reads), and once the file is back the next start writes it.
TEST(HeldStoreOverTheWire, ADatabaseFileMovedAwayIsToldAndNothingMoreGoesIntoIt)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3, BillingServer::Time::TestHooks, MoreCustomers));
    ASSERT_TRUE(s.openShiftAndLogOn());
    bill(s, 1);
    const QString database = s.server.file(u"ov2004.mdb"_s);
    const QString away = database + u".moved"_s;
    ASSERT_TRUE(QFile::rename(database, away));
    bill(s, 1, 1);
    EXPECT_TRUE(s.server.output().contains(u"The database file %1 is gone"_s.arg(database)))
        << s.server.output().toStdString();

    std::unique_ptr<test::FakeWorkstation> pc2;
    ASSERT_TRUE(s.connect(pc2, u"PC2"_s));
    pc2->send(u"1|bob|pw|0||0|"_s);
    ASSERT_TRUE(pc2->waitForCode(15)) << pc2->received().join(u'\n').toStdString();
    EXPECT_TRUE(pc2->receivedWithCode(15).last().contains(u"1009"_s)) << pc2->receivedWithCode(15).last().toStdString();

    Shown shown{u"ann"_s};
    logOffStation(*s.client, shown);
    EXPECT_TRUE(QFile::exists(s.server.file(Journal)));
    ASSERT_TRUE(s.server.terminate());
    EXPECT_FALSE(QFile::exists(database)) << "the stop made no new file at the path";

    ASSERT_TRUE(QFile::rename(away, database));
    ASSERT_TRUE(s.restart());
    expectChargedAsShown(s, shown);
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing WHERE bCustomer = 'bob'"_s), u"0"_s);
    ASSERT_TRUE(s.server.terminate());
}

// An outside program's checkpoint: every write of the log is in the file.
void checkpoint(const BillingServer& s)
{
    ConnectionPtr other = Connection::create();
    ASSERT_TRUE(other->open(s.server.file(u"ov2004.mdb"_s)));
    ASSERT_TRUE(other->executeScript(u"PRAGMA wal_checkpoint(TRUNCATE)"_s));
}

// A copy of the database as it stands now, before any bill.
QString takeBackup(const BillingServer& s)
{
    checkpoint(s);
    const QString backup = s.server.file(u"backup.mdb"_s);
    EXPECT_TRUE(QFile::copy(s.server.file(u"ov2004.mdb"_s), backup));
    return backup;
}

// Three stations billing: ann at PC1 (the fixture's), bob at PC2 and cy at PC3.
std::vector<Station> threeStationsBilling(BillingServer& s)
{
    std::vector<Station> others(2);
    others[0].name = u"PC2"_s;
    others[1].name = u"PC3"_s;
    const QStringList customers{u"bob"_s, u"cy"_s};
    EXPECT_TRUE(s.openShiftAndLogOn());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(s.connect(others[i].client, others[i].name));
        EXPECT_TRUE(s.logOn(*others[i].client, u"1|%1|pw|0||0|"_s.arg(customers[i])));
        others[i].attributesAtLogon = others[i].client->receivedWithCode(0).size();
    }
    return others;
}

const QString FourthCustomer = MoreCustomers + uR"(
    INSERT INTO Customers (cID, cPassword, cEnabled, cCredit, CGroup, cTotalAmount, cTotalPayment, cExpirationDays)
        VALUES ('dee', 'pw', -1, 0, 'Std', 0, 20000, -1);
)"_s;

// A backup copied with cp over the live file (the same inode) after a
// checkpoint, while three stations bill: a logon meanwhile takes a bill id no
// session had, the three finishes find their rows gone and are kept in the
// journal (the consoles told, logons refused), never dropped.
TEST(HeldStoreOverTheWire, ABackupCopiedOverTheLiveFileKeepsTheMoneyAndNoBillIdComesAgain)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3, BillingServer::Time::TestHooks, FourthCustomer));
    const QString backup = takeBackup(s);
    std::vector<Station> others = threeStationsBilling(s);
    billAll(s, others, 2, 0);
    const QString handedOut = s.one(u"SELECT group_concat(bID) FROM Billing"_s);
    ASSERT_EQ(handedOut, u"1,2,3"_s);

    checkpoint(s);
    ASSERT_EQ(QProcess::execute(u"cp"_s, {backup, s.server.file(u"ov2004.mdb"_s)}), 0);
    std::unique_ptr<test::FakeWorkstation> pc4;
    ASSERT_TRUE(s.connect(pc4, u"PC4"_s));
    ASSERT_TRUE(s.logOn(*pc4, u"1|dee|pw|0||0|"_s));
    EXPECT_EQ(s.one(u"SELECT bID FROM Billing WHERE bCustomer = 'dee'"_s).toInt(), 4)
        << "a bill id handed out before is never handed out again";

    std::array<Shown, 3> shown{Shown{u"ann"_s}, Shown{u"bob"_s}, Shown{u"cy"_s}};
    logOffStation(*s.client, shown[0]);
    logOffStation(*others[0].client, shown[1]);
    logOffStation(*others[1].client, shown[2]);
    const QString said = s.server.output();
    EXPECT_FALSE(said.contains(u"could not be finished"_s)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"is not the one the server wrote this bill to"_s)) << said.toStdString();
    EXPECT_FALSE(said.contains(u"put the database file back"_s)) << "there is no other file to put back";
    ASSERT_TRUE(s.console->waitForCall(u"ServerAlert"_s));
    EXPECT_TRUE(s.console->console->callsOf(u"ServerAlert"_s).front().contains(u"logons are refused"_s));

    others[0].client->send(u"1|bob|pw|0||0|"_s);
    ASSERT_TRUE(others[0].client->waitForCode(15));
    EXPECT_TRUE(others[0].client->receivedWithCode(15).last().contains(u"1009"_s));

    ASSERT_TRUE(s.server.terminate());
    const QString stop = s.server.output();
    for (const Shown& each : shown)
        EXPECT_TRUE(stop.contains(u"(customer %1, station "_s.arg(each.customer))) << stop.toStdString();
    EXPECT_TRUE(stop.contains(u"4 bill(s) wait in "_s + s.server.file(Journal))) << stop.toStdString();
    EXPECT_FALSE(stop.contains(u"Enter it at the desk"_s)) << stop.toStdString();
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing WHERE bIsBill <> 0"_s), u"0"_s) << "nothing went into the copy";

    // The next start writes dee's bill, which the file holds, and sets the
    // three it does not hold aside for the desk, each said in full.
    ASSERT_TRUE(s.restart());
    const QString next = s.server.output();
    EXPECT_EQ(next.count(u"It is not written into this database: it is kept in %1-foreign. Enter it at the desk."_s
                             .arg(s.server.file(Journal))),
              3)
        << next.toStdString();
    for (const Shown& each : shown)
        EXPECT_TRUE(next.contains(u"(customer %1, station "_s.arg(each.customer))) << next.toStdString();
    EXPECT_EQ(s.one(u"SELECT bIsBill FROM Billing WHERE bCustomer = 'dee'"_s), u"True"_s) << "a stored bill";
    EXPECT_TRUE(s.server.terminate());
}

enum class Noticed { BeforeTheStop, NotBeforeAKill };

// An old backup moved over the live file (another inode) while a session
// bills. Noticed, what the old file's log held goes into the old file and the
// log at the path is empty: a stop leaves nothing there to read into the
// backup. Killed before it is noticed, the log left at the path is the old
// file's: the next start refuses, naming both.
TEST(HeldStoreOverTheWire, TheLogOfADatabaseFileReplacedUnderTheServerIsNeverReadIntoTheNewOne)
{
    for (const Noticed noticed : {Noticed::BeforeTheStop, Noticed::NotBeforeAKill}) {
        SCOPED_TRACE(noticed == Noticed::BeforeTheStop ? "stop" : "kill");
        BillingServer s;
        ASSERT_TRUE(s.start(3));
        const QString database = s.server.file(u"ov2004.mdb"_s);
        const QString log = database + u"-wal"_s;
        const QString backup = takeBackup(s);
        ASSERT_TRUE(s.openShiftAndLogOn());
        bill(s, 2);
        ASSERT_EQ(::rename(QFile::encodeName(backup).constData(), QFile::encodeName(database).constData()), 0);

        if (noticed == Noticed::BeforeTheStop) {
            bill(s, 1, 2);
            ASSERT_TRUE(s.server.terminate());
            EXPECT_TRUE(s.server.output().contains(u"is another file now (replaced)"_s))
                << s.server.output().toStdString();
            EXPECT_LE(QFileInfo(log).size(), 32) << "the old file's writes are left in the log at the path";
            EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing"_s), u"0"_s) << "the backup took the old file's writes";
        } else {
            ASSERT_TRUE(s.server.killHard());
            ASSERT_GT(QFileInfo(log).size(), 32);
            EXPECT_FALSE(s.restart());
            const QString said = s.server.output();
            EXPECT_TRUE(said.contains(u"The write-ahead log %1 holds writes of another database file, not of %2"_s
                                          .arg(log, database)))
                << said.toStdString();
            EXPECT_GT(QFileInfo(log).size(), 32) << "the start changes nothing";
        }
    }
}

// A desk's close of the shift that the store cannot take changes nothing: the
// shift stays open in the rows and in memory, and the failure says why.
TEST(HeldStoreOverTheWire, AShiftCloseTheStoreCannotTakeChangesNothingAndSaysWhy)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3));
    ASSERT_TRUE(s.openShiftAndLogOn());
    ConnectionPtr editor = holdWriteLock(s);
    const DispatchResult closed = s.console->hub->call(u"closeShiftNow"_s, {});
    ASSERT_FALSE(closed.ok());
    EXPECT_TRUE(closed.error().description.contains(u"locked"_s)) << closed.error().description.toStdString();
    const DispatchResult open = s.console->hub->get(u"isActiveShift"_s);
    ASSERT_TRUE(open.ok());
    EXPECT_TRUE(toBoolean(open.value()).value_or(false));
    EXPECT_EQ(s.lastAttributes()[StateField], u"1"_s) << "the station still bills";
    ASSERT_TRUE(editor->executeScript(u"ROLLBACK"_s));
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Shifts WHERE sOpen <> 0"_s), u"1"_s);

    const DispatchResult closedNow = s.console->hub->call(u"closeShiftNow"_s, {});
    EXPECT_TRUE(closedNow.ok());
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Shifts WHERE sOpen <> 0"_s), u"0"_s);
}

} // namespace
} // namespace ov
