#pragma once

#include "console/statuslist/StatusListControl.h"

#include <QString>

namespace ov::console {

// The sort that a click on a report view column header leaves, as the main
// window remembers it for the next rebuild: the sort key and the sort order
// ("0" ascending, "1" descending) as decimal text.
struct ColumnSortChoice {
    QString SortColumn;
    QString SortDirection;
};

// A click on column header `header` (1-based): the sorted column toggles between
// ascending and descending, another column sorts ascending; the clicked header
// shows "Asc" or "Desc" and the previously sorted one loses its image.
ColumnSortChoice ColumnClick(StatusListControl& list, int header);

} // namespace ov::console
