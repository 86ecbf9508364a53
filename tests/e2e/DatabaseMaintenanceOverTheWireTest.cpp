// Compaction, backup and restore asked for over the local socket, as the
// administration pages ask, while the server runs with bills and a client.
#include "server/datastore/Connection.h"
#include "server/datastore/Recordset.h"
#include "tests/e2e/BillingServer.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

const QString Succeeded = u"The database was successfully repaired."_s;
const QString FailedStart = u"The operation failed!\r"_s;
const QString BillRows = u"SELECT bID, bWsName, bCustomer FROM Billing ORDER BY bID"_s;

QString bills(int count, const QString& wsName)
{
    return uR"(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO Billing (bWsName, bIsBill) SELECT '%2', -1 FROM n;
    )"_s.arg(count).arg(wsName);
}

QStringList rowsOf(const QString& file, const QString& sql)
{
    QStringList result;
    const ConnectionPtr db = Connection::create();
    if (!db->open(file))
        return {u"<cannot open>"_s};
    const RecordsetPtr rs = db->execute(sql);
    for (; rs->isOpen() && !rs->eof(); rs->moveNext())
        result << textOf(rs->value(0)) + u'|' + textOf(rs->value(1)) + u'|' + textOf(rs->value(2));
    return result;
}

// A maintenance call made by a console of its own, on a thread of its own,
// which waits there for the answer while the test goes on.
class CallOnItsOwn {
public:
    CallOnItsOwn(const ServerUnderTest& server, QString member, Arguments args)
        : thread_([this, socket = server.socketPath(), code = server.accessCode(), member = std::move(member),
                   args = std::move(args)] {
              rpc::ObjectClient client;
              if (!client.connectToServer(socket, code)) {
                  answer_ = u"<not connected>"_s;
              } else {
                  const DispatchResult created = client.create(u"OVServer2004.OVConnection"_s);
                  const DispatchResult said = created.ok() ? created.value().asObject()->call(member, args) : created;
                  answer_ = said.ok() ? said.value().asString() : u"<error> "_s + said.error().description;
              }
              answered_ = true;
          })
    {
    }
    ~CallOnItsOwn()
    {
        if (thread_.joinable())
            thread_.join();
    }

    bool answered() const { return answered_; }
    QString answer()
    {
        if (thread_.joinable())
            thread_.join();
        return answer_;
    }

private:
    std::atomic<bool> answered_{false};
    QString answer_;
    std::thread thread_;
};

class DatabaseMaintenanceOverTheWire : public ::testing::Test {
protected:
    QString call(const QString& member, const QString& argument = {})
    {
        const DispatchResult result = argument.isNull()
            ? billing.console->connection->call(member)
            : billing.console->connection->call(member, {Variant(argument)});
        EXPECT_TRUE(result.ok()) << result.error().description.toStdString();
        return result.ok() ? result.value().asString() : QString();
    }

    QStringList liveBills() const { return billing.server.rows(BillRows); }
    QString folder(const QString& name) const { return billing.server.file(name); }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    bool hook(const QString& member)
    {
        const DispatchResult said = billing.hooks->call(member);
        return said.ok() && (said.value().isEmpty() || said.value().asBool());
    }
    bool copyHeld() { return runEventsUntil([&] { return hook(u"MaintenanceCopyWaiting"_s); }, 30000); }

