#include "common/automation/ManualClock.h"
#include "common/security/PasswordHash.h"
#include "server/host/web/PrivilegedUserCheck.h"
#include "tests/server/host/web/FakePrivilegedUsers.h"
#include "tests/support/EventLoop.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

#ifdef OV_SANITIZE
// Every hash runs several times slower under the sanitizers.
constexpr int VerdictWaitMs = 60000;
#else
constexpr int VerdictWaitMs = 10000;
#endif

const QHostAddress Console(u"192.0.2.20"_s);
const QHostAddress Guesser(u"198.51.100.7"_s);

// Holds every hash on its worker until opened, so a test can look at what
// happens meanwhile.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

class PrivilegedUserCheckTest : public ::testing::Test {
protected:
    PrivilegedUserCheckTest()
    {
        test::useQtApplication();
        users.rows[u"admin"_s] = PasswordHash::hash(u"Secret"_s);
    }
    ~PrivilegedUserCheckTest() override { gate->open(); }

    // The outcome of one check as it comes: at once, or later through the loop.
    struct Asked {
        std::optional<bool> atOnce;
        std::shared_ptr<std::optional<bool>> later = std::make_shared<std::optional<bool>>();

        bool answered() const { return atOnce || *later; }
        std::optional<bool> verdict() const { return atOnce ? atOnce : *later; }
    };

    Asked ask(const QString& user, const QString& password, const QHostAddress& from = Console)
    {
        Asked asked;
        asked.atOnce = check.check({user, password, from}, [later = asked.later](bool admitted) { *later = admitted; });
        return asked;
    }

    // The verdict, waited for when it needs the hash.
    std::optional<bool> verdict(const QString& user, const QString& password, const QHostAddress& from = Console)
    {
        const Asked asked = ask(user, password, from);
        test::runEventsUntil([&] { return asked.answered(); }, VerdictWaitMs);
        return asked.verdict();
    }

    void holdHashes() { gate = std::make_shared<Gate>(); }

    test::FakePrivilegedUsers users;
    ManualClock clock;
    QStringList log;
    std::shared_ptr<std::atomic<int>> hashes = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<Gate> gate = [] {
        auto open = std::make_shared<Gate>();
        open->open();
        return open;
    }();
    PrivilegedUserCheck check{users, clock, [this](const QString& line) { log << line; },
                              [hashes = hashes, &gate = gate](const QString& stored, const QString& password) {
                                  ++*hashes;
                                  const std::shared_ptr<Gate> held = gate;
                                  held->pass();
                                  return PasswordHash::check(stored, password);
                              }};
};

TEST_F(PrivilegedUserCheckTest, ComparesWithTheStoredHashLetterCaseCounting)
{
    users.rows[u"open"_s] = QString();
    struct Case {
        QString user;
        QString password;
        bool admitted;
    };
    const Case cases[] = {
        {u"admin"_s, u"Secret"_s, true},
        {u"ADMIN"_s, u"Secret"_s, true},
        {u"admin"_s, u"secret"_s, false},
        {u"admin"_s, u"SECRET"_s, false},
        {u"admin"_s, u""_s, false},
        {u"admin"_s, u"Secret "_s, false},
        {u"nobody"_s, u""_s, false},
        {u""_s, u""_s, false},
        {u"open"_s, u""_s, true},
        {u"open"_s, u"anything"_s, false},
    };
    // Twice: the second round answers right passwords from what the first one
    // found. Each case from an address of its own, so no address is held back.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const QHostAddress from(quint32(0xC0000200 + i));
            EXPECT_EQ(verdict(c.user, c.password, from), c.admitted)
                << c.user.toStdString() << " / " << c.password.toStdString() << " round " << round;
        }
}

// Which names exist, and what their rows hold, must not show in the time of a
// refusal: each runs one hash of the usual strength on the worker.
TEST_F(PrivilegedUserCheckTest, EveryRefusedPasswordCostsOneFullHashWhateverTheRowHolds)
{
    users.rows[u"clear"_s] = u"Secret"_s;
    users.rows[u"open"_s] = QString();
    struct Case {
        const char* name;
        QString user;
        QString password;
    };
    const Case cases[] = {
        {"Hashed", u"admin"_s, u"secret"_s}, {"Clear", u"clear"_s, u"secret"_s}, {"ClearEmptyGiven", u"clear"_s, u""_s},
        {"Empty", u"open"_s, u"secret"_s},   {"NoRow", u"nobody"_s, u"secret"_s},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QHostAddress from(quint32(0xC0000300 + i));
        const int hashesBefore = *hashes;
        const std::uint64_t roundsBefore = PasswordHash::roundsRun();
        const Asked asked = ask(c.user, c.password, from);
        EXPECT_FALSE(asked.atOnce.has_value());
        ASSERT_TRUE(test::runEventsUntil([&] { return asked.answered(); }, VerdictWaitMs));
        EXPECT_EQ(asked.verdict(), false);
        EXPECT_EQ(*hashes - hashesBefore, 1);
        EXPECT_EQ(PasswordHash::roundsRun() - roundsBefore, std::uint64_t{PasswordHash::Iterations});
    }
    // The empty password of a row without one is admitted at once, with no hash.
    const std::uint64_t roundsBefore = PasswordHash::roundsRun();
    EXPECT_EQ(ask(u"open"_s, u""_s).atOnce, true);
    EXPECT_EQ(PasswordHash::roundsRun(), roundsBefore);
    EXPECT_EQ(users.rows[u"clear"_s], u"Secret"_s);
}

