#pragma once

#include "common/automation/Failure.h"

#include <QString>

namespace ov {

// While a compaction or a restore copies the server's database file, a
// connection asked for that file is refused at once: an open would wait for
// the copy's hold (on the loop, or in a page's statement), and the file it
// waited for is replaced under it. Said in the number and words of
// Connection.Open's refusals.
class HeldDatabaseFile {
public:
    // Whether `asked` (a path, or a name in the program folder) is the
    // server's database file `databaseFile`, links and ".." resolved.
    static bool isDatabaseFile(const QString& asked, const QString& databaseFile);
    static Failure refusal();
};

} // namespace ov
