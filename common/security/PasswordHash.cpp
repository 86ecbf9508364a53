#include "common/security/PasswordHash.h"

#include "common/security/ConstantTime.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <atomic>

namespace ov {

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;

std::atomic<std::uint64_t> rounds{0};

QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    rounds.fetch_add(static_cast<std::uint64_t>(std::max(iterations, 0)), std::memory_order_relaxed);
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              KeyBytes);
}

QByteArray randomSalt()
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return salt;
}

} // namespace

QString PasswordHash::hash(const QString& password)
{
    const QByteArray salt = randomSalt();
    return QStringList{Scheme, QString::number(Iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(deriveKey(password, salt, Iterations).toBase64())}
        .join(u'$');
}

const QString& PasswordHash::standIn()
{
    static const QString form = [] {
        QByteArray key(KeyBytes, Qt::Uninitialized);
        QRandomGenerator::system()->generate(key.begin(), key.end());
        return QStringList{Scheme, QString::number(Iterations), QString::fromLatin1(randomSalt().toBase64()),
                           QString::fromLatin1(key.toBase64())}
            .join(u'$');
    }();
    return form;
}

bool PasswordHash::isHash(const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    return parts.size() == 4 && parts[0] == Scheme && parts[1].toInt() > 0;
}

bool PasswordHash::verify(const QString& stored, const QString& password)
{
    if (!isHash(stored))
        return constantTimeEqual(stored.toUtf8(), password.toUtf8());
    const QStringList parts = stored.split(u'$');
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    return constantTimeEqual(deriveKey(password, salt, parts[1].toInt()), key);
}

PasswordHash::Verdict PasswordHash::check(const QString& stored, const QString& password)
{
    if (isHash(stored))
        return {verify(stored, password), {}};
    if (!verify(stored, password)) {
        static_cast<void>(verify(standIn(), password)); // the cost of the hash the row does not hold
        return {};
    }
    return {true, stored.isEmpty() ? QString() : hash(password)};
}

std::uint64_t PasswordHash::roundsRun()
{
    return rounds.load(std::memory_order_relaxed);
}

} // namespace ov
