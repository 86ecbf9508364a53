/*
 * Takes a snapshot of the status list's current row: the key first, then the selection flag and
 * two cells whose columns are found through the field settings. The values are held by the
 * returned struct, so a later change of the list does not alter a row already read.
 */
#include "console/commands/CurrentRowCells.h"

#include "common/automation/Conversions.h"
#include "common/automation/Variant.h"

namespace ov::console {
namespace {

QString cell(const WorkstationList& list, const QString& key, const StatusFieldSettings& settings, const char* field)
{
    const StatusFieldSetting* setting = settings.find(QString::fromLatin1(field));
    // A field the settings do not hold gives empty text, just like a cell the list has no text
    // for; callers cannot tell the two apart.
    if (!setting)
        return {};
    return list.cellText(key, setting->Position).value_or(QString());
}

} // namespace

CurrentRowCells CurrentRowCells::of(const WorkstationList& list, const StatusFieldSettings& settings)
{
    CurrentRowCells row;
    row.key = list.currentKey();
    if (row.key.isEmpty())
        return row; // no current row counts as not selected
    row.selected = list.isSelected(row.key);
    row.billId = toLong(Variant(cell(list, row.key, settings, "displaybillidfield"))).value_or(0);
    row.customer = cell(list, row.key, settings, "displaycustomerfield");
    return row;
}

} // namespace ov::console
