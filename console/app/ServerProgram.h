#pragma once

#include <QString>

namespace ov::console {

// The server program of the console's program folder, seen from the console:
// whether its local socket accepts, and its start when it does not.
class ServerProgram {
public:
    static constexpr const char* ProgramName = "OVServer2004";
    static constexpr int ProbeMs = 50;

    // True when a connection to the socket is accepted (no access code is presented).
    static bool socketAccepts(const QString& socketPath);
    // Starts the folder's server in a session of its own, so the console's end
    // leaves it running, with its standard streams on the null device; false
    // when the program is missing or cannot be started.
    static bool startDetached(const QString& folder);
};

} // namespace ov::console