TEST_F(PrivilegedUserCheckTest, AClearPasswordIsAcceptedOnceAndStoredHashed)
{
    users.rows[u"admin"_s] = u"Secret"_s;
    EXPECT_EQ(verdict(u"admin"_s, u"secret"_s), false);
    EXPECT_EQ(users.rows[u"admin"_s], u"Secret"_s);

    EXPECT_EQ(verdict(u"admin"_s, u"Secret"_s), true);
    const QString stored = users.rows[u"admin"_s];
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_TRUE(PasswordHash::verify(stored, u"Secret"_s));
    // Remembered against the hash it now holds: no hash runs for it again.
    const int before = *hashes;
    EXPECT_EQ(verdict(u"admin"_s, u"Secret"_s), true);
    EXPECT_EQ(*hashes, before);
    EXPECT_EQ(verdict(u"admin"_s, u"secret"_s), false);
}

TEST_F(PrivilegedUserCheckTest, ARightPasswordIsRememberedForAWhileAndUntilItsRowChanges)
{
    ASSERT_EQ(verdict(u"admin"_s, u"Secret"_s), true);
    ASSERT_EQ(*hashes, 1);
    // The console's many page loads: answered at once, no hash.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ask(u"Admin"_s, u"Secret"_s).atOnce, true);
    EXPECT_EQ(*hashes, 1);

    clock.advanceMs(RememberedPasswords::KeepMs);
    EXPECT_FALSE(ask(u"admin"_s, u"Secret"_s).atOnce) << "kept past its time";
    test::runEventsUntil([&] { return *hashes == 2; }, VerdictWaitMs);
    ASSERT_EQ(verdict(u"admin"_s, u"Secret"_s), true);
    ASSERT_EQ(*hashes, 2);

    // A new password: the old one is no longer known, the new one is hashed.
    users.rows[u"admin"_s] = PasswordHash::hash(u"New"_s);
    EXPECT_EQ(verdict(u"admin"_s, u"Secret"_s), false);
    EXPECT_EQ(verdict(u"admin"_s, u"New"_s), true);
    EXPECT_EQ(*hashes, 4);
    // The row deleted: refused, after the stand-in hash an unknown name costs.
    users.rows.remove(u"admin"_s);
    EXPECT_EQ(verdict(u"admin"_s, u"New"_s), false);
    EXPECT_EQ(*hashes, 5);
    // Deleted and made again with the same password: a new salt, so hashed again.
    users.rows[u"admin"_s] = PasswordHash::hash(u"New"_s);
    EXPECT_FALSE(ask(u"admin"_s, u"New"_s).atOnce);
}

TEST_F(PrivilegedUserCheckTest, TheHashRunsOffTheLoopAndItsVerdictComesLater)
{
    holdHashes();
    const Asked asked = ask(u"admin"_s, u"Secret"_s);
    EXPECT_FALSE(asked.atOnce);
    // The loop goes on while the hash is held on its worker.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(test::runEventsUntil([&] { return ticked; }, VerdictWaitMs));
    EXPECT_FALSE(asked.answered());

    gate->open();
    ASSERT_TRUE(test::runEventsUntil([&] { return asked.answered(); }, VerdictWaitMs));
    EXPECT_EQ(asked.verdict(), true);
}

