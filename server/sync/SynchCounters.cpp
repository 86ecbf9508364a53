/*
 * Hands out ascending synchronisation numbers and writes each step to a CounterStore, so that
 * numbering can go on after a restart. load() belongs before the first number, since the members
 * start at 0. The steps for bills and account updates return the value after advancing, the
 * customers step the value before it.
 */
#include "server/sync/SynchCounters.h"

#include "server/sync/CounterStore.h"

#include <limits>

namespace ov {

SynchCounters::SynchCounters(CounterStore& store, std::function<void(const QString&)> report)
    : store_(store), report_(std::move(report))
{
}

std::int32_t SynchCounters::getSynchID(const QString& viRecordType)
{
    // The outer value_or turns a failed read into "no row", the inner one turns "no row" into 0.
    return store_.read(viRecordType).value_or(std::nullopt).value_or(0);
}

void SynchCounters::SetSynchID(const QString& viRecordType, std::int32_t viRecordTypeValue)
{
    (void)store(viRecordType, viRecordTypeValue);
}

Expected<void> SynchCounters::store(const QString& key, std::int32_t value)
{
    Expected<void> stored = store_.write(key, value);
    // Calling an empty std::function throws, so a missing report_ is tested for first.
    if (!stored && report_)
        report_(stored.error().description);
    return stored;
}

// A counter taken as 0 for want of a read would hand out numbers the central
// server already holds, and it would skip this site's new rows: nothing moves
// unless all three were read.
Expected<void> SynchCounters::load()
{
    const Expected<std::int32_t> customers = stored(CustomersKey);
    if (!customers)
        return Unexpected(customers.error());
    const Expected<std::int32_t> accountUpdates = stored(AccountUpdatesKey);
    if (!accountUpdates)
        return Unexpected(accountUpdates.error());
    const Expected<std::int32_t> bills = stored(BillsKey);
    if (!bills)
        return Unexpected(bills.error());
    customers_ = *customers;
    // With 41 in the row, 42 is held and then written by SetLocalSynchID, so 41 is passed over.
    advance(customers_, CustomersKey);
    accountUpdates_ = *accountUpdates;
    bills_ = *bills;
    SetLocalSynchID();
    return {};
}

Expected<std::int32_t> SynchCounters::stored(const char* key)
{
    const Expected<std::optional<std::int32_t>> read = store_.read(QString::fromLatin1(key));
    if (!read)
        return Unexpected(read.error());
    return read->value_or(0);
}

void SynchCounters::LoadLocalSynchID()
{
    const Expected<void> loaded = load();
    if (!loaded && report_)
        report_(loaded.error().description);
}

void SynchCounters::SetLocalSynchID()
{
    SetSynchID(QString::fromLatin1(CustomersKey), customers_);
}

void SynchCounters::SetBillingDetailsSynchID(std::int32_t bID)
{
    // Uses bills_ as it stands: for a new bill, nextBillSynchID must run first, or the lines get
    // the previous bill's number.
    store_.stampBillLines(bID, bills_, localSiteID_);
}

Expected<std::int32_t> SynchCounters::nextBillSynchID()
{
    return advanceAndStore(bills_, BillsKey);
}

Expected<std::int32_t> SynchCounters::nextAccountUpdateSynchID()
{
    return advanceAndStore(accountUpdates_, AccountUpdatesKey);
}

Expected<std::int32_t> SynchCounters::advanceAndStore(std::int32_t& counter, const char* key)
{
    advance(counter, key);
    // A failed store leaves the counter advanced: if 8 could not be stored, the next call tries 9.
    // Only nextCustomerSynchID puts its counter back.
    const Expected<void> stored = store(QString::fromLatin1(key), counter);
    if (!stored)
        return Unexpected(stored.error());
    return counter;
}

void SynchCounters::CustomerUpdate()
{
    advance(customers_, CustomersKey);
    SetLocalSynchID();
}

Expected<std::int32_t> SynchCounters::nextCustomerSynchID()
{
    // The member holds the next free number, so with 42 held, 42 is returned and 43 stored.
    const std::int32_t taken = customers_;
    const Expected<std::int32_t> stored = advanceAndStore(customers_, CustomersKey);
    if (!stored) {
        customers_ = taken; // the row that would have taken it is not kept either
        return stored;
    }
    return taken;
}

bool SynchCounters::advance(std::int32_t& counter, const char* key)
{
    // Tested before the increment because signed overflow is undefined.
    if (counter == std::numeric_limits<std::int32_t>::max()) {
        if (report_)
            report_(QStringLiteral("The synchronisation counter %1 has reached its end").arg(QLatin1String(key)));
        return false;
    }
    ++counter;
    return true;
}

} // namespace ov
