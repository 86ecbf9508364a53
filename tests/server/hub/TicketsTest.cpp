// Tickets on a real database file, with the random numbers given by the test.
#include "tests/support/BillingFixture.h"

#include "server/hub/OVWorkstations.h"
#include "server/hub/RandomSource.h"
#include "server/hub/Tickets.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

namespace ov {
namespace {

using test::BillingFixture;
using namespace Qt::StringLiterals;

// Hands out the given numbers in turn, then starts again.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<double> values) : values_(std::move(values)) {}
    // The list must not be empty, as the index is taken modulo its size.
    double next() override { return values_[next_++ % values_.size()]; }

private:
    std::vector<double> values_;
    std::size_t next_ = 0;
};

// The same numbers for the same seed.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(unsigned seed) : engine_(seed) {}
    // The engine's sequence is fixed by the standard, the distribution's is not, so a test can
    // rely on the shape of the text made from these numbers but not on its exact letters.
    double next() override { return std::uniform_real_distribution<double>(0, 1)(engine_); }

private:
    std::mt19937 engine_;
};

void addGroup(BillingFixture& f, const char* idPattern, const char* passwordPattern)
{
    // The patterns go into the statement as they are, so a caller brings the quotes along: '##' in
    // quotes is a text, NULL is no value. A failing ASSERT_TRUE leaves this helper only, and the
    // calling test goes on.
    ASSERT_TRUE(f.db->cnn->executeScript(
        u"INSERT INTO CustomerGroups (cgID, cgIDPattern, cgPasswordPattern, cgLoyaltyMember, cgPointsExpDays,"
        " cgStartupPoints) VALUES ('T', %1, %2, -1, 30, 12.5)"_s.arg(QLatin1String(idPattern),
                                                                   QLatin1String(passwordPattern))));
}

