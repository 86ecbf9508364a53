#include "common/settings/ProgramFolder.h"
#include "server/host/ServerMain.h"
#include "server/sessions/ProcessMemory.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    ov::keepFreedMemoryForReuse();
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("OV Server"));
    return ov::ServerMain().exec();
}
