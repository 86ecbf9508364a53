/*
 * Supplies the second start's message and, as a client of the running server's socket, creates its
 * connection object and calls ShowForm on it. Each step that fails ends the attempt with false.
 */
#include "server/host/process/SecondInstance.h"

#include "common/rpc/ObjectClient.h"
#include "common/settings/ChangeLang.h"
#include "server/host/connection/AccessCode.h"
#include "server/host/connection/OVConnection.h"

namespace ov {

QString SecondInstance::message()
{
    return ChangeLang::GetText(1042, QStringLiteral("An instance of the OV Server is already active!"));
}

bool SecondInstance::bringRunningServerForward(const QString& socketPath)
{
    rpc::ObjectClient client;
    // Bounds the calls as well as the connecting, so a server that hangs cannot hold up this start
    // for long.
    client.setCallTimeout(ConnectTimeoutMs);
    if (!client.connectToServer(socketPath, AccessCode::stored(), ConnectTimeoutMs))
        return false;
    const DispatchResult created = client.create(QString::fromLatin1(OVConnection::ProgID));
    if (!created.ok() || !created.value().isObject() || !created.value().asObject())
        return false;
    return created.value().asObject()->call(QStringLiteral("ShowForm")).ok();
}

} // namespace ov
