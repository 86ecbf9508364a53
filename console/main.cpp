#include "console/app/ConsoleTestHooks.h"
#include "console/app/MainModule.h"
#include "console/app/RendererSandbox.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before the web engine starts: it reads the switch once.
    ov::console::RendererSandbox::switchOffForRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("OVManager"));
    // The console ends only through its main window's unload or a failed start-up.
    application.setQuitOnLastWindowClosed(false);
    ov::console::ConsoleTestHooks::install();
    const ov::console::MainModule::Outcome outcome = ov::console::MainModule::Main();
    const int exitCode = outcome.runs ? application.exec() : outcome.exitCode;
    ov::console::MainModule::Finish();
    return exitCode;
}
