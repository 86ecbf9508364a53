#pragma once

#include "common/automation/Expected.h"

#include <QString>

namespace ov {

// The code a caller must present on the local socket and to
// OVConnection.Workstations. It is a random text generated at the first start
// and kept in the settings file, which both programs read and only owner and
// group may open.
class AccessCode {
public:
    static constexpr const char* Section = "OVConnection";
    static constexpr const char* Key = "AccessCode";
    static constexpr int RandomBytes = 24;

    // The stored code, generated and stored first when there is none; fails,
    // naming the settings file and why, when a new code cannot be stored.
    static Expected<AccessCode> loadOrCreate();
    // The code as the settings file holds it; empty when there is none yet.
    static QString stored();
    explicit AccessCode(QString code) : code_(std::move(code)) {}

    // Compared in constant time; an empty code never matches.
    bool matches(const QString& candidate) const;
    bool isValid() const { return !code_.isEmpty(); }

private:
    static QString generate();

    QString code_;
};

} // namespace ov
