#include "server/host/web/PrivilegedUserCheck.h"

#include "common/security/PasswordHash.h"
#include "server/host/web/PrivilegedUserStore.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace ov {

namespace {

constexpr int KeyBytes = 32;

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

PrivilegedUserCheck::PrivilegedUserCheck(PrivilegedUserStore& store) : store_(store), key_(KeyBytes, Qt::Uninitialized)
{
    QRandomGenerator::system()->generate(key_.begin(), key_.end());
}

bool PrivilegedUserCheck::check(const QString& user, const QString& password)
{
    const std::optional<QString> stored = store_.storedPassword(user);
    if (!stored)
        return false;
    if (stored->isEmpty())
        return password.isEmpty();
    if (remembered(user, *stored, password))
        return true;
    return verify(user, *stored, password);
}

QByteArray PrivilegedUserCheck::digestOf(const QString& password) const
{
    return QMessageAuthenticationCode::hash(password.toUtf8(), key_, QCryptographicHash::Sha256);
}

bool PrivilegedUserCheck::remembered(const QString& user, const QString& stored, const QString& password) const
{
    const auto found = verified_.constFind(user.toLower());
    return found != verified_.constEnd() && found->stored == stored && sameBytes(found->digest, digestOf(password));
}

bool PrivilegedUserCheck::verify(const QString& user, const QString& stored, const QString& password)
{
    if (!PasswordHash::verify(stored, password))
        return false;
    QString kept = stored;
    if (!PasswordHash::isHash(stored)) {
        kept = PasswordHash::hash(password);
        store_.replacePassword(user, kept);
    }
    verified_.insert(user.toLower(), Remembered{kept, digestOf(password)});
    return true;
}

} // namespace ov
