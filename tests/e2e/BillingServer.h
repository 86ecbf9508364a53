#pragma once

// The running server with a customer catalogue, a console attached and one
// workstation client that can log on; its time runs by hand through the test
// hooks or on the system clock.
#include "common/automation/Conversions.h"
#include "tests/e2e/ConsoleSession.h"
#include "tests/support/FakeWorkstation.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov::test {

using namespace Qt::StringLiterals;

inline constexpr int SecondsPerMinute = 60;
// What a client says to show it is alive.
inline const QString Ping = u"25|"_s;
// The name the billing client registers with.
inline const QString ClientName = u"PC1"_s;
// Attribute message fields (code 0): the rounded total and the state.
inline constexpr int AmountField = 8;
inline constexpr int StateField = 9;
inline const QString Logon = u"1|ann|pw|0||0|"_s;

// An employee, 1.20 an hour with a start-up fee of 1.00 rounded to 0.50 for
// group Std on workstation group Games, PC1 in Games, and ann with 2.00 paid,
// whose account never expires (a session may cross midnight).
inline QString billingCatalogue(int placeOpenBill)
{
    return uR"(
        INSERT INTO Employees (empID, Password) VALUES ('emp', 'pw');
        INSERT INTO PriceLists (plId, plTerms, plDefault, plRate) VALUES ('Hourly', 1, -1, 12000);
        INSERT INTO CustomerGroups (cgID, cgDefault, cgActive, cgOpenBills) VALUES ('Std', -1, -1, %1);
        INSERT INTO WorkstationGroups (wgID, wgDefault) VALUES ('Games', -1);
        INSERT INTO cgwg (cgwgCustomerGroup, cgwgWorkstationGroup, cgwgPrice, cgwgStartup, cgwgRoundTo, cgwgEnabled)
            VALUES ('Std', 'Games', 'Hourly', 10000, 5000, -1);
        INSERT INTO Workstations (wsName, wsVirtual, wsGroup) VALUES ('PC1', 0, 'Games');
        INSERT INTO Customers (cID, cPassword, cEnabled, cCredit, CGroup, cTotalAmount, cTotalPayment, cExpirationDays)
            VALUES ('ann', 'pw', -1, 0, 'Std', 0, 20000, -1);
    )"_s.arg(placeOpenBill);
}

inline QStringList fieldsOf(const QString& message)
{
    return message.split(u'|');
}

struct BillingServer {
    enum class Time { TestHooks, SystemClock };

    BillingServer() = default;
    // The same server of another build (a benchmark's anchor).
    explicit BillingServer(const QString& program) : server(program) {}

    ServerUnderTest server{QStringLiteral(OV_SERVER_PROGRAM)};
    std::unique_ptr<ConsoleSession> session;
    ConsoleSession* console = nullptr;
    DispatchPtr hooks;
    std::unique_ptr<FakeWorkstation> client;
    int attributesAtLogon = 0;
    // Where the test hooks' clock starts ("2026-12-31T23:59:15"); empty: the time of the start.
    QString clockStart;
    // The server's zone (TZ, "Europe/Berlin"); empty: the zone the tests run in.
    QString zone;

    // A first start makes the database; the second runs with the catalogue
    // and any more rows the test stores.
    ::testing::AssertionResult start(int placeOpenBill, Time time = Time::TestHooks, const QString& moreRows = {})
    {
        if (!server.start() || !server.terminate())
            return ::testing::AssertionFailure() << "first start: " << server.output().toStdString();
        if (!server.runSql(billingCatalogue(placeOpenBill) + moreRows))
            return ::testing::AssertionFailure() << "catalogue not stored";
        return restart(time);
    }

