#include "server/host/pages/workers/PageWorkerMain.h"
#include "server/host/process/LocalZone.h"
#include "server/host/process/ProcessHostServices.h"
#include "server/host/process/ServerMain.h"
#include "server/host/window/ServerWindow.h"
#include "server/sessions/ProcessMemory.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    ov::keepFreedMemoryForReuse();
    ov::LocalZone::readOnce();
    // A page's worker process: no window, no server of its own.
    if (ov::PageWorkerMain::isWorker(argc, argv))
        return ov::PageWorkerMain::run(argc, argv);
    // With a display the server shows its window and tray icon; without one it runs headless.
    const bool withWindow = ov::ServerWindow::hasDisplay();
    std::unique_ptr<QCoreApplication> application;
    if (withWindow) {
        application = std::make_unique<QApplication>(argc, argv);
        // A closed window never ends the server: only its stop does.
        QApplication::setQuitOnLastWindowClosed(false);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    application->setApplicationName(QStringLiteral("OV Server"));
    ov::ServerMain server;
    if (withWindow)
        server.setServerWindow(std::make_unique<ov::ServerWindow>(server.process()));
    return server.exec();
}
