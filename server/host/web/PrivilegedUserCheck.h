#pragma once

#include "server/host/web/LoginThrottle.h"
#include "server/host/web/PasswordWorker.h"
#include "server/host/web/RememberedPasswords.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ov {

class Clock;
class PrivilegedUserStore;

// The Basic credentials check of the web pages against table PrivilegedUsers.
// Passwords are compared with their stored hash, letter case counting; a row
// still holding a clear password is accepted once and stored hashed; a row
// without a password admits an empty one.
//
// The slow hash never runs on the loop: it runs on a worker and the verdict
// comes later. A name without a row costs the same: its password is hashed
// against a stand-in and refused, and counts as a wrong one, so that neither
// the time of the answer nor the back-off tells which names exist; a wrong
// password for a row that holds a clear password or none costs the same hash
// (PasswordHash::check). Only the empty name (no credentials given) is
// refused at once, and only the empty password of a row without one is
// admitted at once. Before the hash, an address that sent too many wrong
// passwords is refused unchecked (LoginThrottle), and a password found right a
// short while ago against the same stored form is admitted at once
// (RememberedPasswords). The same credentials asked again while their hash
// runs wait for that one.
class PrivilegedUserCheck {
public:
    struct Credentials {
        QString user;
        QString password;
        QHostAddress from;
    };
    using Later = std::function<void(bool admitted)>;

    PrivilegedUserCheck(PrivilegedUserStore& store, const Clock& clock, LoginThrottle::Log log,
                        PasswordWorker::Check hash = &PasswordHash::check);

    // The verdict, when it needs no hash; otherwise nothing, and `later` gets
    // it on the loop once the hash has run.
    std::optional<bool> check(const Credentials& credentials, Later later);

private:
    struct Waiter {
        QHostAddress from;
        Later later;
    };
    // One hash under way and the requests waiting for it.
    struct Running {
        QString user;
        std::optional<QString> stored; // nothing: the name has no row

        QString password;
        QHostAddress startedBy;
        std::vector<Waiter> waiters;
    };

    std::optional<bool> settled(const Credentials& credentials, bool admitted);
    void startHash(const Credentials& credentials, const std::optional<QString>& stored, Later later);
    void hashed(const QByteArray& key, const PasswordWorker::Verdict& verdict);
    void checkAgain(const Running& running);

    PrivilegedUserStore& store_;
    LoginThrottle throttle_;
    RememberedPasswords remembered_;
    QHash<QByteArray, Running> running_;
    // Last: it goes first, so that no verdict arrives for a check half destroyed.
    PasswordWorker worker_;
};

} // namespace ov
