#pragma once

#include "server/sync/CounterStore.h"

#include <QString>

#include <map>
#include <vector>

namespace ov::test {

// Counters kept in memory; the read of one key and every write can be made to
// fail, and line stamps are recorded.
class MemoryCounterStore : public CounterStore {
public:
    Expected<std::optional<std::int32_t>> read(const QString& key) override
    {
        if (failReadOf == key)
            return Unexpected(Failure{5, QStringLiteral("RecordsSynchronizationID"), QStringLiteral("database is locked")});
        const auto found = rows.find(key);
        return found == rows.end() ? std::nullopt : std::optional(found->second);
    }
    Expected<void> write(const QString& key, std::int32_t value) override
    {
        if (failWrites)
            return Unexpected(Failure{StoreErrors::NotADatabase, QStringLiteral("RecordsSynchronizationID"),
                                 QStringLiteral("disk full")});
        rows[key] = value;
        return {};
    }
    void stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site) override
    {
        stamps.push_back(QStringLiteral("%1:%2:%3").arg(billId).arg(synchId).arg(site));
    }

    std::map<QString, std::int32_t> rows;
    bool failWrites = false;
    QString failReadOf;
    std::vector<QString> stamps;
};

} // namespace ov::test
