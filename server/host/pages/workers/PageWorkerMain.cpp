/*
 * Tells whether the executable was started as a page worker and, if so, sets the process up and
 * runs it until its event loop exits. The parent-death signal comes first, and the folder, the
 * board and the temporary store are set before serve() starts the thread that runs pages. Failed
 * setup returns 1.
 */
#include "server/host/pages/workers/PageWorkerMain.h"

#include "common/settings/ProgramFolder.h"
#include "server/datastore/Connection.h"
#include "server/datastore/WriteTurn.h"
#include "server/host/pages/workers/PageWorkerProcess.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

QString option(const QStringList& arguments, const QString& name)
{
    // A name that is missing, or comes last without a value, gives an empty string, which toInt()
    // turns into slot 0.
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

WriteTurn::Board* mapBoard(int descriptor)
{
    void* mapped = ::mmap(nullptr, sizeof(WriteTurn::Board), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<WriteTurn::Board*>(mapped);
}

} // namespace

bool PageWorkerMain::isWorker(int argc, char* argv[])
{
    return argc > 1 && std::strcmp(argv[1], Flag) == 0;
}

int PageWorkerMain::run(int argc, char* argv[])
{
    // The worker never outlives the server that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The signal comes only for a parent that dies after the call above; one already gone shows as
    // parent 1.
    if (::getppid() == 1)
        return 1;
    // Anything printed on the standard output goes to standard error.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);

    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    ProgramFolder::setPath(option(arguments, u"--program-folder"_s));
    const int slot = option(arguments, u"--slot"_s).toInt();
    WriteTurn::Board* board = mapBoard(BoardDescriptor);
    if (!board) {
        QTextStream(stderr) << "OV Server: a page worker could not map the write turns" << Qt::endl;
        return 1;
    }
    WriteTurn::attach(board, slot);
    // A page's sort spills into its worker's memory, which its limit holds.
    Connection::keepTemporaryStoreInMemory();

    PageWorkerProcess worker(option(arguments, u"--web-root"_s), ObjectDescriptor, AnswerDescriptor);
    worker.serve(JobDescriptor);
    // serve() returns once the page thread is started; an exit queued by its failure takes effect
    // in this loop.
    return application.exec();
}

} // namespace ov
