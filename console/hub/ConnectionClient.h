#pragma once

#include "common/automation/Dispatch.h"

#include <QString>

#include <cstdint>

namespace ov::console {

// The console's calls on the object it creates first on the server.
class ConnectionClient {
public:
    explicit ConnectionClient(DispatchPtr connection);

    // The hub, handed out for the settings file's access code; none when the
    // server refuses the code or has no hub yet.
    DispatchPtr Workstations(const QString& accessCode) const;
    // The number of service orders waiting; 0 when it cannot be read.
    std::int32_t OrdersNumber() const;

private:
    DispatchPtr connection_;
};

} // namespace ov::console
