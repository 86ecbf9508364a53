#pragma once

#include <QString>

namespace ov {

// Stored passwords of employees and privileged users: salted PBKDF2-SHA256,
// kept as "pbkdf2-sha256$<iterations>$<salt>$<key>" (salt and key in base64).
// A row that still holds a clear password is accepted once and should then be
// stored again in hashed form.
class PasswordHash {
public:
    static constexpr int Iterations = 60000;

    static QString hash(const QString& password);
    // A stored form of the usual strength that stands in for a row that does
    // not exist, so that checking a password against it costs what a real
    // check costs. One per process, of random bytes: no password is known to match.
    static const QString& standIn();
    static bool isHash(const QString& stored);
    // Exact match, letter case counting, in time that does not depend on
    // where the texts first differ.
    static bool verify(const QString& stored, const QString& password);
};

} // namespace ov
