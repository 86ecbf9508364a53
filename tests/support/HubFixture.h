#pragma once

#include "server/hub/ClientConnections.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/SendGate.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/sockcomm.h"
#include "tests/support/FakeHubStore.h"
#include "tests/support/QtPrinting.h"
#include "common/automation/ManualClock.h"
#include "tests/support/RecordingConsole.h"

#include <memory>

namespace ov::test {

// One connection of a fake workstation client: records what the server sent,
// as bytes and unscrambled, and runs the test's hook after each send.
class FakeClientLink : public WorkstationLink {
public:
    struct Record {
        QStringList sent;
        QList<QByteArray> bytes;
        bool closed = false;
        // The client's next message has arrived and is not yet handed on.
        bool unread = false;
        std::function<void()> afterSend;
    };

    explicit FakeClientLink(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    bool send(const QByteArray& bytes) override
    {
        record_->bytes << bytes;
        record_->sent << sockcomm::DecodeMessage(bytes, codePage_).value_or(QStringLiteral("<malformed>"));
        if (record_->afterSend)
            record_->afterSend();
        return true;
    }
    void close() override { record_->closed = true; }
    bool hasUnread() const override { return record_->unread; }

private:
    std::shared_ptr<Record> record_;
    WireCodePage codePage_; // built once: its tables cost more than a message
};

// A hub with its workstations' shared objects, an in-memory store and the
// listener's connection core, all under a manual clock.
struct HubFixture {
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0))};
    SendGate gate{clock};
    FakeHubStore store;
    ServerContext context;
    std::shared_ptr<OVWorkstations> hub;
    std::unique_ptr<ClientConnections> connections;

    HubFixture() : HubFixture(HubMadeLater{}) { makeHub(nullptr); }

protected:
    // For a fixture that makes billing services first and hands them to its hub.
    struct HubMadeLater {};
    explicit HubFixture(HubMadeLater)
    {
        context.clock = &clock;
        context.gate = &gate;
        context.store = &store;
    }

    void makeHub(BillingServices* billing)
    {
        hub = billing ? std::make_shared<OVWorkstations>(context, *billing) : std::make_shared<OVWorkstations>(context);
        connections = std::make_unique<ClientConnections>(context, hub);
        context.links = connections.get();
    }

public:
    struct Client {
        int index = 0;
        std::shared_ptr<FakeClientLink::Record> record;
        const QStringList& sent() const { return record->sent; }
    };

    Client connect()
    {
        Client client;
        client.record = std::make_shared<FakeClientLink::Record>();
        client.index = connections->accept(std::make_unique<FakeClientLink>(client.record));
        return client;
    }

    // Clients scramble with a key of their own choosing.
    static constexpr std::uint8_t ClientKey = 53;
    void say(const Client& client, const QString& plain)
    {
        connections->received(client.index, sockcomm::scramble(context.codePage.fromText(plain), ClientKey));
    }

    // A client that has said hello under the name.
    Client hello(const QString& name)
    {
        Client client = connect();
        say(client, QStringLiteral("5|") + name + QStringLiteral("|PC-") + name + QStringLiteral("|10.0.0.1|Win|"));
        return client;
    }

    std::shared_ptr<RecordingConsole> console(std::shared_ptr<QStringList> journal = std::make_shared<QStringList>())
    {
        auto c = std::make_shared<RecordingConsole>(std::move(journal));
        hub->ConnectControl(c);
        return c;
    }

    void openShift(const QString& employee = QStringLiteral("ann"))
    {
        if (store.Employee(employee)->empty())
            store.employees.push_back({employee, QStringLiteral("pw")});
        hub->doNewShift(1, employee, store.Employee(employee)->front().Password.value_or(QString()));
    }
};

} // namespace ov::test
