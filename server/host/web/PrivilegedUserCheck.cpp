#include "server/host/web/PrivilegedUserCheck.h"

#include "common/security/PasswordHash.h"
#include "server/host/web/PrivilegedUserStore.h"

namespace ov {

PrivilegedUserCheck::PrivilegedUserCheck(PrivilegedUserStore& store, const Clock& clock, LoginThrottle::Log log,
                                         PasswordWorker::Check hash)
    : store_(store), throttle_(clock, std::move(log)), remembered_(clock), worker_(std::move(hash))
{
}

std::optional<bool> PrivilegedUserCheck::check(const Credentials& credentials, Later later)
{
    const std::optional<QString> stored = store_.storedPassword(credentials.user);
    // No name at all is what a browser sends before it asks for one: it
    // tells nothing and costs nothing.
    if (!stored && credentials.user.isEmpty())
        return false;
    if (!stored)
        remembered_.forget(credentials.user);
    if (throttle_.refuses(credentials.from))
        return false;
    if (!stored) {
        startHash(credentials, std::nullopt, std::move(later));
        return std::nullopt;
    }
    if (stored->isEmpty() && credentials.password.isEmpty())
        return settled(credentials, true);
    if (remembered_.knows(credentials.user, *stored, credentials.password))
        return settled(credentials, true);
    startHash(credentials, *stored, std::move(later));
    return std::nullopt;
}

std::optional<bool> PrivilegedUserCheck::settled(const Credentials& credentials, bool admitted)
{
    if (admitted)
        throttle_.succeeded(credentials.from);
    else
        throttle_.failed(credentials.from);
    return admitted;
}

void PrivilegedUserCheck::startHash(const Credentials& credentials, const std::optional<QString>& stored, Later later)
{
    const QByteArray key = remembered_.digestOf(credentials.user, credentials.password)
                           + (stored ? QByteArray(1, '\0') + stored->toUtf8() : QByteArray(1, '\1'));
    const auto same = running_.find(key);
    if (same != running_.end()) {
        same->waiters.push_back(Waiter{credentials.from, std::move(later)});
        return;
    }
    throttle_.checkStarted(credentials.from);
    running_.insert(key, Running{credentials.user, stored, credentials.password, credentials.from,
                                 {Waiter{credentials.from, std::move(later)}}});
    worker_.run(stored.value_or(PasswordHash::standIn()), credentials.password,
                [this, key](const PasswordWorker::Verdict& verdict) {
        hashed(key, verdict);
    });
}

void PrivilegedUserCheck::hashed(const QByteArray& key, const PasswordWorker::Verdict& verdict)
{
    // Taken out first: a waiter's answer may well ask for another check.
    const Running running = running_.take(key);
    throttle_.checkEnded(running.startedBy);
    if (store_.storedPassword(running.user) != running.stored) {
        // The row changed, went or came while the hash ran: the verdict is about a password it no longer holds.
        checkAgain(running);
        return;
    }
    const bool admitted = running.stored && verdict.admitted;
    if (admitted) {
        QString stored = *running.stored;
        if (!verdict.rehashed.isEmpty()) {
            store_.replacePassword(running.user, verdict.rehashed);
            stored = verdict.rehashed;
        }
        remembered_.remember(running.user, stored, running.password);
    }
    for (const Waiter& waiter : running.waiters) {
        settled(Credentials{running.user, running.password, waiter.from}, admitted);
        waiter.later(admitted);
    }
}

void PrivilegedUserCheck::checkAgain(const Running& running)
{
    for (const Waiter& waiter : running.waiters) {
        const std::optional<bool> now = check(Credentials{running.user, running.password, waiter.from}, waiter.later);
        if (now)
            waiter.later(*now);
    }
}

} // namespace ov
