#include "common/security/PasswordHash.h"
#include "server/host/web/PrivilegedUserCheck.h"
#include "tests/server/host/web/FakePrivilegedUsers.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

TEST(PrivilegedUserCheck, ComparesWithTheStoredHashLetterCaseCounting)
{
    test::FakePrivilegedUsers users;
    users.rows[u"admin"_s] = PasswordHash::hash(u"Secret"_s);
    users.rows[u"open"_s] = QString();
    PrivilegedUserCheck check(users);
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
    // Twice: the second round answers from what the first one verified.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(check.check(c.user, c.password), c.admitted)
                << c.user.toStdString() << " / " << c.password.toStdString() << " round " << round;
}

TEST(PrivilegedUserCheck, AClearPasswordIsAcceptedOnceAndStoredHashed)
{
    test::FakePrivilegedUsers users;
    users.rows[u"admin"_s] = u"Secret"_s;
    PrivilegedUserCheck check(users);
    EXPECT_FALSE(check.check(u"admin"_s, u"secret"_s));
    EXPECT_EQ(users.rows[u"admin"_s], u"Secret"_s);

    EXPECT_TRUE(check.check(u"admin"_s, u"Secret"_s));
    const QString stored = users.rows[u"admin"_s];
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_TRUE(PasswordHash::verify(stored, u"Secret"_s));
    // A fresh check (no remembered credential) verifies against the hash.
    PrivilegedUserCheck fresh(users);
    EXPECT_TRUE(fresh.check(u"admin"_s, u"Secret"_s));
    EXPECT_FALSE(fresh.check(u"admin"_s, u"secret"_s));
}

TEST(PrivilegedUserCheck, ARememberedCredentialEndsWhenTheStoredPasswordChanges)
{
    test::FakePrivilegedUsers users;
    users.rows[u"admin"_s] = PasswordHash::hash(u"Old"_s);
    PrivilegedUserCheck check(users);
    ASSERT_TRUE(check.check(u"admin"_s, u"Old"_s));

    users.rows[u"admin"_s] = PasswordHash::hash(u"New"_s);
    EXPECT_FALSE(check.check(u"admin"_s, u"Old"_s));
    EXPECT_TRUE(check.check(u"admin"_s, u"New"_s));

    users.rows.remove(u"admin"_s);
    EXPECT_FALSE(check.check(u"admin"_s, u"New"_s));
}

} // namespace
} // namespace ov
