/*
 * Listens on a local socket and wraps each accepted descriptor in a ServerConnection that works
 * with the server's class registry, access check and hook before calls. A connection stays in
 * connections_ from accept until its closed signal reaches forget, or until the destructor deletes
 * it.
 */
#include "common/rpc/ObjectServer.h"

#include "common/rpc/ServerConnection.h"

#include <QFile>
#include <QLocalSocket>

#include <algorithm>

#include <sys/stat.h>

namespace ov::rpc {
namespace {

constexpr mode_t OwnerAndGroupOnly = 0660;
constexpr int StaleCheckTimeoutMs = 500;

} // namespace

ObjectServer::ObjectServer(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), server_([this](int descriptor) { accept(descriptor); })
{
}

ObjectServer::~ObjectServer()
{
    for (ServerConnection* connection : connections_) {
        // Cut off first, so that a closed signal during the delete cannot reach forget and erase
        // from the vector this loop walks.
        disconnect(connection, nullptr, this, nullptr);
        delete connection;
    }
    server_.close();
}

void ObjectServer::registerClass(const QString& progId, ClassRegistry::Factory factory,
                                 ClassRegistry::Creators creators)
{
    classes_.registerClass(progId, std::move(factory), creators);
}

bool ObjectServer::listen()
{
    if (listenOnce())
        return true;
    // Only an address in use leads to the probe and the removal; after another error the file is
    // left alone.
    if (server_.serverError() != QAbstractSocket::AddressInUseError || someoneAnswers())
        return false;
    QLocalServer::removeServer(socketPath_);
    return listenOnce();
}

bool ObjectServer::listenOnce()
{
    // The file must never exist with wider rights, not even for a moment: create
    // it under a umask that leaves owner and group only, then make sure of the mode.
    const mode_t previous = ::umask(0777 & ~OwnerAndGroupOnly);
    // The mask in force here is 0777 & ~0660 = 0117; it belongs to the whole process, so it is put
    // back whether listening worked or not.
    const bool listening = server_.listen(socketPath_);
    ::umask(previous);
    if (listening && ::chmod(QFile::encodeName(socketPath_).constData(), OwnerAndGroupOnly) != 0) {
        server_.close();
        error_ = QStringLiteral("Cannot restrict the socket file %1").arg(socketPath_);
        return false;
    }
    if (!listening)
        error_ = server_.errorString();
    return listening;
}

bool ObjectServer::someoneAnswers() const
{
    QLocalSocket probe;
    probe.connectToServer(socketPath_);
    // No connection within the timeout counts as nobody answering.
    return probe.waitForConnected(StaleCheckTimeoutMs);
}

void ObjectServer::setBeforeCalls(BeforeCalls before)
{
    // Kept for connections accepted later, besides being given to the open ones.
    beforeCalls_ = std::move(before);
    for (ServerConnection* connection : connections_)
        connection->setBeforeCalls(beforeCalls_);
}

void ObjectServer::accept(int descriptor)
{
    // Looks at accessCheck_ when a code is presented, not when the client connects, so a check set
    // in between counts.
    auto admits = [this](const QString& code) { return accessCheck_ && accessCheck_(code); };
    auto* connection = new ServerConnection(descriptor, classes_, std::move(admits), outgoingLimit_, this);
    connection->setBeforeCalls(beforeCalls_);
    connect(connection, &ServerConnection::closed, this, &ObjectServer::forget);
    connections_.push_back(connection);
}

void ObjectServer::forget(ServerConnection* connection)
{
    connections_.erase(std::remove(connections_.begin(), connections_.end(), connection), connections_.end());
    // Deleted later because this runs from the connection's own signal, with its code possibly
    // still on the stack.
    connection->deleteLater();
}

std::size_t ObjectServer::handleCount() const
{
    std::size_t total = 0;
    for (const ServerConnection* connection : connections_)
        total += connection->handleCount();
    return total;
}

} // namespace ov::rpc
