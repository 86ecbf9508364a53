// A shift run from start to end with the example pages of docs/pages, as a
// new cafe copies them into its program folder: the real server runs them
// and the real console shows them under an X server of its own.
#include "tests/support/ConsoleUnderTest.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

const QString messageBoxTitle = u"DE Vidovur"_s;

bool copyDocPages(const ServerUnderTest& server)
{
    const QDir docs(QStringLiteral(OV_DOC_PAGES));
    bool copied = true;
    for (const QString& name : docs.entryList({u"*.asp"_s}, QDir::Files)) {
        const QString target = server.file(u"html/ovm/"_s + name);
        QFile::remove(target);
        copied = QFile::copy(docs.filePath(name), target) && copied;
    }
    return copied && docs.entryList({u"*.asp"_s}, QDir::Files).size() == 3;
}

QStringList dialogTitles(const QJsonObject& state)
{
    QStringList titles;
    for (const QJsonObject& window : ConsoleUnderTest::windowsOf(state, u"ov::console::PageDialogWindow"_s))
        titles << window.value(u"title"_s).toString();
    return titles;
}

// The dialog of that title shows a page that it reads: clicks in it count.
bool pageReady(const QJsonObject& state, const QString& title)
{
    for (const QJsonObject& window : ConsoleUnderTest::windowsOf(state, u"ov::console::PageDialogWindow"_s))
        if (window.value(u"title"_s).toString() == title)
            return window.value(u"pageReady"_s).toBool();
    return false;
}

bool mainShown(const QJsonObject& state)
{
    return state.value(u"main"_s).toObject().value(u"visible"_s).toBool();
}

// The form of the shift pages, typed in and sent as the operator does.
QString typeAndSend(const QString& employee, const QString& password, const QString& button)
{
    return u"document.querySelector('[name=emp]').value = '%1';"
           u"document.querySelector('[name=pw]').value = '%2';"
           u"document.getElementById('%3').click(); 'sent'"_s.arg(employee, password, button);
}

// A customer who can bill at PC01; the group closes a session's bill at its
// end and charges the account.
const QString customerRows = uR"(
    INSERT INTO PriceLists (plId, plTerms, plDefault, plRate) VALUES ('Standard', 1, -1, 20000);
    INSERT INTO CustomerGroups (cgID, cgDefault, cgOpenBills) VALUES ('Customers', -1, 3);
    INSERT INTO WorkstationGroups (wgID, wgDefault) VALUES ('Workstations', -1);
    INSERT INTO cgwg (cgwgCustomerGroup, cgwgWorkstationGroup, cgwgPrice, cgwgEnabled)
        VALUES ('Customers', 'Workstations', 'Standard', -1);
    INSERT INTO Customers (cID, cPassword, cEnabled, CGroup, cTotalPayment, cExpirationDays)
        VALUES ('guest', 'guest-pw', -1, 'Customers', 50000, -1);)"_s;
constexpr int StateField = 9; // of an attribute message (code 0): "1" while billing

const QString formShown = u"document.querySelector('form') ? 'form' : 'none'"_s;
const QString messageText = u"(document.getElementById('message') || {}).textContent || ''"_s;

class ShiftFromDocPages : public testing::Test {
protected:
    ServerUnderTest server{QStringLiteral(OV_SERVER_PROGRAM)};
    std::unique_ptr<ConsoleUnderTest> console;

    void SetUp() override
    {
        console = std::make_unique<ConsoleUnderTest>(server, QStringLiteral(OV_CONSOLE_PROGRAM));
        ASSERT_TRUE(copyDocPages(server));
        ASSERT_TRUE(server.start() && server.terminate()) << server.output().toStdString();
        ASSERT_TRUE(server.runSql(u"INSERT INTO Employees (empID, Password) VALUES ('anna', 'anna-pw');"_s + customerRows));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
    }

