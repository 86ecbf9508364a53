#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace ov {

class PrivilegedUserStore;

// The Basic credentials check of the web pages against table PrivilegedUsers.
// Passwords are compared with their stored hash, letter case counting; a row
// still holding a clear password is accepted once and stored hashed; a row
// without a password admits an empty one. A verified credential is remembered
// (the stored hash and a keyed digest of the password, never the password), so
// the slow hash runs once per credential and not on every request.
class PrivilegedUserCheck {
public:
    explicit PrivilegedUserCheck(PrivilegedUserStore& store);

    bool check(const QString& user, const QString& password);

private:
    struct Remembered {
        QString stored;
        QByteArray digest;
    };

    QByteArray digestOf(const QString& password) const;
    bool remembered(const QString& user, const QString& stored, const QString& password) const;
    bool verify(const QString& user, const QString& stored, const QString& password);

    PrivilegedUserStore& store_;
    QByteArray key_;
    QHash<QString, Remembered> verified_;
};

} // namespace ov
