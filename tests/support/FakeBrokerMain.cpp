// A suite billing broker for the tests, as its own process: connects to the
// server's local socket with the access code, registers with the hub and
// writes every call it gets to stdout, one line each ("NewBill <text>",
// "DisconnectOVServer"). It prints "registered" once the hub has it.
//
//   ov_fake_broker <socket path> <access code>
#include "common/automation/Conversions.h"
#include "common/automation/Dispatch.h"
#include "common/rpc/ObjectClient.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

using namespace ov;

class PrintingBroker : public Dispatch {
public:
    QString typeName() const override { return QStringLiteral("FakeBroker"); }
    QStringList memberNames() const override { return {}; }
    DispatchResult invoke(const QString& member, CallKind, Arguments& args) override
    {
        QStringList parts{member};
        for (const Variant& a : args)
            parts << textOf(a);
        std::printf("%s\n", parts.join(u' ').toUtf8().constData());
        std::fflush(stdout);
        return DispatchResult();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    rpc::ObjectClient client;
    if (!client.connectToServer(args[1], args[2]))
        return 1;
    const DispatchResult connection = client.create(QStringLiteral("OVServer2004.OVConnection"));
    if (!connection.ok())
        return 1;
    const DispatchPtr hub =
        connection.value().asObject()->call(QStringLiteral("workstations"), {Variant(args[2])}).value().asObject();
    auto broker = std::make_shared<PrintingBroker>();
    if (!hub || !hub->call(QStringLiteral("ConnectBroker"), {Variant(DispatchPtr(broker))}).ok())
        return 1;
    std::printf("registered\n");
    std::fflush(stdout);
    QObject::connect(&client, &rpc::ObjectClient::disconnected, &app, &QCoreApplication::quit);
    return app.exec();
}