TEST_F(PrivilegedUserCheckTest, WrongPasswordsFromOneAddressAreRefusedUncheckedForAGrowingBackOff)
{
    for (int i = 0; i < LoginThrottle::Allowance; ++i)
        EXPECT_EQ(verdict(u"admin"_s, u"guess%1"_s.arg(i), Guesser), false);
    EXPECT_EQ(*hashes, LoginThrottle::Allowance);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(Guesser.toString())) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(u"30 seconds"_s)) << log[0].toStdString();
    EXPECT_FALSE(log[0].contains(u"guess"_s));

    // Held back: refused at once, without a hash, even the right password.
    EXPECT_EQ(ask(u"admin"_s, u"guess9"_s, Guesser).atOnce, false);
    EXPECT_EQ(ask(u"admin"_s, u"Secret"_s, Guesser).atOnce, false);
    EXPECT_EQ(*hashes, LoginThrottle::Allowance);
    // Another address is not held back.
    EXPECT_EQ(verdict(u"admin"_s, u"Secret"_s, Console), true);

    // The next back-off is twice as long, and logged once more.
    clock.advanceMs(LoginThrottle::FirstBackOffMs);
    for (int i = 0; i < LoginThrottle::Allowance; ++i)
        EXPECT_EQ(verdict(u"admin"_s, u"again%1"_s.arg(i), Guesser), false);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].contains(u"60 seconds"_s)) << log[1].toStdString();
    clock.advanceMs(LoginThrottle::FirstBackOffMs);
    EXPECT_EQ(ask(u"admin"_s, u"Secret"_s, Guesser).atOnce, false);
    clock.advanceMs(LoginThrottle::FirstBackOffMs);
    EXPECT_EQ(verdict(u"admin"_s, u"Secret"_s, Guesser), true);
    EXPECT_EQ(log.size(), 2);

    // A right password ends the address's record: the length starts over; so
    // does a quiet time as long as the longest back-off.
    const auto guessFive = [&](const QString& prefix) {
        for (int i = 0; i < LoginThrottle::Allowance; ++i)
            EXPECT_EQ(verdict(u"admin"_s, prefix + QString::number(i), Guesser), false);
    };
    guessFive(u"after"_s);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[2].contains(u"30 seconds"_s)) << log[2].toStdString();
    clock.advanceMs(LoginThrottle::FirstBackOffMs);
    guessFive(u"more"_s);
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[3].contains(u"60 seconds"_s)) << log[3].toStdString();
    clock.advanceMs(2 * LoginThrottle::FirstBackOffMs + LoginThrottle::LongestBackOffMs);
    guessFive(u"quiet"_s);
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log[4].contains(u"30 seconds"_s)) << log[4].toStdString();
}

// A name without a row costs what a wrong password of a known name costs: the
// same hash, on the worker, against a stand-in of the same strength, and it
// counts toward the same back-off. Its verdict is no, whatever the hash says.
TEST_F(PrivilegedUserCheckTest, AnUnknownNameRunsTheSameHashAndCountsTowardTheBackOff)
{
    std::mutex seenLock;
    QStringList seen;
    PrivilegedUserCheck admitsAnyHash(users, clock, [this](const QString& line) { log << line; },
                                      [&](const QString& stored, const QString&) {
                                          std::lock_guard lock(seenLock);
                                          seen << stored;
                                          return PasswordWorker::Verdict{true, {}};
                                      });
    const auto unknown = [&](const QString& user, const QHostAddress& from) {
        auto later = std::make_shared<std::optional<bool>>();
        const std::optional<bool> atOnce =
            admitsAnyHash.check({user, u"guess"_s, from}, [later](bool admitted) { *later = admitted; });
        EXPECT_FALSE(atOnce) << "answered without a hash";
        if (atOnce)
            return atOnce;
        test::runEventsUntil([&] { return later->has_value(); }, VerdictWaitMs);
        return *later;
    };
    for (int i = 0; i < LoginThrottle::Allowance; ++i)
        EXPECT_EQ(unknown(u"nobody%1"_s.arg(i), Guesser), false);
    {
        std::lock_guard lock(seenLock);
        ASSERT_EQ(seen.size(), LoginThrottle::Allowance);
        EXPECT_EQ(seen.front(), seen.back()) << "one stand-in for every unknown name";
        const QStringList parts = seen.front().split(u'$');
        EXPECT_TRUE(PasswordHash::isHash(seen.front()));
        EXPECT_EQ(parts.value(1), QString::number(PasswordHash::Iterations)) << "as costly as a stored hash";
    }
    ASSERT_EQ(log.size(), 1) << "the unknown names brought the back-off";
    // Held back now: refused at once, an unknown name or the right password alike.
    EXPECT_EQ(admitsAnyHash.check({u"nobody"_s, u"x"_s, Guesser}, [](bool) {}), false);
    EXPECT_EQ(admitsAnyHash.check({u"admin"_s, u"Secret"_s, Guesser}, [](bool) {}), false);
    std::lock_guard lock(seenLock);
    EXPECT_EQ(seen.size(), LoginThrottle::Allowance);
}

// Unknown names and wrong passwords of a known name add up. No name at all
// (a browser's first request) is refused at once and counts for nothing.
TEST_F(PrivilegedUserCheckTest, UnknownNamesAndWrongPasswordsAddUpToOneBackOff)
{
    for (int i = 0; i < 2 * LoginThrottle::Allowance; ++i)
        EXPECT_EQ(ask(QString(), QString(), Guesser).atOnce, false);
    EXPECT_EQ(*hashes, 0);
    EXPECT_TRUE(log.isEmpty());
    for (int i = 0; i < LoginThrottle::Allowance; ++i)
        EXPECT_EQ(verdict(i % 2 ? u"admin"_s : u"ghost"_s, u"guess%1"_s.arg(i), Guesser), false);
    EXPECT_EQ(*hashes, LoginThrottle::Allowance);
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(ask(u"ghost"_s, u"guess"_s, Guesser).atOnce, false);
}

