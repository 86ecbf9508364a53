#pragma once

#include <QString>

namespace ov::MultiLineSetting {

// A line of ov2004.conf holds no line break, and its backslashes are
// themselves. The receipt's and the ticket's header and footer are several
// lines, so they are stored with their breaks and backslashes written out:
// CR as "\r", LF as "\n", a backslash as "\\". Reading undoes it, and reads
// "\0" as NUL and a backslash before any other character as that character,
// as the console stored these values before.
QString stored(const QString& text);
QString read(const QString& stored);

} // namespace ov::MultiLineSetting
