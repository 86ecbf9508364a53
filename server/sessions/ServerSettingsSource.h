#pragma once

#include <QString>

namespace ov {

// What the hub tells about where the server can be reached.
struct ServerAddress {
    QString serverNameOrIp;
    QString httpPort;
};

class ServerSettingsSource {
public:
    virtual ~ServerSettingsSource() = default;
    virtual ServerAddress ServerSettings() const = 0;
};

} // namespace ov
