#pragma once

#include <QString>

namespace ov {

// Whether a path names an existing file inside the program folder, both
// resolved through their links: the one rule for every database file that the
// data objects open, or attach, by a name they were given.
class ProgramFolderFile {
public:
    static bool holds(const QString& filePath);
};

} // namespace ov