    // A desk payment into an account, as the console's pages make it: its
    // result, the text it gave back and the id of its row.
    struct Paid {
        std::int32_t result = -1;
        QString said;
        std::int32_t id = 0;
    };
    Paid pay(const QString& customer, double amount)
    {
        Arguments args{Variant(customer), Variant(amount), Variant(QString()), Variant(std::int32_t{0})};
        const DispatchResult paid = billing.console->hub->invoke(u"CustomerPayment"_s, CallKind::Method, args);
        if (!paid.ok())
            return {-1, paid.error().description, 0};
        return {std::int32_t(toLong(paid.value()).value_or(-1)), textOf(args[2]),
                std::int32_t(toLong(args[3]).value_or(0))};
    }
    // The payment rows: id, customer and amount paid.
    QStringList payments() const
    {
        return billing.server.rows(u"SELECT bID, bCustomer, bPayment FROM Billing WHERE bPayment <> 0 ORDER BY bID"_s);
    }
    // A compaction asked for on a console of its own, its copy held.
    std::unique_ptr<CallOnItsOwn> heldCompaction()
    {
        if (!hook(u"HoldMaintenanceCopy"_s))
            return nullptr;
        auto compaction = std::make_unique<CallOnItsOwn>(billing.server, u"CompactRepairDatabase"_s, Arguments{});
        if (!copyHeld())
            return nullptr;
        return compaction;
    }
    // Three earlier bills and a shift open, then the compaction held; `next`
    // is the bill id due next.
    std::unique_ptr<CallOnItsOwn> heldCompactionAfterBills(std::int32_t& next)
    {
        if (!billing.start(0, BillingServer::Time::TestHooks, bills(3, u"PC9"_s)) || !billing.openShift())
            return nullptr;
        next = nextBillId();
        return heldCompaction();
    }
    DispatchResult payBill(std::int32_t id, double amount, bool close)
    {
        return billing.console->hub->call(u"BillPayment"_s,
                                          {Variant(id), Variant(amount), Variant(std::int16_t(close ? -1 : 0))});
    }
    std::int32_t nextBillId() const { return billing.one(u"SELECT MAX(bID) FROM Billing"_s).toInt() + 1; }
    QString paidByAnn() const { return billing.one(u"SELECT cTotalPayment FROM Customers WHERE cID = 'ann'"_s); }
    QString movementsOfAnn() const
    {
        return billing.one(u"SELECT COUNT(*) FROM CustomerAccountUpdates WHERE cauCustomer = 'ann'"_s);
    }

    BillingServer billing;
};

TEST_F(DatabaseMaintenanceOverTheWire, ABackupRestoresTheEarlierRowsAndTheServerGoesOn)
{
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks, bills(3, u"PC9"_s)));
    ASSERT_TRUE(QDir(billing.server.folder()).mkpath(u"backups"_s));
    ASSERT_TRUE(QDir(billing.server.folder()).mkpath(u"html"_s));
    const QStringList earlier = liveBills();
    ASSERT_EQ(earlier.size(), 3);

    EXPECT_EQ(call(u"BackupDatabase"_s, folder(u"backups"_s)), Succeeded);
    const QStringList made = QDir(folder(u"backups"_s)).entryList({u"ov2004_*.mdb"_s}, QDir::Files);
    ASSERT_EQ(made.size(), 1);
    const QString backup = folder(u"backups/"_s + made.front());
    EXPECT_EQ(rowsOf(backup, BillRows), earlier);

    ASSERT_TRUE(billing.openShiftAndLogOn());
    ASSERT_EQ(liveBills().size(), 4);
    const QStringList withLogon = liveBills();

    for (const QString& location : {folder(u"missing"_s), folder(u"html"_s)}) {
        const QString answer = call(u"BackupDatabase"_s, location);
        EXPECT_TRUE(answer.startsWith(FailedStart)) << answer.toStdString();
    }
    EXPECT_TRUE(QDir(folder(u"html"_s)).isEmpty());

    QFile whole(backup);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    writeFile(u"truncated.mdb"_s, whole.readAll().left(whole.size() / 2));
    writeFile(u"notes.mdb"_s, "these are not the bills\n");
    for (const QString& name : {u"notes.mdb"_s, u"truncated.mdb"_s}) {
        const QString answer = call(u"RestoreDatabase"_s, folder(name));
        EXPECT_TRUE(answer.startsWith(FailedStart)) << answer.toStdString();
        EXPECT_EQ(liveBills(), withLogon);
    }

    billing.client.reset(); // the client goes; the bill it left stays open
    // Until the server has seen it go, its session still runs and holds the restore up.
    ASSERT_TRUE(runEventsUntil([&] { return billing.one(u"SELECT COUNT(*) FROM Billing WHERE bIsBill = 0"_s) == u"0"_s; },
                               10000));
    EXPECT_EQ(call(u"RestoreDatabase"_s, backup), Succeeded);
    EXPECT_EQ(liveBills(), earlier);
    std::unique_ptr<FakeWorkstation> again;
    ASSERT_TRUE(billing.connect(again, ClientName));
    EXPECT_TRUE(billing.logOn(*again));
    EXPECT_EQ(liveBills().size(), 4);
}

