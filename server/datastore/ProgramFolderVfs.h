#pragma once

namespace ov {

// The engine's file layer for the data objects' connections: the system's
// own, except that a relative file name (one an ATTACH or a VACUUM INTO
// statement gives) is read from the program folder, never from the folder
// the process was started in.
class ProgramFolderVfs {
public:
    // Its name for sqlite3_open_v2; registered on first use.
    static const char* name();
};

} // namespace ov
