// Messages of a workstation client that TCP joins into one read or cuts
// across reads, through the running server.
#include "common/settings/wsStatesConstants.h"
#include "server/sessions/sockcomm.h"
#include "tests/e2e/BillingServer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/ServerUnderTest.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <utility>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

constexpr int SettingsCode = 35;
// Longer than the server waits for more of a message that ends where a read ends.
constexpr int QuietMs = 800;
// A stall inside a send, longer than that wait.
constexpr int StallMs = 300;
// Attribute message (code 0): the logged-on customer.
constexpr int CustomerField = 1;

std::unique_ptr<test::FakeWorkstation> connected(const test::ServerUnderTest& server)
{
    auto client = std::make_unique<test::FakeWorkstation>(server.tcpPort());
    return client->connectToServer() ? std::move(client) : nullptr;
}

QStringList connectLog(const test::ServerUnderTest& server)
{
    return server.rows(u"SELECT elEvent FROM EventLog WHERE elEvent LIKE '% connected!' ORDER BY rowid"_s);
}

TEST(JoinedMessagesOverTheWire, TwoHellosInOneSendAreBothAnswered)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    auto pc = connected(server);
    ASSERT_TRUE(pc);
    pc->sendBytes(test::FakeWorkstation::helloBytes(u"PC01"_s, 23) + test::FakeWorkstation::helloBytes(u"PC01"_s, 61));
    EXPECT_TRUE(pc->waitForCode(SettingsCode, 2)) << pc->received().join(u'\n').toStdString();
    EXPECT_EQ(connectLog(server),
              (QStringList{u"Workstation: PC01 connected!"_s, u"Workstation: PC01 connected!"_s}));
    EXPECT_TRUE(server.terminate());
}

// Cut inside a pair the first half cannot be a message; cut at the end of a
// pair it reads as a hello cut inside its name, which waits for the rest.
TEST(JoinedMessagesOverTheWire, AHelloWrittenInTwoHalvesFiftyMillisecondsApartIsAnsweredOnce)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    const struct {
        const char* cut;
        QString name;
        int shift; // from the middle, so that the cut falls inside or after a pair
    } cases[] = {{"inside a pair", u"CAFE-WORKSTATION-BY-THE-DOOR"_s, 1},
                 {"after a pair", u"CAFE-WORKSTATION-BY-THE-WINDOW"_s, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        const QByteArray hello = sockcomm::scramble(u"5|%1|"_s.arg(c.name).toLatin1(), 23);
        const qsizetype half = hello.size() / 2 + c.shift;
        ASSERT_EQ(half % 2 == 0, c.shift == 1) << "the key comes first: an even cut splits a pair";
        auto pc = connected(server);
        ASSERT_TRUE(pc);
        pc->sendBytes(hello.left(half));
        test::runEventsUntil([] { return false; }, 50);
        pc->sendBytes(hello.mid(half));
        ASSERT_TRUE(pc->waitForCode(SettingsCode)) << pc->received().join(u'\n').toStdString();
        test::runEventsUntil([] { return false; }, QuietMs);
        EXPECT_EQ(pc->receivedWithCode(SettingsCode).size(), 1);
        EXPECT_EQ(connectLog(server).filter(u"CAFE-"_s).last(), u"Workstation: %1 connected!"_s.arg(c.name));
        pc->close();
    }
    EXPECT_EQ(connectLog(server).size(), 2);
    EXPECT_TRUE(server.terminate());
}