    ::testing::AssertionResult dialogWithForm(const QString& title)
    {
        if (!console->waitForState(
                [&](const QJsonObject& s) { return dialogTitles(s) == QStringList{title} && pageReady(s, title); }))
            return ::testing::AssertionFailure() << "no dialog " << title.toStdString() << ": "
                                                 << console->output().toStdString();
        if (!console->waitForPage(formShown, "\"form\""))
            return ::testing::AssertionFailure() << "no form in " << title.toStdString();
        return ::testing::AssertionSuccess();
    }

    // The message box over the dialog, showing the text; answered with the button.
    ::testing::AssertionResult answerBox(const QString& text, const QString& button)
    {
        if (!console->waitForState([](const QJsonObject& s) { return pageReady(s, messageBoxTitle); }))
            return ::testing::AssertionFailure() << "no message box: " << console->output().toStdString();
        const QByteArray wanted = '"' + text.toUtf8() + '"';
        if (!console->waitForPage(messageText, wanted))
            return ::testing::AssertionFailure() << "the box does not say " << text.toStdString();
        console->runInPage(u"document.getElementById('%1').click(); 'clicked'"_s.arg(button));
        // OK on "Are you sure?" for Close Shift ends the console with the box.
        if (!console->waitForState([](const QJsonObject& s) { return !dialogTitles(s).contains(messageBoxTitle); }) &&
            console->running())
            return ::testing::AssertionFailure() << "the box stays";
        return ::testing::AssertionSuccess();
    }

    QString shifts() const { return server.rows(u"SELECT sID, sEmploy, sOpen FROM Shifts ORDER BY sID"_s).join(u' '); }
};

TEST_F(ShiftFromDocPages, OpenedAfterAWrongPasswordTakenUpAfterARestartAndClosedOnConfirmation)
{
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(dialogWithForm(u"New Shift"_s));
    console->runInPage(typeAndSend(u"anna"_s, u"wrong"_s, u"start"_s));
    ASSERT_TRUE(answerBox(u"Wrong User ID or Password. Try again!"_s, u"cmdOK"_s));
    EXPECT_EQ(shifts().toStdString(), "");

    // After the failed try the form reports nothing of its own: a click in a
    // field brings no box, and the right password opens the shift.
    ASSERT_TRUE(dialogWithForm(u"New Shift"_s));
    console->runInPage(u"document.querySelector('[name=emp]').click(); 'clicked'"_s);
    console->runInPage(typeAndSend(u"anna"_s, u"anna-pw"_s, u"start"_s));
    ASSERT_TRUE(console->waitForState(mainShown)) << console->output().toStdString();
    EXPECT_TRUE(dialogTitles(console->lastState).isEmpty());
    EXPECT_TRUE(console->lastState.value(u"shiftActive"_s).toBool());
    const QString shiftId = shifts().section(u'|', 0, 0);
    ASSERT_EQ(shifts().toStdString(), (shiftId + u"|anna|True"_s).toStdString());

    // The console ends and starts again while the shift is open: the logon page lets anna in again.
    console->send("menu mnuFileClose");
    ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(dialogWithForm(u"Login"_s));
    console->runInPage(typeAndSend(u"anna"_s, u"anna-pw"_s, u"logon"_s));
    ASSERT_TRUE(console->waitForState(mainShown)) << console->output().toStdString();
    EXPECT_EQ(shifts().toStdString(), (shiftId + u"|anna|True"_s).toStdString());
    // Logging on took nothing up: the shift's server session runs on.
    EXPECT_EQ(server.rows(u"SELECT ssShiftID, ssOpen FROM ServerSessions ORDER BY rowid"_s).join(u' ').toStdString(),
              (shiftId + u"|True"_s).toStdString());

    // Close Shift asks first: Cancel keeps the shift, OK closes it and ends the console.
    console->send("menu mnuCloseShift");
    ASSERT_TRUE(answerBox(u"Are you sure?"_s, u"cmdCancel"_s));
    EXPECT_TRUE(console->running());
    EXPECT_EQ(shifts().toStdString(), (shiftId + u"|anna|True"_s).toStdString());
    console->send("menu mnuCloseShift");
    ASSERT_TRUE(answerBox(u"Are you sure?"_s, u"cmdOK"_s));
    ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
    EXPECT_EQ(console->exitCode(), 0) << console->output().toStdString();
    EXPECT_EQ(shifts().toStdString(), (shiftId + u"|anna|False"_s).toStdString());
}