// The bill of a running session lives in the server's memory: a restore asked
// meanwhile is refused and names it, and the session goes on to a normal close.
TEST_F(DatabaseMaintenanceOverTheWire, ARestoreWhileAWorkstationBillsIsRefusedAndTheBillClosesNormally)
{
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(QDir(billing.server.folder()).mkpath(u"backups"_s));
    EXPECT_EQ(call(u"BackupDatabase"_s, folder(u"backups"_s)), Succeeded);
    const QString backup = folder(u"backups/"_s + QDir(folder(u"backups"_s)).entryList({u"*.mdb"_s}).value(0));

    ASSERT_TRUE(billing.openShiftAndLogOn());
    billing.advanceOneMinute();
    const QString bill = billing.one(u"SELECT bID FROM Billing"_s);
    const QString answer = call(u"RestoreDatabase"_s, backup);
    EXPECT_TRUE(answer.startsWith(FailedStart)) << answer.toStdString();
    EXPECT_TRUE(answer.contains(u"PC1 (bill %1)"_s.arg(bill))) << answer.toStdString();

    billing.advanceOneMinute();
    EXPECT_TRUE(runEventsUntil([&] { return billing.minutesCharged() == 3; }, 5000)) << billing.minutesCharged();
    const DispatchResult ws = billing.console->hub->get(u"Item"_s, {Variant(ClientName)});
    ASSERT_TRUE(ws.ok() && ws.value().asObject());
    ASSERT_TRUE(ws.value().asObject()->call(u"logoffUser"_s).ok());
    const QString counter = billing.one(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"_s);
    EXPECT_EQ(billing.one(u"SELECT bID, bIsBill, bOpen, bSynchID FROM Billing"_s),
              u"%1|True|True|%2"_s.arg(bill, counter));
    EXPECT_EQ(billing.minutesCharged(), 3);

    EXPECT_EQ(call(u"RestoreDatabase"_s, backup), Succeeded) << "no bill is held any more";
    EXPECT_TRUE(liveBills().isEmpty());
}

TEST_F(DatabaseMaintenanceOverTheWire, CompactionKeepsTheRowsAndNeverHandsOutABillIdAgain)
{
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks, bills(501, u"PC9"_s)));
    billing.server.runSql(u"DELETE FROM Billing WHERE bID = 501"_s);
    const QStringList before = liveBills();

    // A copy a killed compaction left is removed and said, never taken for the database.
    writeFile(u"ov2004Rep.mdb"_s, "left by an earlier compaction");
    EXPECT_EQ(call(u"CompactRepairDatabase"_s), Succeeded);
    EXPECT_EQ(liveBills(), before);
    EXPECT_EQ(billing.one(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE "
                          "'The copy %ov2004Rep.mdb that an earlier compaction left unfinished was removed%'"_s),
              u"1"_s);

    EXPECT_EQ(call(u"CompactRepairDatabase"_s), Succeeded);
    EXPECT_FALSE(QFile::exists(folder(u"ov2004Rep.mdb"_s)));
    EXPECT_EQ(liveBills(), before);

    ASSERT_TRUE(billing.openShiftAndLogOn());
    EXPECT_EQ(billing.one(u"SELECT MAX(bID) FROM Billing WHERE bCustomer = 'ann'"_s), u"502"_s);
}

// The compaction's copy held: the station bills on, its ping and the
// console's calls are answered and the minute passes, a second call is
// refused; the compaction is answered once its copy is in place, and the
// minute billed meanwhile is stored there once.
TEST_F(DatabaseMaintenanceOverTheWire, AStationBillsAndIsAnsweredWhileACompactionsCopyIsHeld)
{
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(billing.openShiftAndLogOn());
    billing.advanceOneMinute();
    ASSERT_TRUE(hook(u"HoldMaintenanceCopy"_s));

    CallOnItsOwn compaction(billing.server, u"CompactRepairDatabase"_s, {});
    ASSERT_TRUE(copyHeld());
    const Variant heardBefore = billing.connectTimer();
    billing.advanceOneMinute();
    EXPECT_FALSE(billing.connectTimer() == heardBefore) << "the station's ping was read";
    for (const QString& member : {u"CompactRepairDatabase"_s, u"RestoreDatabase"_s}) {
        const QString refused = member == u"RestoreDatabase"_s ? call(member, folder(u"ov2004.mdb"_s)) : call(member);
        EXPECT_TRUE(refused.startsWith(FailedStart) && refused.contains(u"only one runs at a time"_s))
            << refused.toStdString();
    }
    // Opening the held file would wait for it on the loop: refused at once.
    const DispatchResult opened = billing.console->connection->call(u"GetConnection"_s, {Variant(folder(u"ov2004.mdb"_s))});
    EXPECT_FALSE(opened.ok());
    EXPECT_TRUE(opened.error().description.contains(u"being compacted or restored"_s))
        << opened.error().description.toStdString();
    EXPECT_FALSE(compaction.answered());

    ASSERT_TRUE(hook(u"ReleaseMaintenanceCopy"_s));
    EXPECT_EQ(compaction.answer(), Succeeded);
    EXPECT_TRUE(runEventsUntil([&] { return billing.minutesCharged() == 3; }, 5000)) << billing.minutesCharged();
    const DispatchResult ws = billing.console->hub->get(u"Item"_s, {Variant(ClientName)});
    ASSERT_TRUE(ws.ok() && ws.value().asObject());
    ASSERT_TRUE(ws.value().asObject()->call(u"logoffUser"_s).ok());
    EXPECT_EQ(billing.minutesCharged(), 3);
    EXPECT_EQ(billing.one(u"SELECT bIsBill FROM Billing"_s), u"True"_s);
    EXPECT_FALSE(QFile::exists(folder(u"ov2004Rep.mdb"_s)));
}

