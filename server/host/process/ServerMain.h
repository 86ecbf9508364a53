#pragma once

#include <QString>

#include <memory>

namespace ov {

class Clock;
class ConnectionBackend;
class ServerWindowHost;
class ShutdownSignals;
struct ServerProcess;

// The server program: start-up, the event loop until SIGTERM, SIGINT or
// SIGHUP, the orderly shutdown, and the exit code (0 after a shutdown, 1 when
// the start was refused or failed).
class ServerMain {
public:
    ServerMain();
    ~ServerMain();

    int exec();
    ServerProcess& process() { return *process_; }
    // The window of a program that runs with a display; set before exec.
    void setServerWindow(std::unique_ptr<ServerWindowHost> window);

private:
    // `detail` says more where the running server's lock file was lost.
    int refuseSecondStart(const QString& detail);
    void stop();

    std::unique_ptr<Clock> clock_;
    std::unique_ptr<ServerProcess> process_;
    std::unique_ptr<ConnectionBackend> backend_;
    std::unique_ptr<ShutdownSignals> signals_;
    bool stopping_ = false;
};

} // namespace ov
