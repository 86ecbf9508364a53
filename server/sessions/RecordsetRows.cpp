#include "server/sessions/RecordsetRows.h"

namespace ov {

CatalogRead catalogRowsOf(const RecordsetPtr& recordset)
{
    if (!recordset || !recordset->isOpen())
        return std::nullopt;
    CatalogRows rows;
    const int fields = recordset->fieldCount();
    for (recordset->moveFirst(); !recordset->eof(); recordset->moveNext()) {
        CatalogRow row;
        for (int i = 0; i < fields; ++i)
            row.set(recordset->fieldName(i), recordset->value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace ov