// While a compaction's copy is held, a payment of a bill the file did not
// hold open at the desk is refused saying that nothing was taken and why,
// and a logon with the right password is refused as the server's error
// (1009), never as a wrong password.
TEST_F(DatabaseMaintenanceOverTheWire, DuringACompactionsCopyTheDeskIsToldNothingWasTakenAndALogonIsNoWrongPassword)
{
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(billing.openShift());
    ASSERT_TRUE(billing.connect(billing.client, ClientName));
    const QString openBill = billing.one(u"SELECT MAX(bID) FROM Billing"_s);
    const QString paymentsBefore = billing.one(u"SELECT COUNT(*) FROM Billing WHERE bPayment <> 0"_s);
    ASSERT_TRUE(hook(u"HoldMaintenanceCopy"_s));
    CallOnItsOwn compaction(billing.server, u"CompactRepairDatabase"_s, {});
    ASSERT_TRUE(copyHeld());

    const DispatchResult billPaid = billing.console->hub->call(
        u"BillPayment"_s, {Variant(std::int32_t{1}), Variant(5.0), Variant(std::int16_t{0})});
    ASSERT_FALSE(billPaid.ok());
    EXPECT_TRUE(billPaid.error().description.startsWith(u"No payment was taken for bill 1: the database file is "
                                                         "being compacted"_s))
        << billPaid.error().description.toStdString();

    const int answersBefore = billing.client->receivedWithCode(15).size();
    billing.client->send(Logon);
    ASSERT_TRUE(billing.client->waitForCode(15, answersBefore + 1)) << billing.client->received().join(u'\n').toStdString();
    EXPECT_TRUE(billing.client->receivedWithCode(15).last().startsWith(u"15|1009|"_s))
        << billing.client->receivedWithCode(15).last().toStdString();

    ASSERT_TRUE(hook(u"ReleaseMaintenanceCopy"_s));
    EXPECT_EQ(compaction.answer(), Succeeded);
    EXPECT_EQ(billing.one(u"SELECT COUNT(*) FROM Billing WHERE bPayment <> 0"_s), paymentsBefore);
    EXPECT_EQ(billing.one(u"SELECT MAX(bID) FROM Billing"_s), openBill);
}

// While a compaction's copy is held the desk takes money: each payment into
// an account is kept on disk and answered at once, with the id its row gets;
// once the copy is in place the rows are in the new file under those ids,
// once each, the account moved for each, and the ids go on after them. An
// account the file does not hold, or an amount out of range, is refused
// saying so, and nothing of it is stored.
TEST_F(DatabaseMaintenanceOverTheWire, ADeskPaymentDuringACompactionsCopyIsAnsweredAndStoredOnceInTheNewFile)
{
    std::int32_t next = 0;
    const std::unique_ptr<CallOnItsOwn> held = heldCompactionAfterBills(next);
    ASSERT_TRUE(held);
    CallOnItsOwn& compaction = *held;

    const Paid first = pay(u"ann"_s, 5.0);
    EXPECT_EQ(first.result, 0) << first.said.toStdString();
    EXPECT_EQ(first.id, next);
    const Paid second = pay(u"ann"_s, 2.5);
    EXPECT_EQ(second.result, 0) << second.said.toStdString();
    EXPECT_EQ(second.id, next + 1);
    const Paid unknown = pay(u"zed"_s, 1.0);
    EXPECT_EQ(unknown.result, 3251);
    EXPECT_TRUE(unknown.said.startsWith(u"No payment was taken: "_s)) << unknown.said.toStdString();
    const Paid tooLarge = pay(u"ann"_s, 1e300);
    EXPECT_EQ(tooLarge.result, 6) << tooLarge.said.toStdString();
    EXPECT_TRUE(tooLarge.said.contains(u"out of range"_s)) << tooLarge.said.toStdString();
    EXPECT_FALSE(compaction.answered());

    ASSERT_TRUE(hook(u"ReleaseMaintenanceCopy"_s));
    EXPECT_EQ(compaction.answer(), Succeeded);
    EXPECT_EQ(payments(), (QStringList{u"%1|ann|5"_s.arg(next), u"%1|ann|2.5"_s.arg(next + 1)}));
    EXPECT_EQ(paidByAnn(), u"9.5"_s);
    EXPECT_EQ(movementsOfAnn(), u"2"_s);

    const Paid after = pay(u"ann"_s, 1.0);
    EXPECT_EQ(after.result, 0) << after.said.toStdString();
    EXPECT_EQ(after.id, next + 2);
    ASSERT_TRUE(billing.server.terminate());
    EXPECT_FALSE(QFile::exists(folder(u"ov2004.mdb-kept"_s))) << "nothing waits for the next start";
}

