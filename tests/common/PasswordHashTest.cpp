#include "common/security/PasswordHash.h"
#include "common/security/ConstantTime.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(ConstantTime, OnlyTheSameBytesAreEqual)
{
    struct Case { const char* expected; const char* given; bool equal; };
    const Case cases[] = {
        {"code", "code", true},     {"", "", true},          {"code", "Code", false},
        {"code", "cod", false},     {"cod", "code", false},  {"code", "", false},
        {"", "code", false},        {"code", "codf", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(constantTimeEqual(QByteArray(c.expected), QByteArray(c.given)), c.equal)
            << c.expected << " / " << c.given;
}

TEST(PasswordHash, AHashVerifiesOnlyItsOwnPassword)
{
    const QString stored = PasswordHash::hash(QStringLiteral("Secret1"));
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Secret1")));
    EXPECT_TRUE(PasswordHash::verify(stored, QStringLiteral("Secret1")));
    EXPECT_FALSE(PasswordHash::verify(stored, QStringLiteral("secret1"))); // letter case counts
    EXPECT_FALSE(PasswordHash::verify(stored, QString()));
    // A fresh salt each time: the same password never stores the same text twice.
    EXPECT_NE(PasswordHash::hash(QStringLiteral("Secret1")), stored);
}

TEST(PasswordHash, AClearStoredPasswordIsComparedExactly)
{
    struct Case { const char* stored; const char* given; bool passes; };
    const Case cases[] = {
        {"abc", "abc", true}, {"abc", "ABC", false}, {"abc", "abcd", false}, {"", "", true}, {"", "x", false},
        {"pbkdf2-sha256$x$y", "pbkdf2-sha256$x$y", true}, // not a hash: an odd clear password
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(PasswordHash::isHash(QString::fromUtf8(c.stored)) && c.passes) << c.stored;
        EXPECT_EQ(PasswordHash::verify(QString::fromUtf8(c.stored), QString::fromUtf8(c.given)), c.passes) << c.stored;
    }
}

TEST(PasswordHash, EveryCheckButTheEmptyPasswordOfAnEmptyRowCostsOneFullHash)
{
    const QString hashed = PasswordHash::hash(QStringLiteral("Secret1"));
    struct Case {
        const char* name;
        QString stored;
        QString given;
        bool admitted;
        std::uint64_t rounds;
    };
    constexpr std::uint64_t OneHash = PasswordHash::Iterations;
    const Case cases[] = {
        {"HashRight", hashed, QStringLiteral("Secret1"), true, OneHash},
        {"HashWrong", hashed, QStringLiteral("secret1"), false, OneHash},
        {"ClearRight", QStringLiteral("Secret1"), QStringLiteral("Secret1"), true, OneHash}, // its rehash
        {"ClearWrong", QStringLiteral("Secret1"), QStringLiteral("secret1"), false, OneHash},
        {"ClearEmptyGiven", QStringLiteral("Secret1"), QString(), false, OneHash},
        {"EmptyWrong", QString(), QStringLiteral("x"), false, OneHash},
        {"EmptyRight", QString(), QString(), true, 0},
        {"NoRow", PasswordHash::standIn(), QStringLiteral("Secret1"), false, OneHash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = PasswordHash::roundsRun();
        const PasswordHash::Verdict verdict = PasswordHash::check(c.stored, c.given);
        EXPECT_EQ(PasswordHash::roundsRun() - before, c.rounds);
        EXPECT_EQ(verdict.admitted, c.admitted);
        // Only a right clear password comes back hashed, for its row to store.
        const bool rehashed = c.admitted && !c.stored.isEmpty() && !PasswordHash::isHash(c.stored);
        EXPECT_EQ(!verdict.rehashed.isEmpty(), rehashed);
        if (rehashed)
            EXPECT_TRUE(PasswordHash::verify(verdict.rehashed, c.given));
    }
}

TEST(PasswordHash, ATamperedHashFails)
{
    QString stored = PasswordHash::hash(QStringLiteral("pw"));
    stored[stored.size() - 3] = stored[stored.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(PasswordHash::verify(stored, QStringLiteral("pw")));
}

} // namespace
} // namespace ov
