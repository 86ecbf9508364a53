// README's "First start" as a new cafe follows it: its sqlite3 recipes, taken
// from README as they stand and run by the shell on the database of a first
// start, let a customer log on at a workstation over the wire.
#include "tests/e2e/BillingServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::BillingServer;
using test::FakeWorkstation;
using test::StateField;

// The names README's recipes write.
const QString Employee = u"anna"_s;
const QString EmployeePassword = u"anna-password"_s;
const QString CustomerLogon = u"1|guest|guest-password|0||0|"_s;
const QString LogOff = u"2|"_s;
const QString Station = u"PC01"_s;

QString textOfFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

// The indented command blocks of README's "First start" that call sqlite3, in order.
QStringList readmeRecipes()
{
    const QString text = textOfFile(QStringLiteral(OV_README));
    const qsizetype start = text.indexOf(u"\n## First start\n"_s);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(u"\n## "_s, start + 1);
    const QStringList lines = text.mid(start, end < 0 ? -1 : end - start).split(u'\n');
    // A block inside a list item is indented past the item's text (three blanks) by four more.
    static const QRegularExpression blockLine(u"^ {7}"_s);
    QStringList blocks;
    QStringList block;
    const auto close = [&] {
        const QString joined = block.join(u'\n');
        if (joined.contains(u"sqlite3 "_s))
            blocks << joined;
        block.clear();
    };
    for (const QString& line : lines) {
        if (blockLine.match(line).hasMatch())
            block << line;
        else if (!block.isEmpty())
            close();
    }
    if (!block.isEmpty())
        close();
    return blocks;
}

