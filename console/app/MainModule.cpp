#include "console/app/MainModule.h"

#include "common/automation/Conversions.h"
#include "common/rpc/ObjectClient.h"
#include "console/app/ServerWaitInput.h"
#include "common/settings/ChangeLang.h"
#include "common/settings/ProgramFolder.h"
#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"
#include "console/dialogs/DialogGeometry.h"
#include "console/dialogs/frmLogin.h"
#include "console/dialogs/frmNewShift.h"
#include "console/about/frmSplash.h"
#include "console/app/ConsoleEnd.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleObjectServer.h"
#include "console/app/ConsoleWindows.h"
#include "console/app/ServerProgram.h"
#include "console/app/ServerStartWait.h"
#include "console/app/StartedServer.h"
#include "console/app/csControlObject.h"
#include "console/hub/ConnectionClient.h"
#include "console/hub/HubClient.h"
#include "console/mainwindow/frmMain.h"
#include "console/statuslist/StatusListView.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QTextStream>

#include <memory>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

// A settings file the console cannot read ends it as a page renderer that cannot start does.
constexpr int SettingsUnreadableExitCode = 1;

// The connection to the server, kept for the process. Its calls wait in an
// event loop, so the windows paint and take keys while the server is slow;
// the operator's commands wait their turn meanwhile.
rpc::ObjectClient& serverClient()
{
    static auto* client = [] {
        auto* made = new rpc::ObjectClient;
        ServerWaitInput::bindTo(*made);
        return made;
    }();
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

int MainModule::serverStartTimeoutMs()
{
    return ServerStartWait::timeoutMsOf(
        RegistryModule::GetRegSetting(u"OVConnection"_s, u"ServerStartSeconds"_s, QString()));
}

// Creating the server's connection object starts the server when it does not
// run. The splash shows while the started server comes up; the console's own
// event loop runs meanwhile, so the window stays drawn. A started server that
// ends at its start leaves its last lines as the reason.
bool MainModule::reachServer(QString& startedServerOutput)
{
    const QString folder = ProgramFolder::path();
    const QString socket = ProgramFolder::file(QString::fromLatin1(SocketName));
    std::unique_ptr<StartedServer> started;
    ServerStartWait wait({[socket] { return ServerProgram::socketAccepts(socket); },
                          [&started, folder] {
                              started = StartedServer::start(folder);
                              return started != nullptr;
                          },
                          [&started] { return started->ended(); },
                          [&started, folder] { return started->anotherServerHoldsTheLock(folder); }},
                         serverStartTimeoutMs());
    QEventLoop loop;
    QObject::connect(&wait, &ServerStartWait::finished, &loop, &QEventLoop::quit);
    wait.begin();
    if (wait.outcome() == ServerStartWait::Outcome::Waiting) {
        ConsoleWindows::splash().showSplash();
        loop.exec();
    }
    if (wait.outcome() == ServerStartWait::Outcome::StartedServerEnded) {
        startedServerOutput = started->lastLines();
        QTextStream(stderr) << "OVManager: the server it started has ended:\n" << startedServerOutput << Qt::endl;
    }
    return wait.outcome() == ServerStartWait::Outcome::Reachable;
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
    ConsoleContext& context = consoleContext();
    context.serverConnection = created.value().asObject();
    context.serverWorkstations = ConnectionClient(context.serverConnection).Workstations(code);
    return context.serverWorkstations != nullptr;
}

// A settings file that is there and cannot be read would leave the console
// without the server's access code and the server without its start: the
// operator is told which file and why, rather than that no server runs.
bool MainModule::settingsReadable()
{
    const Expected<void> readable = SettingsFile::ofProgramFolder().checkReadable();
    if (readable)
        return true;
    const QString reason = readable.error().description;
    QTextStream(stderr) << "OVManager: " << reason << Qt::endl;
    QMessageBox box(QMessageBox::Critical, programTitle(), reason, QMessageBox::Ok);
    box.setObjectName(u"msgSettingsFile"_s);
    box.exec();
    return false;
}

void MainModule::showServerUnavailable(const QString& detail)
{
    QMessageBox box(QMessageBox::Critical, programTitle(),
                    ChangeLang::GetText(1022, u"Orvane Server is not available. Please activate the server and then "
                                              u"run the Management Console again!"_s),
                    QMessageBox::Ok);
    box.setObjectName(u"msg1022"_s);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    box.exec();
}

void MainModule::readServerSettings()
{
    ConsoleContext& context = consoleContext();
    const auto address = HubClient(context.serverWorkstations).ServerSettings();
    if (!address)
        return;
    context.serverNameIP = address->nameIP;
    context.serverHttpPort = address->httpPort;
}

void MainModule::runStartUpDialog()
{
    ConsoleContext& context = consoleContext();
    context.logonOK = false;
    if (context.shiftActive)
        ConsoleWindows::login().ShowForm(u"LogonEmp"_s);
    else
        ConsoleWindows::newShift().ShowForm(u"StartShift"_s);
}

MainModule::Outcome MainModule::Main()
{
    if (!settingsReadable())
        return {false, SettingsUnreadableExitCode};
    QString startedServerOutput;
    if (!reachServer(startedServerOutput) || !bindToServer()) {
        ConsoleWindows::splash().unload();
        showServerUnavailable(startedServerOutput);
        return {false, 0};
    }
    ConsoleObjectServer::start(accessCode());
    ConsoleContext& context = consoleContext();
    context.controlObject = std::make_shared<csControlObject>();
    QObject::connect(&serverClient(), &rpc::ObjectClient::disconnected, [] {
        if (consoleContext().controlObject)
            consoleContext().controlObject->serverLost();
    });
    const HubClient hub(context.serverWorkstations);
    hub.ConnectControl(context.controlObject);
    if (const auto active = hub.isActiveShift())
        context.shiftActive = *active;
    readServerSettings();
    ConsoleWindows::splash().showSplash();
    runStartUpDialog();
    if (ConsoleEnd::isEnding())
        return {false, ConsoleEnd::exitCode()};
    if (!context.logonOK)
        return {false, 0};
    frmMain& main = ConsoleWindows::main();
    main.UpdateShift(true);
    main.show();
    // Shown, the window is the active one, as the operator expects after the logon.
    main.raise();
    main.activateWindow();
    main.RestoreToolbar();
    for (const QString& option : {u"DefaultUser"_s, u"CloseAppOnLogon"_s})
        hub.getOption(option);
    LoadStatusFieldSettings();
    ConsoleWindows::splash().unload();
    return {!ConsoleEnd::isEnding(), ConsoleEnd::exitCode()};
}

void MainModule::Finish()
{
    // Leaving the server is no loss of it.
    serverClient().disconnect();
    ConsoleWindows::destroyAll();
    ConsoleContext& context = consoleContext();
    context.serverWorkstations.reset();
    context.serverConnection.reset();
    context.controlObject.reset();
    serverClient().disconnectFromServer();
    ConsoleObjectServer::stop();
}

bool MainModule::LoadStatusFieldSettings()
{
    ConsoleContext& context = consoleContext();
    const auto document = HubClient(context.serverWorkstations).WorkstationStatusFieldsXML();
    if (!document)
        return false;
    return context.statusFieldSettings.read(*document);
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