// The operator starts the console again while a customer bills and logs on at
// "Login": the session goes on billing, its bill stays open and uncharged, and
// the event log tells of no new shift.
TEST_F(ShiftFromDocPages, ALogonAfterAConsoleRestartLeavesARunningSessionBilling)
{
    ASSERT_TRUE(console->start());
    ASSERT_TRUE(dialogWithForm(u"New Shift"_s));
    console->runInPage(typeAndSend(u"anna"_s, u"anna-pw"_s, u"start"_s));
    ASSERT_TRUE(console->waitForState(mainShown)) << console->output().toStdString();

    FakeWorkstation station(server.tcpPort());
    ASSERT_TRUE(station.connectToServer());
    station.hello(u"PC01"_s);
    ASSERT_TRUE(station.waitForCode(35));
    const int attributesBefore = station.receivedWithCode(0).size();
    station.send(u"1|guest|guest-pw|0||0|"_s);
    ASSERT_TRUE(station.waitForCode(0, attributesBefore + 1)) << station.received().join(u'\n').toStdString();
    ASSERT_EQ(station.receivedWithCode(0).last().split(u'|').value(StateField), u"1"_s);
    const QString bill = u"SELECT bIsBill, bOpen FROM Billing WHERE bCustomer = 'guest'"_s;
    ASSERT_EQ(server.rows(bill).join(u' ').toStdString(), "False|True");
    const int attributesAtLogon = station.receivedWithCode(0).size();

    console->send("menu mnuFileClose");
    ASSERT_TRUE(console->waitForExit()) << console->output().toStdString();
    ASSERT_TRUE(console->start());
    // A wrong password, and the name in other letters than the shift was
    // opened with, are refused in the message box; the form stays.
    ASSERT_TRUE(dialogWithForm(u"Login"_s));
    console->runInPage(typeAndSend(u"anna"_s, u"wrong"_s, u"logon"_s));
    ASSERT_TRUE(answerBox(u"Wrong User ID or Password. Try again!"_s, u"cmdOK"_s));
    ASSERT_TRUE(dialogWithForm(u"Login"_s));
    console->runInPage(typeAndSend(u"ANNA"_s, u"anna-pw"_s, u"logon"_s));
    ASSERT_TRUE(answerBox(u"The open shift is anna's."_s, u"cmdOK"_s));
    ASSERT_TRUE(dialogWithForm(u"Login"_s));
    console->runInPage(typeAndSend(u"anna"_s, u"anna-pw"_s, u"logon"_s));
    ASSERT_TRUE(console->waitForState(mainShown)) << console->output().toStdString();

    // A logoff would have been stored and sent before the page answered.
    EXPECT_EQ(server.rows(bill).join(u' ').toStdString(), "False|True") << "the bill was finished";
    EXPECT_EQ(server.rows(u"SELECT cTotalAmount FROM Customers WHERE cID = 'guest'"_s).join(u' ').toStdString(), "0");
    EXPECT_EQ(server.rows(u"SELECT COUNT(*) FROM EventLog WHERE elEvent = 'A new shift opened by anna'"_s)
                  .join(u' ')
                  .toStdString(),
              "1");
    station.send(u"25|"_s);
    runEventsUntil([] { return false; }, 1000); // what the server sent arrives
    const QStringList attributes = station.receivedWithCode(0).mid(attributesAtLogon);
    for (const QString& message : attributes)
        EXPECT_EQ(message.split(u'|').value(StateField).toStdString(), "1") << message.toStdString();
    EXPECT_TRUE(station.isConnected());
}

} // namespace
} // namespace ov::test
