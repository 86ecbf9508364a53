#pragma once

#include <QString>

#include <cstdint>

namespace ov {

struct ServerProcess;
class ConnectionBackend;

// Starts the web host with the server's settings: the HTTP port of NetConfig,
// the html folder of the program folder; writes back the port it got, hands
// name, port and root to the hub and publishes OVConnection to the pages as
// "Orvane". A host that does not start leaves the failure text and nothing
// written back; so does a port the settings file cannot store.
class WebServerStart {
public:
    static constexpr std::int16_t FailureMessage = 1040;
    static constexpr const char* DefaultHttpPort = "8001";
    static constexpr const char* ScriptObjectName = "Orvane";
    static constexpr const char* RootFolderName = "html";

    WebServerStart(ServerProcess& process, ConnectionBackend& backend);

    bool run();
    const QString& failure() const { return failure_; }

private:
    void configure();
    bool recordSettings();
    void publishConnection();

    ServerProcess& process_;
    ConnectionBackend& backend_;
    QString failure_;
};

} // namespace ov
