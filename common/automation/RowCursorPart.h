#pragma once

#include "common/automation/RowCursor.h"

namespace ov {

// A late-bound object that is a row cursor or a part of one (its columns, one
// column), and the role each of its members plays.
class RowCursorPart {
public:
    virtual ~RowCursorPart() = default;

    // The object that is the cursor; itself for the cursor.
    virtual DispatchPtr cursorObject() = 0;
    // The column it stands for; -1 for none.
    virtual int cursorColumn() const { return -1; }
    // The empty name stands for the default member.
    virtual RowCursor::Role cursorRole(const QString& member) const = 0;
};

} // namespace ov