// While a compaction's copy is held the desk pays a bill open at the desk:
// a payment that leaves it open and then one that closes it onto the account
// are kept on disk and answered; a third finds it closed and is refused, and
// so is a payment of a running session's bill (its row cannot be read now),
// each saying nothing was taken. Once the copy is in place the bill holds the
// last payment and is closed, and the account moved once.
TEST_F(DatabaseMaintenanceOverTheWire, ABillPaymentDuringACompactionsCopyIsAnsweredAndWrittenOnceInTheNewFile)
{
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks,
                              u"INSERT INTO Billing (bID, bCustomer, bIsBill, bOpen, bAmount, bPayment, bLoyaltyPoints,"
                              " bLPPayment) VALUES (7, 'ann', -1, -1, 30000, 0, 0, 0);"_s));
    ASSERT_TRUE(billing.openShiftAndLogOn());
    const std::int32_t running = nextBillId() - 1;
    ASSERT_GT(running, 7);
    ASSERT_TRUE(hook(u"HoldMaintenanceCopy"_s));
    CallOnItsOwn compaction(billing.server, u"CompactRepairDatabase"_s, {});
    ASSERT_TRUE(copyHeld());

    const DispatchResult part = payBill(7, 1.0, false);
    EXPECT_TRUE(part.ok()) << part.error().description.toStdString();
    const DispatchResult closing = payBill(7, 3.0, true);
    EXPECT_TRUE(closing.ok()) << closing.error().description.toStdString();
    for (const std::int32_t refusedBill : {7, running}) {
        const DispatchResult refused = payBill(refusedBill, 3.0, true);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().description.startsWith(u"No payment was taken for bill %1"_s.arg(refusedBill)))
            << refused.error().description.toStdString();
    }

    ASSERT_TRUE(hook(u"ReleaseMaintenanceCopy"_s));
    EXPECT_EQ(compaction.answer(), Succeeded);
    EXPECT_EQ(billing.server.rows(u"SELECT bPayment, bOpen, bAmount FROM Billing WHERE bID = 7"_s),
              QStringList{u"3|False|3"_s});
    EXPECT_EQ(billing.one(u"SELECT cTotalAmount || '/' || cTotalPayment FROM Customers WHERE cID = 'ann'"_s),
              u"30000/50000"_s);
    EXPECT_EQ(movementsOfAnn(), u"1"_s);
}

// A payment answered while the compaction's copy is held is on disk: a kill
// during the copy loses nothing. The next start writes it under the id it was
// answered with, once, and the start after that nothing more; the ids go on
// after it, and the next compaction runs.
TEST_F(DatabaseMaintenanceOverTheWire, ADeskPaymentAnsweredDuringACompactionsCopyOutlivesAKill)
{
    std::int32_t next = 0;
    const std::unique_ptr<CallOnItsOwn> held = heldCompactionAfterBills(next);
    ASSERT_TRUE(held);
    CallOnItsOwn& compaction = *held;
    const Paid paid = pay(u"ann"_s, 5.0);
    ASSERT_EQ(paid.result, 0) << paid.said.toStdString();
    EXPECT_EQ(paid.id, next);

    ASSERT_TRUE(billing.server.killHard());
    EXPECT_NE(compaction.answer(), Succeeded);
    const QStringList stored{u"%1|ann|5"_s.arg(next)};
    ASSERT_TRUE(billing.restart());
    EXPECT_EQ(payments(), stored);
    EXPECT_EQ(paidByAnn(), u"7"_s);
    EXPECT_EQ(movementsOfAnn(), u"1"_s);

    ASSERT_TRUE(billing.server.terminate());
    ASSERT_TRUE(billing.restart());
    EXPECT_EQ(payments(), stored);
    EXPECT_EQ(paidByAnn(), u"7"_s);
    EXPECT_EQ(pay(u"ann"_s, 1.0).id, next + 1);
    EXPECT_EQ(call(u"CompactRepairDatabase"_s), Succeeded);
}