// A hello cut inside its name where the piece reads as the whole name of a
// station that bills ("5|PC01" of PC012's hello), with a stall longer than
// any other message waits for its rest: the hello is taken only whole.
TEST(JoinedMessagesOverTheWire, AHelloCutInsideItsNameNeverStandsForAnotherStation)
{
    test::BillingServer s;
    ASSERT_TRUE(s.start(0));
    ASSERT_TRUE(s.openShift());
    ASSERT_TRUE(s.connect(s.client, u"PC01"_s));
    ASSERT_TRUE(s.logOn(*s.client));

    const QByteArray hello = sockcomm::scramble("5|PC012|pc012-pc|127.0.0.1|Linux|", test::FakeWorkstation::ClientKey);
    const qsizetype piece = 1 + 2 * qsizetype(std::strlen("5|PC01"));
    auto other = connected(s.server);
    ASSERT_TRUE(other);
    other->sendBytes(hello.left(piece));
    test::runEventsUntil([] { return false; }, StallMs);
    other->sendBytes(hello.mid(piece));
    ASSERT_TRUE(other->waitForCode(SettingsCode)) << other->received().join(u'\n').toStdString();
    EXPECT_TRUE(s.waitForEvent(u"Workstation: PC012 connected!"_s));
    EXPECT_TRUE(other->waitForCode(0));
    EXPECT_TRUE(test::BillingServer::lastAttributesOf(*other)[CustomerField].isEmpty());

    test::runEventsUntil([] { return false; }, QuietMs);
    EXPECT_TRUE(s.client->isConnected());
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE 'Workstation: PC01 %'"_s), u"1"_s)
        << "connected, and nothing since";
    const auto billing = [&s](const QString& name) {
        const DispatchResult ws = s.console->hub->get(u"Item"_s, {Variant(name)});
        EXPECT_TRUE(ws.ok() && ws.value().asObject()) << name.toStdString();
        return ws.ok() && ws.value().asObject()
               && toLong(ws.value().asObject()->get(u"wsState"_s).value()) == ovBilling;
    };
    EXPECT_TRUE(billing(u"PC01"_s));
    EXPECT_FALSE(billing(u"PC012"_s));
    EXPECT_TRUE(s.server.terminate());
}

// Each message reports a program of its own, which the server adds to its
// catalogue in the order the messages are read; every one goes under a key
// of its own and the stream is written in pieces of random size.
TEST(JoinedMessagesOverTheWire, AThousandRandomMessagesWrittenInRandomPiecesAreReadInOrder)
{
    constexpr int Messages = 1000;
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    auto pc = connected(server);
    ASSERT_TRUE(pc);
    pc->hello(u"PC01"_s);
    ASSERT_TRUE(pc->waitForCode(SettingsCode));

    std::mt19937 random(1215);
    const QByteArray nameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-_+=()[]{}!?#$%&*'\"<>";
    QStringList programs;
    QByteArray stream;
    for (int i = 1; i <= Messages; ++i) {
        QByteArray program = QByteArray::number(i).rightJustified(4, '0').prepend('R') + '-';
        const int length = static_cast<int>(random() % 40);
        for (int j = 0; j < length; ++j)
            program += nameCharacters[static_cast<qsizetype>(random() % nameCharacters.size())];
        program += ".exe";
        programs << QString::fromLatin1(program);
        const QByteArray plain = "10|key" + QByteArray::number(i) + "|0|C:\\Programs\\" + program + "|0";
        stream += sockcomm::scramble(plain, static_cast<std::uint8_t>(1 + random() % sockcomm::LargestKey));
    }
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype piece = 1 + static_cast<qsizetype>(random() % 400);
        pc->sendBytes(stream.mid(at, piece));
        at += piece;
        if (random() % 8 == 0)
            test::runEventsUntil([] { return false; }, 1); // the server reads what has come so far
    }
    const QString query = u"SELECT aID FROM Applications WHERE aID LIKE 'R____-%' ORDER BY rowid"_s;
    QStringList added;
    const QDeadlineTimer deadline(60000);
    while ((added = server.rows(query)).size() < Messages && !deadline.hasExpired())
        test::runEventsUntil([] { return false; }, 200);
    ASSERT_EQ(added.size(), Messages);
    for (int i = 0; i < Messages; ++i)
        ASSERT_EQ(added[i].toStdString(), programs[i].toStdString()) << "message " << i + 1;
    EXPECT_TRUE(pc->isConnected());
    EXPECT_TRUE(server.terminate());
}

} // namespace
} // namespace ov
