/*
 * Connects a client to the server under test, obtains the hub through a connection object and
 * registers a local recording console with it. attach() has to succeed before wsIndex(), which
 * calls through hub unchecked.
 */
#pragma once

#include "common/automation/Conversions.h"
#include "common/rpc/ObjectClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingConsole.h"
#include "tests/support/ServerUnderTest.h"

#include <memory>

namespace ov::test {

using namespace Qt::StringLiterals;

// The server with a console attached through OVConnection, as OVManager does.
struct ConsoleSession {
    rpc::ObjectClient client;
    DispatchPtr connection;
    DispatchPtr hub;
    // Must stay declared before console, whose initializer copies this pointer; members are
    // initialized in declaration order.
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    std::shared_ptr<RecordingConsole> console = std::make_shared<RecordingConsole>(journal);

    bool attach(ServerUnderTest& server)
    {
        if (!client.connectToServer(server.socketPath(), server.accessCode()))
            return false;
        const DispatchResult created = client.create(u"OVServer2004.OVConnection"_s);
        if (!created.ok())
            return false;
        connection = created.value().asObject();
        hub = connection->call(u"workstations"_s, {Variant(server.accessCode())}).value().asObject();
        return hub && hub->call(u"ConnectControl"_s, {Variant(DispatchPtr(console))}).ok();
    }

    // Counts the calls recorded so far, so with count = 1 a call that arrived before the wait
    // already satisfies it.
    bool waitForCall(const QString& member, int count = 1)
    {
        return runEventsUntil([&] { return console->callsOf(member).size() >= count; }, 10000);
    }

    // Gives -1 when the lookup fails, yields no object, or its index does not convert to a number.
    std::int32_t wsIndex(const QString& name)
    {
        const DispatchResult ws = hub->get(u"Item"_s, {Variant(name)});
        if (!ws.ok() || !ws.value().asObject())
            return -1;
        return toLong(ws.value().asObject()->get(u"wsIndex"_s).value()).value_or(-1);
    }
};

} // namespace ov::test
