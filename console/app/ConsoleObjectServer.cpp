/*
 * Offers the page reader classes to other programs through one server object for the process.
 * start() registers the classes, then listens, and hands the object to served(); stop() deletes it
 * there.
 */
#include "console/app/ConsoleObjectServer.h"

#include "common/rpc/AccessCodeMatch.h"
#include "common/rpc/ObjectServer.h"
#include "common/settings/ProgramFolder.h"
#include "console/pagereaders/PageReaderClasses.h"

#include <cstdio>
#include <memory>

namespace ov::console {
namespace {

// Not left to the exit handlers (see ConsoleWindows): stop() closes it.
rpc::ObjectServer*& served()
{
    static rpc::ObjectServer* server = nullptr;
    return server;
}

} // namespace

QString ConsoleObjectServer::progIdOf(const QString& className)
{
    return QString::fromLatin1(LibraryName) + QLatin1Char('.') + className;
}

bool ConsoleObjectServer::start(const QString& accessCode)
{
    // A server from an earlier start() goes first, since the new one listens at the same socket
    // path.
    stop();
    auto server = std::make_unique<rpc::ObjectServer>(ProgramFolder::file(QString::fromLatin1(SocketName)));
    server->setAccessCheck([accessCode](const QString& given) { return rpc::accessCodeMatches(accessCode, given); });
    for (const PageReaderClass& reader : pageReaderClasses())
        server->registerClass(progIdOf(reader.name), reader.create);
    if (!server->listen()) {
        std::fprintf(stderr, "OVManager: the page readers are not offered to other programs: %s\n",
                     qPrintable(server->errorString()));
        // The unique_ptr still owns the server here and deletes it, so served() stays null after a
        // failed start.
        return false;
    }
    served() = server.release();
    return true;
}

void ConsoleObjectServer::stop()
{
    // Deleting null does nothing, so stop() may come without a start().
    delete served();
    served() = nullptr;
}

} // namespace ov::console