TEST(Tickets, EachPatternCharacterTakesOneNumberAndOthersStayAsTheyAre)
{
    struct Case {
        const char* pattern;
        std::vector<double> r;
        const char* expected;
    };
    // Letters are found by multiplying by 25 and rounding: 0.5 gives 12.5, then 12, which is M
    // counted from A as 0; 0.99 gives 24.75, then 25, which is Z. For $ the capitals come before
    // the small letters, so 0.0 is A, 0.5 is a and 0.9999 is z. In the last case x, - and X take
    // no number.
    const Case cases[] = {
        {"'#'", {0.0}, "0"},
        {"'#'", {0.9999}, "9"},
        {"'@'", {0.5}, "M"},   // 12.5 rounds to even
        {"'@'", {0.98}, "Y"},  // 24.5 rounds to even
        {"'@'", {0.99}, "Z"},
        {"'&'", {0.02}, "a"},  // 0.5 rounds to even
        {"'&'", {0.06}, "c"},  // 1.5 rounds to even
        {"'$'", {0.0}, "A"},
        {"'$'", {0.5}, "a"},
        {"'$'", {0.9999}, "z"},
        {"'x-#X'", {0.35}, "x-3X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        BillingFixture f;
        addGroup(f, c.pattern, "''");
        f.context.options.gUniqueLocalServerPrefix = u"S1-"_s;
        ScriptedRandom random(c.r);
        f.hub->tickets()->setRandomSource(random);
        Variant id, password;
        ASSERT_TRUE(f.hub->tickets()->GenerateCard(u"T"_s, id, password));
        EXPECT_EQ(textOf(id), u"S1-"_s + QString::fromLatin1(c.expected));
        // An empty pattern gives an empty text as password. That is not the same as no pattern:
        // NULL makes no ticket in the next test.
        EXPECT_EQ(password, Variant(QString()));
    }
}

TEST(Tickets, TwentyTriesFindAFreeIdOrLeaveTheArgumentsAsTheyWere)
{
    // Try k draws two numbers that give the digits of k; the password draws two more.
    std::vector<double> r;
    // For k = 19 the pair is 0.15 and 0.95, which give 1 and 9. Twenty pairs make 40 numbers, so a
    // password drawn after the last try starts the list again.
    for (int k = 0; k < 20; ++k)
        r.insert(r.end(), {(k / 10 + 0.5) / 10, (k % 10 + 0.5) / 10});
    struct Case {
        const char* name;
        int taken;
        const char* idPattern;
        const char* prefix;
        bool found;
        const char* why; // the event log's reason when nothing is found
    };
    const char* const NoFreeId = "20 tries of cgIDPattern found no id that is free and not empty.";
    // The taken ids start at T00, so with 19 taken the last try, T19, is free, and with 20 none
    // is. An empty prefix with an empty pattern makes an empty id at each try, which is not
    // accepted and ends with the same reason.
    const Case cases[] = {{"19 taken, the 20th free", 19, "'##'", "T", true, nullptr},
                          {"all 20 taken", 20, "'##'", "T", false, NoFreeId},
                          {"empty prefix and pattern", 0, "''", "", false, NoFreeId},
                          {"no pattern", 0, "NULL", "T", false, "the group has no cgIDPattern or no cgPasswordPattern."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillingFixture f;
        addGroup(f, c.idPattern, "'@@'");
        f.context.options.gUniqueLocalServerPrefix = QString::fromLatin1(c.prefix);
        for (int k = 0; k < c.taken; ++k)
            f.addCustomer(u"T%1"_s.arg(k, 2, 10, QChar(u'0')));
        ScriptedRandom random(r);
        f.hub->tickets()->setRandomSource(random);
        Variant id(u"before"_s), password(std::int32_t{7});
        EXPECT_EQ(f.hub->tickets()->GenerateCard(u"T"_s, id, password), c.found);
        EXPECT_EQ(id, c.found ? Variant(u"T19"_s) : Variant(u"before"_s));
        // After try 19 the list starts again with 0.05 twice; 0.05 times 25 is 1.25, rounded to 1,
        // which is B.
        EXPECT_EQ(password, c.found ? Variant(u"BB"_s) : Variant(std::int32_t{7}));
        const QString logged = u"No ticket was made for the customer group 'T': "_s + QLatin1String(c.why);
        // group_concat joins the matching lines, so a second one would break the comparison;
        // COALESCE turns the null of no lines into an empty text.
        EXPECT_EQ(f.scalar(u"SELECT COALESCE(group_concat(elEvent), '') FROM EventLog WHERE elEvent LIKE 'No ticket%'"_s),
                  Variant(c.why ? logged : QString()));
    }
}

TEST(Tickets, AGroupThatDoesNotExistGivesNoTicketAndTheLogSaysWhy)
{
    BillingFixture f;
    Variant id(u"before"_s), password(u"before"_s);
    EXPECT_FALSE(f.hub->tickets()->GenerateCard(u"Nobody"_s, id, password));
    EXPECT_EQ(id, Variant(u"before"_s));
    EXPECT_EQ(f.scalar(u"SELECT elEvent FROM EventLog"_s),
              Variant(u"No ticket was made for the customer group 'Nobody': there is no such group."_s));
}

TEST(Tickets, SaveCardWritesTheTicketAndTakesTheNextCustomersCounterOrNothing)
{
    BillingFixture f;
    addGroup(f, "'@@##'", "'&&&&'");
    f.context.options.gLocalSiteID = u"S1"_s;
    SeededRandom random(7);
    f.hub->tickets()->setRandomSource(random);
    Variant first, password;
    ASSERT_TRUE(f.hub->tickets()->GenerateCard(u"T"_s, first, password));
    EXPECT_TRUE(QRegularExpression(u"^[A-Z]{2}[0-9]{2}$"_s).match(textOf(first)).hasMatch()) << textOf(first).toStdString();
    EXPECT_TRUE(QRegularExpression(u"^[a-z]{4}$"_s).match(textOf(password)).hasMatch());
    Tickets& tickets = *f.hub->tickets();
    const std::int32_t counter = f.counters->gCASID();
    // The amount 5 is stored raw as 50000 in cCredit. In the next call the last argument is -1,
    // and 40 goes to cLoyaltyCredit as 400000 with cCredit at 0.
    ASSERT_TRUE(tickets.SaveCard(textOf(first), textOf(password), u"T"_s, true, -1, 5, 99, 10));
    ASSERT_TRUE(tickets.SaveCard(u"L1"_s, u"pw"_s, u"T"_s, false, 0, 40, 0, 3, -1));
    const QString columns = u"SELECT cPassword || '/' || cEnabled || '/' || cCanChangePassword || '/' || cCredit || '/'"
                            u" || cLoyaltyCredit || '/' || cLoyaltyAccount || '/' || cType || '/' || cExpirationDays"
                            u" || '/' || cLoyaltyMember || '/' || cPointsExpDays || '/' || CStartupPoints || '/'"
                            u" || cAwardedPoints || '/' || cSynchID || '/' || cSite FROM Customers WHERE cID = '%1'"_s;
    // The -1, 30 and 12.5 before the counter come from the group made by addGroup; the startup
    // points are also the first awarded points.
    EXPECT_EQ(textOf(f.scalar(columns.arg(textOf(first)))),
              textOf(password) + u"/-1/-1/50000/0/0/1/10/-1/30/12.5/12.5/%1/S1"_s.arg(counter));
    EXPECT_EQ(textOf(f.scalar(columns.arg(u"L1"_s))), u"pw/0/0/0/400000/-1/3/3/-1/30/12.5/12.5/%1/S1"_s.arg(counter + 1));
    EXPECT_EQ(f.counters->gCASID(), counter + 2);
    EXPECT_EQ(f.count(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'CASID'"_s), counter + 2);

    // A refused ticket must use up no number: the counter in memory and the stored one both stay
    // at counter + 2, and the row of L1 keeps its password.
    EXPECT_FALSE(tickets.SaveCard(u"L1"_s, u"other"_s, u"T"_s, true, 0, 1, 0, 1)) << "an id that exists";
    EXPECT_FALSE(tickets.SaveCard(u"L2"_s, u"other"_s, u"nogroup"_s, true, 0, 1, 0, 1)) << "a group that does not";
    EXPECT_EQ(f.counters->gCASID(), counter + 2);
    EXPECT_EQ(f.count(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'CASID'"_s), counter + 2);
    EXPECT_EQ(textOf(f.scalar(u"SELECT cPassword FROM Customers WHERE cID = 'L1'"_s)), u"pw"_s);
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Customers WHERE cID = 'L2'"_s), 0);
}

} // namespace
} // namespace ov
