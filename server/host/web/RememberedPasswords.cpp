#include "server/host/web/RememberedPasswords.h"

#include "common/automation/Clock.h"
#include "common/security/ConstantTime.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <iterator>

namespace ov {

namespace {

constexpr int KeyBytes = 32;

} // namespace

RememberedPasswords::RememberedPasswords(const Clock& clock) : clock_(clock), key_(KeyBytes, Qt::Uninitialized)
{
    QRandomGenerator::system()->generate(key_.begin(), key_.end());
}

bool RememberedPasswords::knows(const QString& user, const QString& stored, const QString& password)
{
    const auto found = kept_.find(user.toLower());
    if (found == kept_.end())
        return false;
    if (found->stored != stored || clock_.elapsedMs() >= found->until) {
        kept_.erase(found);
        return false;
    }
    return constantTimeEqual(found->digest, digestOf(user, password));
}

void RememberedPasswords::remember(const QString& user, const QString& stored, const QString& password)
{
    const qint64 now = clock_.elapsedMs();
    dropExpired(now);
    kept_.insert(user.toLower(), Kept{stored, digestOf(user, password), now + KeepMs});
}

void RememberedPasswords::forget(const QString& user)
{
    kept_.remove(user.toLower());
}

QByteArray RememberedPasswords::digestOf(const QString& user, const QString& password) const
{
    // The user's length first: no other pair runs together into the same bytes.
    const QByteArray name = user.toLower().toUtf8();
    const QByteArray message = QByteArray::number(name.size()) + ':' + name + password.toUtf8();
    return QMessageAuthenticationCode::hash(message, key_, QCryptographicHash::Sha256);
}

void RememberedPasswords::dropExpired(qint64 now)
{
    for (auto it = kept_.begin(); it != kept_.end();)
        it = now >= it->until ? kept_.erase(it) : std::next(it);
}

} // namespace ov