    ::testing::AssertionResult restart(Time time = Time::TestHooks)
    {
        const bool withHooks = time == Time::TestHooks;
        QStringList environment;
        if (withHooks)
            environment << u"OVSERVER_TEST_HOOKS=1"_s;
        if (withHooks && !clockStart.isEmpty())
            environment << u"OVSERVER_TEST_CLOCK_START="_s + clockStart;
        if (!zone.isEmpty())
            environment << u"TZ="_s + zone;
        if (!server.start(environment))
            return ::testing::AssertionFailure() << "start: " << server.output().toStdString();
        session = std::make_unique<ConsoleSession>();
        console = session.get();
        if (!console->attach(server))
            return ::testing::AssertionFailure() << "no console";
        if (!withHooks)
            return ::testing::AssertionSuccess();
        const DispatchResult created = console->client.create(u"OVServer2004.TestHooks"_s);
        if (!created.ok())
            return ::testing::AssertionFailure() << "no test hooks";
        hooks = created.value().asObject();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult openShift(const QString& employee = u"emp"_s, const QString& password = u"pw"_s)
    {
        const DispatchResult shift =
            console->hub->call(u"doNewShift"_s, {Variant(std::int16_t{1}), Variant(employee), Variant(password)});
        if (!shift.ok() || toLong(shift.value()) != 0)
            return ::testing::AssertionFailure() << "no shift: " << textOf(shift.value()).toStdString();
        return ::testing::AssertionSuccess();
    }

    // A client that said hello as `wsName` and got its settings.
    ::testing::AssertionResult connect(std::unique_ptr<FakeWorkstation>& station, const QString& wsName)
    {
        station = std::make_unique<FakeWorkstation>(server.tcpPort());
        if (!station->connectToServer())
            return ::testing::AssertionFailure() << "no connection";
        station->hello(wsName);
        if (!station->waitForCode(35))
            return ::testing::AssertionFailure() << "no settings";
        return ::testing::AssertionSuccess();
    }

    // The client logs ann (or the customer of `logon`) on; the attribute message of the logon has come.
    ::testing::AssertionResult logOn(FakeWorkstation& station, const QString& logon = Logon)
    {
        const int attributesBefore = station.receivedWithCode(0).size();
        station.send(logon);
        if (!station.waitForCode(0, attributesBefore + 1))
            return ::testing::AssertionFailure() << station.received().join(u'\n').toStdString();
        if (fieldsOf(station.receivedWithCode(0).last()).value(StateField) != u"1"_s)
            return ::testing::AssertionFailure() << "not billing: " << station.received().join(u'\n').toStdString();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult openShiftAndLogOn()
    {
        if (auto opened = openShift(); !opened)
            return opened;
        if (auto connected = connect(client, ClientName); !connected)
            return connected;
        const int attributesBefore = client->receivedWithCode(0).size();
        if (auto loggedOn = logOn(*client); !loggedOn)
            return loggedOn;
        attributesAtLogon = attributesBefore + 1;
        return ::testing::AssertionSuccess();
    }

    void advanceOneMinute()
    {
        if (client) {
            // A silent client would be taken for gone. The server reads one
            // message a read, so the ping must be in before the clock moves on.
            const Variant seenBefore = connectTimer();
            client->send(Ping);
            runEventsUntil([&] { return !(connectTimer() == seenBefore); }, 2000);
        }
        ASSERT_TRUE(advance(SecondsPerMinute));
    }

    // The test hooks tick the seconds.
    ::testing::AssertionResult advance(std::int32_t seconds)
    {
        const DispatchResult moved = hooks->call(u"AdvanceSeconds"_s, {Variant(seconds)});
        if (!moved.ok())
            return ::testing::AssertionFailure() << moved.error().description.toStdString();
        return ::testing::AssertionSuccess();
    }

    // When the server last heard from the client (seconds of its day).
    Variant connectTimer(const QString& wsName = ClientName) const
    {
        const DispatchResult ws = console->hub->get(u"Item"_s, {Variant(wsName)});
        if (!ws.ok() || !ws.value().asObject())
            return {};
        const DispatchResult timer = ws.value().asObject()->get(u"ConnectTimer"_s);
        return timer.ok() ? timer.value() : Variant();
    }

    // The event log holds the row (waits for the server to write it).
    bool waitForEvent(const QString& event, int timeoutMs = 10000) const
    {
        const QString query = u"SELECT COUNT(*) FROM EventLog WHERE elEvent = '%1'"_s.arg(event);
        return runEventsUntil([&] { return one(query) != u"0"_s; }, timeoutMs);
    }

    QStringList lastAttributes() const { return lastAttributesOf(*client); }
    static QStringList lastAttributesOf(const FakeWorkstation& station)
    {
        return fieldsOf(station.receivedWithCode(0).last());
    }
    QString one(const QString& sql) const
    {
        const QStringList rows = server.rows(sql);
        return rows.size() == 1 ? rows.front() : u"<%1 rows>"_s.arg(rows.size());
    }
    int minutesCharged() const
    {
        return one(u"SELECT bdServiceQuantity FROM BillingDetails WHERE bdServiceType = 1"_s).toDouble();
    }
};

} // namespace ov::test