// The server stopped while the compaction's copy is held: the copy is
// abandoned and removed, the live file goes on, and the minute billed
// meanwhile is written into it at the stop, once; nothing waits in the journal.
TEST_F(DatabaseMaintenanceOverTheWire, AStopWhileACompactionsCopyIsHeldAbandonsItAndWritesTheMoney)
{
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(billing.openShiftAndLogOn());
    billing.advanceOneMinute();
    ASSERT_TRUE(hook(u"HoldMaintenanceCopy"_s));

    CallOnItsOwn compaction(billing.server, u"CompactRepairDatabase"_s, {});
    ASSERT_TRUE(copyHeld());
    billing.advanceOneMinute();
    ASSERT_TRUE(billing.server.terminate());
    const QString answer = compaction.answer();
    EXPECT_TRUE(answer.contains(u"abandoned"_s) || answer.startsWith(u"<error>"_s)) << answer.toStdString();
    EXPECT_FALSE(answer.contains(Succeeded)) << answer.toStdString();
    EXPECT_FALSE(QFile::exists(folder(u"ov2004Rep.mdb"_s)));
    EXPECT_EQ(billing.minutesCharged(), 3);
    EXPECT_EQ(billing.one(u"SELECT COUNT(*) FROM Billing"_s), u"1"_s);
    EXPECT_FALSE(QFile::exists(folder(u"ov2004.mdb-kept"_s))) << "nothing waits for the next start";
}

// The same for a restore: the console and the station are answered while
// its copy is held, and the restore once the restored file is in place. A
// payment meanwhile is refused: the restored file replaces the accounts it
// would go to.
TEST_F(DatabaseMaintenanceOverTheWire, TheServerAnswersWhileARestoresCopyIsHeld)
{
    ASSERT_TRUE(billing.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(QDir(billing.server.folder()).mkpath(u"backups"_s));
    EXPECT_EQ(call(u"BackupDatabase"_s, folder(u"backups"_s)), Succeeded);
    const QString backup = folder(u"backups/"_s + QDir(folder(u"backups"_s)).entryList({u"*.mdb"_s}).value(0));
    ASSERT_TRUE(billing.openShift());
    ASSERT_TRUE(billing.connect(billing.client, ClientName));
    ASSERT_TRUE(hook(u"HoldMaintenanceCopy"_s));

    CallOnItsOwn restore(billing.server, u"RestoreDatabase"_s, {Variant(backup)});
    ASSERT_TRUE(copyHeld());
    ASSERT_TRUE(billing.advance(1)) << "the station last spoke a second ago";
    const Variant heardBefore = billing.connectTimer();
    billing.advanceOneMinute();
    EXPECT_FALSE(billing.connectTimer() == heardBefore) << "the station's ping was read";
    EXPECT_TRUE(call(u"CompactRepairDatabase"_s).contains(u"only one runs at a time"_s));
    // The restored file replaces the accounts: a payment now is refused, saying nothing was taken.
    const Paid refused = pay(u"ann"_s, 5.0);
    EXPECT_EQ(refused.result, 3251);
    EXPECT_TRUE(refused.said.startsWith(u"No payment was taken: the database takes no writes now"_s))
        << refused.said.toStdString();
    EXPECT_FALSE(refused.said.contains(u"kept"_s)) << refused.said.toStdString();
    EXPECT_FALSE(restore.answered());

    ASSERT_TRUE(hook(u"ReleaseMaintenanceCopy"_s));
    EXPECT_EQ(restore.answer(), Succeeded);
    EXPECT_FALSE(QFile::exists(folder(u"ov2004Restore.mdb"_s)));
    EXPECT_EQ(billing.one(u"SELECT COUNT(*) FROM Shifts"_s), u"0"_s) << "the backup was made before the shift";
    EXPECT_EQ(payments(), QStringList());
}

} // namespace
} // namespace ov::test
