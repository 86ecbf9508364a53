#pragma once

namespace ov {

struct ServerProcess;

// The orderly end of the server: the web host stops, the hub says goodbye to
// every workstation and console, and the process objects are let go.
class ServerShutdown {
public:
    explicit ServerShutdown(ServerProcess& process) : process_(process) {}

    void run();

private:
    void stopTimersAndListening();
    void takeDownHub();
    void releaseObjects();

    ServerProcess& process_;
};

} // namespace ov
