#pragma once

#include <QString>

#include <cstdint>

namespace ov {

// Stored passwords of employees and privileged users: salted PBKDF2-SHA256,
// kept as "pbkdf2-sha256$<iterations>$<salt>$<key>" (salt and key in base64).
// A row that still holds a clear password is accepted once and should then be
// stored again in hashed form.
class PasswordHash {
public:
    static constexpr int Iterations = 60000;

    struct Verdict {
        bool admitted = false;
        // The hashed form to store when the row held its password in clear; else empty.
        QString rehashed;
    };

    static QString hash(const QString& password);
    // A stored form of the usual strength that stands in for a row that does
    // not exist, so that checking a password against it costs what a real
    // check costs. One per process, of random bytes: no password is known to match.
    static const QString& standIn();
    static bool isHash(const QString& stored);
    // Exact match, letter case counting, in time that does not depend on
    // where the texts first differ.
    static bool verify(const QString& stored, const QString& password);
    // The check of a password against a row's stored form: a hash, a clear
    // password, or empty for a row without one (a name without a row is
    // checked against standIn()). Every answer costs one derivation of the
    // usual strength, so that its time tells nothing about the row: a wrong
    // password for a clear or empty row runs the stand-in, a right clear one
    // is hashed for storing. Only the empty password for an empty row, which
    // is admitted, costs none.
    static Verdict check(const QString& stored, const QString& password);
    // The derivation rounds this process has run: the work the checks cost.
    static std::uint64_t roundsRun();
};

} // namespace ov
