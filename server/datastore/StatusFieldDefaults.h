#pragma once

#include <QStringList>

#include <array>

namespace ov {

// The workstation status columns a new database starts with: every column
// shown, in the order of the status field ids, each wide enough for its caption.
struct StatusFieldDefault {
    const char* id;
    double widthTwips; // holds the column's caption (in the comment beside it)
};

class StatusFieldDefaults {
public:
    static constexpr std::size_t Count = 14;
    // In column order: the row at index i takes position i + 1.
    static const std::array<StatusFieldDefault, Count>& rows();
    // The INSERT statements that give an empty WorkstationStatusFields these rows.
    static QStringList insertStatements();
};

} // namespace ov