// Runs each recipe with the shell from a tree's root whose build/program is
// the server's program folder, as a reader at the root of the tree runs it.
::testing::AssertionResult runRecipes(const QString& programFolder)
{
    const QStringList recipes = readmeRecipes();
    if (recipes.isEmpty())
        return ::testing::AssertionFailure() << "README holds no sqlite3 recipe under \"First start\"";
    QTemporaryDir root;
    if (!QDir(root.path()).mkdir(u"build"_s) || !QFile::link(programFolder, root.filePath(u"build/program"_s)))
        return ::testing::AssertionFailure() << "no tree root";
    for (const QString& recipe : recipes) {
        QProcess shell;
        shell.setWorkingDirectory(root.path());
        shell.start(u"bash"_s, {u"-eu"_s, u"-c"_s, recipe});
        if (!shell.waitForFinished(30000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
            return ::testing::AssertionFailure() << recipe.toStdString() << "\n"
                                                 << shell.readAllStandardError().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Logs README's customer on at a new client, logs the customer off again, and
// checks the session's bill and account: one minute at 2.00 an hour, taken
// from the 5.00 paid in.
void logOnAndOff(BillingServer& s)
{
    ASSERT_TRUE(s.openShift(Employee, EmployeePassword));
    ASSERT_TRUE(s.connect(s.client, Station));
    ASSERT_TRUE(s.logOn(*s.client, CustomerLogon));
    EXPECT_TRUE(s.client->receivedWithCode(15).isEmpty()) << s.client->receivedWithCode(15).join(u'\n').toStdString();
    EXPECT_EQ(s.lastAttributes()[StateField], u"1"_s);
    EXPECT_EQ(s.minutesCharged(), 1);
    EXPECT_EQ(s.one(u"SELECT bCustomer, bCustomerGroup, bWsName FROM Billing"_s), u"guest|Customers|PC01"_s);

    const int attributesBefore = s.client->receivedWithCode(0).size();
    s.client->send(LogOff);
    ASSERT_TRUE(s.client->waitForCode(0, attributesBefore + 1));
    EXPECT_NE(s.lastAttributes()[StateField], u"1"_s);
    // The group closes the bill at the session's end and charges the account.
    const QString account = u"SELECT cTotalAmount, cTotalPayment FROM Customers WHERE cID = 'guest'"_s;
    EXPECT_TRUE(test::runEventsUntil([&] { return s.one(account) == u"0.0333|5"_s; }, 10000)) << s.one(account).toStdString();
    EXPECT_EQ(s.one(u"SELECT bIsBill, bOpen, bAmount FROM Billing"_s), u"True|False|0.0333"_s);
}

TEST(FirstStartRecipes, WrittenWithTheServerStoppedLetACustomerLogOnAfterTheRestart)
{
    BillingServer s;
    ASSERT_TRUE(s.server.start()) << s.server.output().toStdString();
    // A workstation that said hello before its group existed.
    std::unique_ptr<FakeWorkstation> early;
    ASSERT_TRUE(s.connect(early, Station));
    early.reset();
    ASSERT_TRUE(s.server.terminate());

    ASSERT_TRUE(runRecipes(s.server.folder()));
    ASSERT_TRUE(s.restart());
    logOnAndOff(s);
    EXPECT_TRUE(s.server.terminate());
}

TEST(FirstStartRecipes, WrittenWhileTheServerRunsTakeEffectThroughTheReloadMembers)
{
    BillingServer s;
    ASSERT_TRUE(s.restart());
    ASSERT_TRUE(runRecipes(s.server.folder()));
    // What a page calls as Orvane: the server's connection object.
    for (const char* reload : {"ReloadPriceLists", "ReloadRates"})
        ASSERT_TRUE(s.console->connection->call(QString::fromLatin1(reload)).ok()) << reload;
    logOnAndOff(s);
    EXPECT_TRUE(s.server.terminate());
}

// What a logged-on client's station says now: "1" while it bills.
QString stateOf(const FakeWorkstation& station)
{
    return BillingServer::lastAttributesOf(station).value(StateField);
}

// The minutes charged on the computer-use line of the customer's latest bill.
QString minutesOf(const BillingServer& s, const QString& customer)
{
    return s.one(u"SELECT bdServiceQuantity FROM BillingDetails WHERE bdServiceType = 1 AND bdBill ="
                 u" (SELECT MAX(bID) FROM Billing WHERE bCustomer = '%1')"_s.arg(customer));
}

// README's customer, logged on a minute and a half before the year ends, goes
// on billing past midnight and logs on again the next day. A customer row
// without cExpirationDays (0: the activation day only) is logged off at the
// first minute after midnight and refused the next day, as README says.
TEST(FirstStartRecipes, TheRecipesCustomerBillsPastMidnightAndLogsOnAgainTheNextDay)
{
    const QString dailyLogon = u"1|daily|daily-password|0||0|"_s;
    BillingServer s;
    s.clockStart = u"2026-12-31T23:58:30"_s;
    ASSERT_TRUE(s.server.start()) << s.server.output().toStdString();
    ASSERT_TRUE(s.server.terminate());
    ASSERT_TRUE(runRecipes(s.server.folder()));
    ASSERT_TRUE(s.server.runSql(u"INSERT INTO Customers (cID, cPassword, cEnabled, CGroup, cTotalPayment)"
                                u" VALUES ('daily', 'daily-password', -1, 'Customers', 50000)"_s));
    ASSERT_TRUE(s.restart());
    ASSERT_TRUE(s.openShift(Employee, EmployeePassword));
    std::unique_ptr<FakeWorkstation> second;
    ASSERT_TRUE(s.connect(s.client, test::ClientName));
    ASSERT_TRUE(s.connect(second, u"PC2"_s));
    ASSERT_TRUE(s.logOn(*s.client, CustomerLogon));
    ASSERT_TRUE(s.logOn(*second, dailyLogon));
    // Each minute brings both stations an attribute message.
    int guestMessages = s.client->receivedWithCode(0).size();
    int dailyMessages = second->receivedWithCode(0).size();
    const auto aMinuteLater = [&] {
        s.advanceOneMinute();
        return s.client->waitForCode(0, ++guestMessages) && second->waitForCode(0, ++dailyMessages);
    };

    ASSERT_TRUE(aMinuteLater()); // 23:59:30, the year's last minute
    EXPECT_EQ(stateOf(*second), u"1"_s);
    EXPECT_EQ(minutesOf(s, u"daily"_s), u"2"_s);
    ASSERT_TRUE(aMinuteLater()); // 00:00:30 on New Year's Day
    EXPECT_EQ(stateOf(*s.client), u"1"_s) << "README's customer goes on billing";
    EXPECT_EQ(minutesOf(s, u"guest"_s), u"3"_s);
    EXPECT_NE(stateOf(*second), u"1"_s) << "a 0-day account ends at midnight";
    EXPECT_EQ(minutesOf(s, u"daily"_s), u"2"_s) << "the minute after midnight is not charged";

    // The next day: README's customer logs off and on again; the 0-day account is refused.
    s.client->send(LogOff);
    ASSERT_TRUE(s.client->waitForCode(0, ++guestMessages));
    ASSERT_TRUE(s.logOn(*s.client, CustomerLogon));
    EXPECT_TRUE(s.client->receivedWithCode(15).isEmpty()) << s.client->receivedWithCode(15).join(u'\n').toStdString();
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing WHERE bCustomer = 'guest'"_s), u"2"_s);
    second->send(dailyLogon);
    ASSERT_TRUE(second->waitForCode(15));
    EXPECT_TRUE(second->receivedWithCode(15).last().startsWith(u"15|1013|"_s))
        << second->receivedWithCode(15).last().toStdString();
    EXPECT_TRUE(s.server.terminate());
}

TEST(FirstStartRecipes, ARestartEndsTheOpenShiftAndTheNextShiftClosesItsRow)
{
    BillingServer s;
    ASSERT_TRUE(s.restart());
    ASSERT_TRUE(runRecipes(s.server.folder()));
    ASSERT_TRUE(s.openShift(Employee, EmployeePassword));
    ASSERT_TRUE(s.server.terminate());

    ASSERT_TRUE(s.restart());
    EXPECT_EQ(s.console->hub->get(u"isActiveShift"_s).value(), Variant(false));
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Shifts WHERE sOpen = -1"_s), u"1"_s);
    ASSERT_TRUE(s.openShift(Employee, EmployeePassword));
    // The old row is closed; the new one is the one open.
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Shifts"_s), u"2"_s);
    EXPECT_EQ(s.one(u"SELECT sID FROM Shifts WHERE sOpen = -1"_s), s.one(u"SELECT MAX(sID) FROM Shifts"_s));
    EXPECT_EQ(s.console->hub->get(u"isActiveShift"_s).value(), Variant(true));
    EXPECT_TRUE(s.server.terminate());
}

TEST(FirstStartRecipes, TheLastLineOfTheRunScriptNamesTheReadmeSection)
{
    const QStringList script = textOfFile(QStringLiteral(OV_RUN_SCRIPT)).split(u'\n');
    const auto last = std::find_if(script.rbegin(), script.rend(), [](const QString& line) {
        return line.startsWith(u"echo "_s);
    });
    ASSERT_NE(last, script.rend());
    const QRegularExpressionMatch section = QRegularExpression(uR"(\\"([^"\\]+)\\")"_s).match(*last);
    ASSERT_TRUE(section.hasMatch()) << last->toStdString();
    EXPECT_EQ(section.captured(1), u"First start"_s);
    EXPECT_TRUE(textOfFile(QStringLiteral(OV_README)).contains(u"\n## "_s + section.captured(1) + u'\n'));
}

} // namespace
} // namespace ov
