#include "console/statuslist/ColumnHeaderSort.h"

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

constexpr int Ascending = 0;
constexpr int Descending = 1;

} // namespace

ColumnSortChoice ColumnClick(StatusListControl& list, int header)
{
    // A header that does not exist (a sort key set by "by Logon Time" on a short list) refuses this.
    list.setHeaderImage(list.sortKey() + 1, QString());
    if (header == list.sortKey() + 1) {
        const bool nowDescending = list.sortOrder() == Ascending;
        list.setSortOrder(nowDescending ? Descending : Ascending);
        list.setHeaderImage(header, nowDescending ? u"Desc"_s : u"Asc"_s);
    } else {
        list.setSortKey(header - 1);
        list.setSortOrder(Ascending);
        list.setHeaderImage(header, u"Asc"_s);
    }
    list.setSorted(true);
    return {QString::number(header - 1), QString::number(list.sortOrder())};
}

} // namespace ov::console
