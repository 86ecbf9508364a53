#pragma once

#include "server/datastore/StoreError.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov {

// Table RecordsSynchronizationID and the stamp of bill lines, as the
// synchronisation counters use them.
class CounterStore {
public:
    virtual ~CounterStore() = default;

    // The stored value of the key, nullopt when the key has no row; a read that
    // failed, or a row that holds no 32-bit number, is the failure.
    virtual Expected<std::optional<std::int32_t>> read(const QString& key) = 0;
    // Stores the value, adding the key's row when missing.
    virtual Expected<void> write(const QString& key, std::int32_t value) = 0;
    // Sets bdSynchID and bdSite on every line of the bill; a bill without lines changes nothing.
    virtual void stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site) = 0;
};

} // namespace ov
