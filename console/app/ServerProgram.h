#pragma once

#include <QString>

namespace ov::console {

// The server program of the console's program folder, seen from the console:
// its name, its lock file, and whether its local socket accepts.
class ServerProgram {
public:
    static constexpr const char* ProgramName = "OVServer2004";
    // The file by which the running server holds the folder.
    static constexpr const char* LockFileName = "OVServer2004.lock";
    static constexpr int ProbeMs = 50;

    // True when a connection to the socket is accepted (no access code is presented).
    static bool socketAccepts(const QString& socketPath);
};

} // namespace ov::console
