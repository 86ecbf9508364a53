// Ids and passwords of new customer accounts that a workstation could not
// carry are refused with an error where the desk stores them; the ids already
// stored go on working.
#include "tests/support/BillingFixture.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/CustomerCredentials.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::BillingFixture;
using namespace Qt::StringLiterals;

struct IdCase {
    QString id;
    bool taken;
};

// Ids as a page or a central server may send them.
const IdCase Ids[] = {
    {u"a|b"_s, false},
    {u"evil||0|0|00:00|0|0|0.00|0"_s, false},
    {u"x\u0001y"_s, false},
    {u"x\0y"_s, false},
    {u"x\u0085y"_s, false},
    {QString(), false},
    {u"   "_s, false},
    {u" pad"_s, false},
    {u"pad "_s, false},
    {u"pad\u200B"_s, false},
    {u"\u200B"_s, false},
    {u"\u2800"_s, false},
    {u"\u3164"_s, false},
    {u"\uFEFFpad"_s, false},
    {u"Ελένη"_s, false},
    {u"ｐａｄ"_s, false},
    {u"İpek"_s, false},
    {u"ırmak"_s, false},
    {u"pad"_s, true},
    {u"Jürgen"_s, true},
    {u"€uro"_s, true},
};

// A group "Std" in the store, as SaveCard reads it, and in the logon profiles.
struct NewAccounts : ::testing::Test {
    BillingFixture f;

    void SetUp() override
    {
        ASSERT_TRUE(f.db->cnn->executeScript(u"INSERT INTO CustomerGroups (cgID) VALUES ('Std')"_s));
    }

    DispatchResult saveCard(const QString& id, const QString& password)
    {
        Arguments args{Variant(id),         Variant(password),   Variant(u"Std"_s),
                       Variant(true),       Variant(std::int16_t{-1}), Variant(5.0),
                       Variant(0.0),        Variant(std::int32_t{-1})};
        return f.hub->invoke(u"SaveCard"_s, CallKind::Method, args);
    }

    // The ids and passwords stored, in the order they were added.
    QString stored()
    {
        return textOf(f.scalar(u"SELECT group_concat(hex(cID) || ':' || hex(cPassword), ',') FROM"
                               " (SELECT cID, cPassword FROM Customers ORDER BY rowid)"_s));
    }
};

QString hexOf(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

void expectRefused(const DispatchResult& result)
{
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, CustomerCredentials::Refused);
    EXPECT_FALSE(result.error().description.isEmpty());
}

TEST_F(NewAccounts, SaveCardThrowsForAnIdAWorkstationCouldNotCarryAndStoresNothing)
{
    QStringList expected;
    for (const IdCase& c : Ids) {
        SCOPED_TRACE(hexOf(c.id).toStdString());
        const std::int32_t counter = f.counters->gCASID();
        const DispatchResult result = saveCard(c.id, u"pw"_s);
        if (c.taken) {
            ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
            EXPECT_EQ(result.value(), Variant(true));
            expected << hexOf(c.id) + u':' + hexOf(u"pw"_s);
            EXPECT_EQ(f.counters->gCASID(), counter + 1);
        } else {
            expectRefused(result);
            EXPECT_EQ(f.counters->gCASID(), counter);
        }
        EXPECT_EQ(stored(), expected.join(u','));
    }
}

TEST_F(NewAccounts, SaveCardThrowsForAPasswordWithTheSeparatorOrAControlCharacter)
{
    const struct {
        QString password;
        bool taken;
    } cases[] = {
        {u"a|b"_s, false}, {u"x\u0001y"_s, false}, {u"x\0y"_s, false}, {u"x\u0085y"_s, false},
        {QString(), true}, {u"   "_s, true},       {u" two words "_s, true},
    };
    QStringList expected;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(hexOf(c.password).toStdString());
        const QString id = u"T%1"_s.arg(++n);
        const DispatchResult result = saveCard(id, c.password);
        if (c.taken) {
            ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
            EXPECT_EQ(result.value(), Variant(true));
            expected << hexOf(id) + u':' + hexOf(c.password);
        } else {
            expectRefused(result);
        }
        EXPECT_EQ(stored(), expected.join(u','));
    }
}

// A station that sends an empty id finds no account: none can be made.
TEST_F(NewAccounts, AStationLogonWithAnEmptyIdIsRefusedAsAWrongPassword)
{
    f.openShift();
    expectRefused(saveCard(QString(), u"ticket"_s));
    const auto client = f.station(u"pc1"_s);
    f.say(client, u"1||ticket|0||0|"_s);
    EXPECT_NE(f.hub->Item(u"pc1"_s)->wsState(), ovBilling);
    EXPECT_TRUE(client.sent().last().startsWith(u"15|1011|"_s)) << client.sent().last().toStdString();
}

// Ids stored before (by hand, by an older version) are never checked: the
// account logs on and pays as before.
TEST_F(NewAccounts, AnIdAlreadyStoredGoesOnWorking)
{
    f.openShift();
    f.addCustomer(u" pad"_s, 5);
    const auto client = f.station(u"pc1"_s);
    f.say(client, u"1| pad|pw|0||0|"_s);
    EXPECT_EQ(f.hub->Item(u"pc1"_s)->wsState(), ovBilling) << client.sent().join(u'\n').toStdString();
    Arguments payment{Variant(u" pad"_s), Variant(2.0), Variant(QString())};
    const DispatchResult paid = f.hub->invoke(u"CustomerPayment"_s, CallKind::Method, payment);
    ASSERT_TRUE(paid.ok());
    EXPECT_EQ(toLong(paid.value()), 0) << textOf(payment[2]).toStdString();
    EXPECT_EQ(f.money(u"SELECT cTotalPayment FROM Customers WHERE cID = ' pad'"_s), Currency::fromWhole(2));
}

// A password set from a station is checked as one set at the desk; the old
// one stays when it is refused.
TEST_F(NewAccounts, AStationsNewPasswordWithAControlCharacterIsRefusedAndTheOldOneStays)
{
    f.openShift();
    f.addCustomer(u"ann"_s, 5, u", cCanChangePassword"_s, u", -1"_s);
    const auto client = f.station(u"pc1"_s);
    f.say(client, u"1|ann|pw|0||0|"_s);
    ASSERT_EQ(f.hub->Item(u"pc1"_s)->wsState(), ovBilling);
    f.say(client, u"14|x\u0001y|"_s);
    EXPECT_TRUE(client.sent().last().startsWith(u"16|1014|"_s)) << client.sent().last().toStdString();
    EXPECT_EQ(f.scalar(u"SELECT cPassword FROM Customers WHERE cID = 'ann'"_s), Variant(u"pw"_s));
    f.say(client, u"14|new pw|"_s);
    EXPECT_EQ(f.scalar(u"SELECT cPassword FROM Customers WHERE cID = 'ann'"_s), Variant(u"new pw"_s));
}

} // namespace
} // namespace ov
