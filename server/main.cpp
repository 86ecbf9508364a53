#include "common/settings/ProgramFolder.h"
#include "server/host/ServerMain.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("OV Server"));
    return ov::ServerMain().exec();
}
