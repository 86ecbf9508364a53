#include "console/app/MainModule.h"

#include "common/automation/Conversions.h"
#include "common/rpc/ObjectClient.h"
#include "common/settings/ChangeLang.h"
#include "common/settings/ProgramFolder.h"
#include "common/settings/RegistryModule.h"
#include "console/dialogs/DialogGeometry.h"
#include "console/dialogs/frmLogin.h"
#include "console/dialogs/frmNewShift.h"
#include "console/about/frmSplash.h"
#include "console/app/ConsoleEnd.h"
#include "console/app/ConsoleGlobals.h"
#include "console/app/ConsoleObjectServer.h"
#include "console/app/ConsoleWindows.h"
#include "console/app/csControlObject.h"
#include "console/hub/ConnectionClient.h"
#include "console/hub/HubClient.h"
#include "console/mainwindow/frmMain.h"
#include "console/statuslist/StatusListView.h"

#include <QMessageBox>

#include <memory>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

// The connection to the server, kept for the process.
rpc::ObjectClient& serverClient()
{
    static auto* client = new rpc::ObjectClient;
    return *client;
}

} // namespace

QString MainModule::programTitle()
{
    return u"OVManager"_s;
}

// The server is reached through its socket in the program folder with the
// access code of the settings file; a refused code, or a server that does not
// hand out its hub yet, counts as no server.
QString MainModule::accessCode()
{
    return RegistryModule::GetRegSetting(u"OVConnection"_s, u"AccessCode"_s, QString());
}

bool MainModule::bindToServer()
{
    rpc::ObjectClient& client = serverClient();
    const QString code = accessCode();
    if (!client.connectToServer(ProgramFolder::file(QString::fromLatin1(SocketName)), code))
        return false;
    const DispatchResult created = client.create(QString::fromLatin1(ProgID));
    if (!created.ok() || !created.value().asObject())
        return false;
    gServerConnection = created.value().asObject();
    gServerWorkstations = ConnectionClient(gServerConnection).Workstations(code);
    return gServerWorkstations != nullptr;
}

void MainModule::showServerUnavailable()
{
    QMessageBox box(QMessageBox::Critical, programTitle(),
                    ChangeLang::GetText(1022, u"Orvane Server is not available. Please activate the server and then "
                                              u"run the Management Console again!"_s),
                    QMessageBox::Ok);
    box.setObjectName(u"msg1022"_s);
    box.exec();
}

void MainModule::readServerSettings()
{
    const auto address = HubClient(gServerWorkstations).ServerSettings();
    if (!address)
        return;
    gServerNameIP = address->nameIP;
    gServerHttpPort = address->httpPort;
}

void MainModule::runStartUpDialog()
{
    gLogonOK = false;
    if (gShiftActive)
        ConsoleWindows::login().ShowForm(u"LogonEmp"_s);
    else
        ConsoleWindows::newShift().ShowForm(u"StartShift"_s);
}

MainModule::Outcome MainModule::Main()
{
    if (!bindToServer()) {
        showServerUnavailable();
        return {false, 0};
    }
    ConsoleObjectServer::start(accessCode());
    gControlObject = std::make_shared<csControlObject>();
    QObject::connect(&serverClient(), &rpc::ObjectClient::disconnected, [] {
        if (gControlObject)
            gControlObject->serverLost();
    });
    const HubClient hub(gServerWorkstations);
    hub.ConnectControl(gControlObject);
    if (const auto active = hub.isActiveShift())
        gShiftActive = *active;
    readServerSettings();
    ConsoleWindows::splash().showSplash();
    runStartUpDialog();
    if (ConsoleEnd::isEnding())
        return {false, ConsoleEnd::exitCode()};
    if (!gLogonOK)
        return {false, 0};
    frmMain& main = ConsoleWindows::main();
    main.UpdateShift(true);
    main.show();
    // Shown, the window is the active one, as the operator expects after the logon.
    main.raise();
    main.activateWindow();
    main.RestoreToolbar();
    for (const QString& option : {u"DefaultUser"_s, u"CloseAppOnLogon"_s})
        HubClient(gServerWorkstations).getOption(option);
    LoadStatusFieldSettings();
    ConsoleWindows::splash().unload();
    return {!ConsoleEnd::isEnding(), ConsoleEnd::exitCode()};
}

void MainModule::Finish()
{
    // Leaving the server is no loss of it.
    serverClient().disconnect();
    ConsoleWindows::destroyAll();
    gServerWorkstations.reset();
    gServerConnection.reset();
    gControlObject.reset();
    serverClient().disconnectFromServer();
    ConsoleObjectServer::stop();
}

bool MainModule::LoadStatusFieldSettings()
{
    const auto document = HubClient(gServerWorkstations).WorkstationStatusFieldsXML();
    if (!document)
        return false;
    return gStatusFieldSettings.read(*document);
}

void MainModule::AddStatusColumn(StatusFieldSetting& setting, QString& key, std::int16_t number, double width,
                                 std::int32_t alignment)
{
    frmMain& main = ConsoleWindows::main();
    const QString caption = ChangeLang::GetText(number, key);
    const int pixels = setting.Display ? twipsToPixels(static_cast<int>(width), main.logicalDpiX()) : 0;
    main.lvWsStatus()->addColumn(setting.Position, key, caption, pixels, alignment);
}

} // namespace ov::console
