#pragma once

#include <QString>

namespace ov {

// What a second start does: says that the server already runs and asks the
// running one, through its local object socket and with the access code of
// the settings file, to show its window.
class SecondInstance {
public:
    static constexpr int ConnectTimeoutMs = 2000;

    static QString message();
    // False when the running server could not be reached.
    static bool bringRunningServerForward(const QString& socketPath);
};

} // namespace ov
