#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace ov {

class Clock;

// Passwords found right, kept for KeepMs so that a user's next requests need no
// slow hash: as a keyed digest of user and password (the key is random and
// lives only in this process), never the password, beside the stored form the
// password matched. A row whose stored form changed, or that is gone, ends it.
class RememberedPasswords {
public:
    static constexpr qint64 KeepMs = 10 * 60 * 1000;

    explicit RememberedPasswords(const Clock& clock);

    // The password was found right against this very stored form, not long ago.
    bool knows(const QString& user, const QString& stored, const QString& password);
    void remember(const QString& user, const QString& stored, const QString& password);
    void forget(const QString& user);

    // The keyed digest of user and password, the same for the same pair within this process.
    QByteArray digestOf(const QString& user, const QString& password) const;

private:
    struct Kept {
        QString stored;
        QByteArray digest;
        qint64 until = 0;
    };

    void dropExpired(qint64 now);

    const Clock& clock_;
    QByteArray key_;
    QHash<QString, Kept> kept_; // by lower-cased user
};

} // namespace ov
