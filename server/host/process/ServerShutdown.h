#pragma once

#include <QString>

#include <functional>

namespace ov {

class KeptWrites;
struct ServerProcess;

// The orderly end of the server: the web host stops, the hub says goodbye to
// every workstation and console, the bills kept from the store are written or
// said in full, and the process objects are let go. The last
// messages to the clients (a billing client's logoff) are let out before the
// end, for at most FlushLimitMs.
class ServerShutdown {
public:
    static constexpr int FlushLimitMs = 2000;
    // How long the stop waits for the store to take the kept writes.
    static constexpr int StorePatienceMs = 5000;

    explicit ServerShutdown(ServerProcess& process) : process_(process) {}

    // `ended` runs once the clients' last messages are out or the limit passed.
    void run(std::function<void()> ended);

private:
    void endMaintenanceCopy();
    void stopWebHost();
    void stopTimersAndListening();
    void takeDownHub();
    void writeKeptOrTellThem();
    void writeKeptNow(KeptWrites& kept);
    void closeConnections();
    void releaseObjects();
    void letOutputLeave(std::function<void()> ended);

    ServerProcess& process_;
    // How a copy the stop abandoned ended, for the pages answered at the stop.
    QString copyEnded_;
};

} // namespace ov
