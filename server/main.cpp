#include "common/settings/ProgramFolder.h"
#include "server/host/ServerMain.h"

#include <QCoreApplication>

#include <malloc.h>

namespace {

// The status documents handed to the consoles on every connect and disconnect
// reach hundreds of kilobytes with a thousand workstations: keep the memory of
// one for the next instead of giving it back to the system and taking it
// again (each return flushes the page tables of every processor).
constexpr int KeptFreeMemory = 64 * 1024 * 1024;
constexpr int LargestBlockFromHeap = 32 * 1024 * 1024;

void keepDocumentMemory()
{
    mallopt(M_TRIM_THRESHOLD, KeptFreeMemory);
    mallopt(M_MMAP_THRESHOLD, LargestBlockFromHeap);
}

} // namespace

int main(int argc, char* argv[])
{
    keepDocumentMemory();
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("OV Server"));
    return ov::ServerMain().exec();
}
