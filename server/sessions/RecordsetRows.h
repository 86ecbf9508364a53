#pragma once

#include "server/datastore/Recordset.h"
#include "server/sessions/CatalogRow.h"

namespace ov {

// Every row of a reader's recordset, read from the first, as catalogue rows;
// nullopt when the recordset is missing or not open (its statement failed).
CatalogRead catalogRowsOf(const RecordsetPtr& recordset);

} // namespace ov
