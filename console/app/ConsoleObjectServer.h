#pragma once

#include <QString>

namespace ov::console {

// The console's classes that other programs of the machine may create: the
// page readers, each by "OVManager." and its class name, on the socket
// OVManager.sock of the program folder, for callers that present the same
// access code as the console presents to the server.
class ConsoleObjectServer {
public:
    static constexpr const char* SocketName = "OVManager.sock";
    static constexpr const char* LibraryName = "OVManager";

    static QString progIdOf(const QString& className);
    // Starts serving for the process; false (with the reason on standard error)
    // when the socket cannot be made, as when another console already serves it.
    static bool start(const QString& accessCode);
    static void stop();
};

} // namespace ov::console
