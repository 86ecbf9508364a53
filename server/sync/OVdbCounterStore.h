#pragma once

#include "server/sync/CounterStore.h"

namespace ov {

class OVdb;

// The synchronisation counters on the server's database.
class OVdbCounterStore : public CounterStore {
public:
    explicit OVdbCounterStore(OVdb& db) : db_(db) {}

    std::optional<std::int32_t> read(const QString& key) override;
    bool write(const QString& key, std::int32_t value, QString& error) override;
    void stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site) override;

private:
    OVdb& db_;
};

} // namespace ov
