#pragma once

#include "common/automation/Variant.h"
#include "server/datastore/Connection.h"
#include "common/automation/Expected.h"

#include <QString>

#include <cstdint>

namespace ov {

// The counters the engine keeps for the tables whose key counts up by itself:
// the highest key each has handed out. Every step gives the description of
// what stopped it; the caller holds the transaction around a change.
class AutoIncrementCounters {
public:
    using Step = Expected<void, QString>;

    // The highest key the table's counter has handed out; Empty when it has none.
    static Expected<Variant, QString> lastIssued(const ConnectionPtr& connection, const QString& table);
    // Whether `column` (in any letter case) is the table's counted key.
    static Expected<bool, QString> isCounter(const ConnectionPtr& connection, const QString& table,
                                             const QString& column);
    // Removes the table's counter.
    static Step forget(const ConnectionPtr& connection, const QString& table);
    // Adds the table's counter at `lastIssued`: the next key handed out is one above it.
    static Step setLastIssued(const ConnectionPtr& connection, const QString& table, std::int32_t lastIssued);
};

} // namespace ov
