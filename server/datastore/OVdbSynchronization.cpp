// Statements of the exchange with the central server (the counters and the
// batch readers) and of the suite billing link (its records and the numbering
// of suite guests).

#include "server/datastore/OVdb.h"
#include "common/automation/MemberTable.h"

#include "common/automation/Conversions.h"

#include <limits>

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

using P = ParameterType;

constexpr std::int32_t FirstRowOnly = 1;

// The rows of `table` that pass `condition`, ranked by `counter`: those ranked
// within :pTop, so that rows tied with the last place come along, in counter
// order (ties by key, so that repeated reads agree).
QString rankedBatchText(const char* table, const char* key, const char* counter, const char* condition,
                        const char* extraColumns = "")
{
    return u"SELECT *%5 FROM %1 WHERE %2 IN (SELECT %2 FROM (SELECT %2, RANK() OVER (ORDER BY %3) AS place"
           " FROM %1 WHERE %4) WHERE place <= :pTop) ORDER BY %3, %2"_s.arg(QLatin1String(table), QLatin1String(key),
                                                                         QLatin1String(counter),
                                                                         QLatin1String(condition),
                                                                         QLatin1String(extraColumns));
}

// The rows of `table` above :pSynchID in counter order, cut after the counter
// of the :pTop-th row, so that rows tied with it come along (ties by key). Both
// reads walk the counter's index from the requested value on and stop at the
// cut, so a batch costs the same near the first counter as near the last;
// `condition` names no indexed column (a "+" keeps it off its index).
QString counterBatchText(const char* table, const char* key, const char* counter, const char* condition = "1")
{
    return u"SELECT * FROM %1 WHERE %3 > :pSynchID AND %4 AND %3 <= COALESCE((SELECT %3 FROM %1"
           " WHERE %3 > :pSynchID AND %4 ORDER BY %3 LIMIT 1 OFFSET :pTop - 1), %5) ORDER BY %3, %2"_s
        .arg(QLatin1String(table), QLatin1String(key), QLatin1String(counter), QLatin1String(condition))
        .arg(std::numeric_limits<std::int32_t>::max());
}

} // namespace

RecordsetPtr OVdb::GetSynchronizationIDs(const QString& pRecordType)
{
    return runReader(u"SELECT * FROM RecordsSynchronizationID WHERE rsID = :pRecordType"_s,
                     {{u"pRecordType"_s, P::Text, pRecordType}});
}

// Only closed bills leave: an open one waits until it is closed and stamped anew.
RecordsetPtr OVdb::BillsForSynchronization(std::int32_t pSynchID)
{
    static const QString text = counterBatchText("Billing", "bID", "bSynchID", "+bOpen = 0");
    return runReader(text, {{u"pSynchID"_s, P::Long, pSynchID}, {u"pTop"_s, P::Long, SynchronizationBatchSize}});
}

RecordsetPtr OVdb::CAUpdatesForSynchronization(std::int32_t pSynchID)
{
    static const QString text = counterBatchText("CustomerAccountUpdates", "cauID", "cauSynchID");
    return runReader(text, {{u"pSynchID"_s, P::Long, pSynchID}, {u"pTop"_s, P::Long, SynchronizationBatchSize}});
}

RecordsetPtr OVdb::CustomerForSynchronization(std::int32_t pSynchID)
{
    static const QString text = counterBatchText("Customers", "cID", "cSynchID");
    return runReader(text, {{u"pSynchID"_s, P::Long, pSynchID}, {u"pTop"_s, P::Long, SynchronizationBatchSize}});
}

RecordsetPtr OVdb::QLTLastBill(const QString& cID)
{
    return runReader(u"SELECT qltCustomer, QLTDayID, qltTime FROM QLTBilling WHERE qltCustomer = :customerID"
                     " AND qltServiceType = 1 ORDER BY QLTDayID DESC, qltTime DESC LIMIT :pTop"_s,
                     {{u"customerID"_s, P::Text, cID}, {u"pTop"_s, P::Long, FirstRowOnly}});
}

RecordsetPtr OVdb::QLTBills()
{
    return runReader(u"SELECT * FROM QLTBilling ORDER BY ID"_s);
}

RecordsetPtr OVdb::QLTBill(std::int32_t bID)
{
    return runReader(u"SELECT * FROM QLTBilling WHERE ID = :qltID"_s, {{u"qltID"_s, P::Long, bID}});
}

// The oldest unposted records, `NoOfBills` of them and any that share the time
// of the last place; every column and qltTime once more. A limit below 1 asks
// for one record.
RecordsetPtr OVdb::QLTUnpostedBills(std::int32_t NoOfBills)
{
    static const QString text = rankedBatchText("QLTBilling", "ID", "qltTime", "qltPosted = 0", ", qltTime");
    return runReader(text, {{u"pTop"_s, P::Long, std::max<std::int32_t>(NoOfBills, 1)}});
}

std::int32_t OVdb::NumOfUnpostedBills()
{
    const Variant value = runSingleValue(u"SELECT COUNT(*) AS Num FROM QLTBilling WHERE qltPosted = 0"_s, u"Num"_s,
                                         {}, {{u"Num"_s, ColumnKind::Long}});
    return toLong(value).value_or(0);
}

// Suite guests are "<suite>_<n>". Only ids that begin with the suite id and
// "_", taken literally, count, and only when all that follows is a whole
// number whose successor still fits: the next free number, 1 when there is none.
std::int32_t OVdb::QLTLastSuiteCustomer(const QString& sID)
{
    const Variant value = runSingleValue(
        u"SELECT MAX(CAST(guestNumber AS INTEGER)) AS LastNumber FROM"
        " (SELECT substr(cID, length(:suiteID) + 2) AS guestNumber FROM Customers"
        "  WHERE substr(cID, 1, length(:suiteID) + 1) COLLATE NOCASE = :suiteID || '_')"
        " WHERE guestNumber <> '' AND guestNumber NOT GLOB '*[^0-9]*' AND length(guestNumber) <= 10"
        " AND CAST(guestNumber AS INTEGER) < 2147483647"_s,
        u"LastNumber"_s, {{u"suiteID"_s, P::Text, sID}}, {{u"LastNumber"_s, ColumnKind::Long}});
    return toLong(value).value_or(0) + 1;
}

void OVdb::addSynchronizationMembers(MemberTable<OVdb>& table)
{
    table.method(u"GetSynchronizationIDs"_s, &OVdb::GetSynchronizationIDs);
    table.method(u"BillsForSynchronization"_s, &OVdb::BillsForSynchronization);
    table.method(u"CAUpdatesForSynchronization"_s, &OVdb::CAUpdatesForSynchronization);
    table.method(u"CustomerForSynchronization"_s, &OVdb::CustomerForSynchronization);
    table.method(u"QLTLastBill"_s, &OVdb::QLTLastBill);
    table.method(u"QLTBills"_s, &OVdb::QLTBills);
    table.method(u"QLTBill"_s, &OVdb::QLTBill);
    table.method(u"QLTUnpostedBills"_s, &OVdb::QLTUnpostedBills);
    table.method(u"NumOfUnpostedBills"_s, &OVdb::NumOfUnpostedBills);
    table.method(u"QLTLastSuiteCustomer"_s, &OVdb::QLTLastSuiteCustomer);
}

} // namespace ov
