#include "server/sync/OVdbCounterStore.h"

#include "common/automation/Conversions.h"
#include "server/datastore/OVdb.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

bool failed(const RecordsetPtr& rows, QString& error)
{
    error = rows->lastError().description;
    if (error.isEmpty())
        error = u"The synchronisation counter could not be stored"_s;
    return false;
}

} // namespace

std::optional<std::int32_t> OVdbCounterStore::read(const QString& key)
{
    const RecordsetPtr rows = db_.GetSynchronizationIDs(key);
    if (!rows || rows->eof())
        return std::nullopt;
    return toLong(rows->value(u"rsValue"_s));
}

bool OVdbCounterStore::write(const QString& key, std::int32_t value, QString& error)
{
    const RecordsetPtr rows = db_.GetSynchronizationIDs(key);
    if (!rows || !rows->isOpen())
        return failed(rows, error);
    if (rows->eof() && rows->bof()) {
        if (!rows->addNew() || !rows->setValue(u"rsID"_s, Variant(key)))
            return failed(rows, error);
    }
    if (!rows->setValue(u"rsValue"_s, Variant(value)) || !rows->update())
        return failed(rows, error);
    return true;
}

void OVdbCounterStore::stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site)
{
    const RecordsetPtr lines = db_.BillDetail(billId);
    if (!lines)
        return;
    for (; !lines->eof(); lines->moveNext()) {
        lines->setValue(u"bdSynchID"_s, Variant(synchId));
        lines->setValue(u"bdSite"_s, Variant(site));
        lines->update();
    }
    lines->close();
}

} // namespace ov
