/*
 * Probes the server with a local connection that blocks for at most ProbeMs and is dropped at
 * once.
 */
#include "console/app/ServerProgram.h"

#include <QLocalSocket>

namespace ov::console {

bool ServerProgram::socketAccepts(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    const bool accepted = socket.waitForConnected(ProbeMs);
    socket.abort();
    return accepted;
}

} // namespace ov::console
