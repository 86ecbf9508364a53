/*
 * Maps column positions to the row's cell array by subtracting the first position, so 2 is
 * cells[0] and 14 is cells[12]; holdsCell guards both access methods against an index outside the
 * array.
 */
#include "console/statuslist/WorkstationRow.h"

namespace ov::console {

namespace {

bool holdsCell(std::int32_t position)
{
    return position >= WorkstationRow::FirstCellPosition && position <= WorkstationRow::LastCellPosition;
}

} // namespace

QString WorkstationRow::cell(std::int32_t position) const
{
    return holdsCell(position) ? cells[static_cast<std::size_t>(position - FirstCellPosition)] : QString();
}

bool WorkstationRow::setCell(std::int32_t position, const QString& text)
{
    if (!holdsCell(position))
        return false;
    cells[static_cast<std::size_t>(position - FirstCellPosition)] = text;
    return true;
}

} // namespace ov::console
