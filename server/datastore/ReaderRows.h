#pragma once

#include "common/automation/Expected.h"
#include "server/datastore/Recordset.h"

namespace ov {

// What a reader gave, for the server's own code: its rows (at EOF when none
// matched), or the failure that kept its statement from running or its rows
// from being fetched. A recordset alone cannot say which, since a failed
// reader reads as empty; pages keep that form.
Expected<RecordsetPtr> rowsOf(RecordsetPtr rs);

// Whether the reader stands on a row, or its failure.
Expected<bool> hasRow(const RecordsetPtr& rs);

} // namespace ov
