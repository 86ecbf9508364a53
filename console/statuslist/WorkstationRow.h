#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace ov::console {

// One row of the workstation status list, free of widgets: the key and label
// (the workstation's name), the 1-based indexes of its large and small icons,
// the 13 cells addressed by column position (2 to 14, sub-item position - 1)
// and the tooltip.
struct WorkstationRow {
    static constexpr int FirstCellPosition = 2;
    static constexpr int LastCellPosition = 14;
    static constexpr int NewLargeIcon = 1;
    static constexpr int NewSmallIcon = 4;

    QString key;
    QString label;
    int largeIcon = NewLargeIcon;
    int smallIcon = NewSmallIcon;
    std::array<QString, LastCellPosition - FirstCellPosition + 1> cells{};
    QString tooltip;

    explicit WorkstationRow(const QString& name = {}) : key(name), label(name) {}

    // The cell at a column position; empty for a position outside 2 to 14.
    QString cell(std::int32_t position) const;
    // Writes the cell at a column position; false (nothing written) outside 2 to 14.
    bool setCell(std::int32_t position, const QString& text);
};

} // namespace ov::console