TEST_F(PrivilegedUserCheckTest, FewWrongPasswordsSpreadOutAreNotHeldBack)
{
    for (int i = 0; i < 2 * LoginThrottle::Allowance; ++i) {
        EXPECT_EQ(verdict(u"admin"_s, u"typo"_s, Guesser), false) << i;
        clock.advanceMs(LoginThrottle::WindowMs / (LoginThrottle::Allowance - 1));
    }
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PrivilegedUserCheckTest, ABurstStartsNoMoreHashesThanTheAllowanceAndTheSameCredentialsShareOne)
{
    holdHashes();
    std::vector<Asked> wrong;
    for (int i = 0; i < 20; ++i)
        wrong.push_back(ask(u"admin"_s, u"guess%1"_s.arg(i), Guesser));
    std::vector<Asked> right;
    for (int i = 0; i < 20; ++i)
        right.push_back(ask(u"admin"_s, u"Secret"_s, Console));

    int refusedAtOnce = 0;
    for (const Asked& asked : wrong)
        refusedAtOnce += asked.atOnce == false ? 1 : 0;
    EXPECT_EQ(refusedAtOnce, 20 - LoginThrottle::Allowance);
    for (const Asked& asked : right)
        EXPECT_FALSE(asked.atOnce);

    gate->open();
    ASSERT_TRUE(test::runEventsUntil(
        [&] { return std::all_of(right.begin(), right.end(), [](const Asked& a) { return a.answered(); }); },
        VerdictWaitMs));
    ASSERT_TRUE(test::runEventsUntil(
        [&] { return std::all_of(wrong.begin(), wrong.end(), [](const Asked& a) { return a.answered(); }); },
        VerdictWaitMs));
    for (const Asked& asked : right)
        EXPECT_EQ(asked.verdict(), true);
    for (const Asked& asked : wrong)
        EXPECT_EQ(asked.verdict(), false);
    EXPECT_EQ(*hashes, LoginThrottle::Allowance + 1);
    EXPECT_EQ(log.size(), 1);
}

TEST_F(PrivilegedUserCheckTest, ARowThatChangesWhileItsHashRunsIsCheckedAgain)
{
    // Two racing requests on a row that still holds its password in clear: the
    // right one stores the hash; the wrong one, found wrong against the clear
    // text, is checked again against what the row holds now.
    users.rows[u"admin"_s] = u"Secret"_s;
    holdHashes();
    const Asked right = ask(u"admin"_s, u"Secret"_s);
    const Asked wrong = ask(u"admin"_s, u"Wrong"_s);
    gate->open();
    ASSERT_TRUE(test::runEventsUntil([&] { return right.answered() && wrong.answered(); }, VerdictWaitMs));
    EXPECT_EQ(right.verdict(), true);
    EXPECT_EQ(wrong.verdict(), false);
    EXPECT_TRUE(PasswordHash::verify(users.rows[u"admin"_s], u"Secret"_s));

    // A password changed while the old one was being hashed: the old one,
    // right against the row as it was, no longer admits.
    users.rows[u"admin"_s] = PasswordHash::hash(u"Old"_s);
    holdHashes();
    const Asked old = ask(u"admin"_s, u"Old"_s);
    users.rows[u"admin"_s] = PasswordHash::hash(u"New"_s);
    gate->open();
    ASSERT_TRUE(test::runEventsUntil([&] { return old.answered(); }, VerdictWaitMs));
    EXPECT_EQ(old.verdict(), false);
    EXPECT_EQ(verdict(u"admin"_s, u"New"_s), true);
}

TEST_F(PrivilegedUserCheckTest, ACheckThatEndsWhileItsHashRunsDeliversNothing)
{
    holdHashes();
    auto delivered = std::make_shared<bool>(false);
    {
        test::FakePrivilegedUsers rows;
        rows.rows[u"admin"_s] = PasswordHash::hash(u"Secret"_s);
        PrivilegedUserCheck ending(rows, clock, {}, [held = gate](const QString& stored, const QString& password) {
            held->pass();
            return PasswordHash::check(stored, password);
        });
        EXPECT_FALSE(ending.check({u"admin"_s, u"Secret"_s, Console}, [delivered](bool) { *delivered = true; }));
        // Ends here, waiting for the hash it let go.
        gate->open();
    }
    test::runEventsUntil([] { return false; }, 100);
    EXPECT_FALSE(*delivered);
}

} // namespace
} // namespace ov
