#include "console/app/StartedServer.h"

#include "common/settings/ProcessLockFile.h"
#include "console/app/ServerProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ov::console {
namespace {

// A chunk of the pipe read at a time, and how many chunks one look reads at
// most, so that a server that writes without pause cannot hold the console.
constexpr int ChunkBytes = 4096;
constexpr int ChunksALook = 16;

// Runs in the child between fork and exec: the console has threads, so only
// calls that are safe there. The broken pipe's signal stays ignored across
// the exec; the rest of the console's signal state is not handed on.
[[noreturn]] void becomeServer(const char* program, const char* folder, int errorOut)
{
    ::setsid();
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (errorOut == STDERR_FILENO)
        ::fcntl(errorOut, F_SETFD, 0);
    else
        ::dup2(errorOut, STDERR_FILENO);
    const int nullDevice = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(nullDevice, STDIN_FILENO);
    ::dup2(nullDevice, STDOUT_FILENO);
    if (::chdir(folder) == 0) {
        char* const arguments[] = {const_cast<char*>(program), nullptr};
        ::execve(program, arguments, environ);
    }
    static const char failed[] = "The server program could not be run.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, failed, sizeof failed - 1);
    ::_exit(127);
}

} // namespace

StartedServer::StartedServer(pid_t pid, int output) : pid_(pid), output_(output) {}

StartedServer::~StartedServer()
{
    ::close(output_);
}

std::unique_ptr<StartedServer> StartedServer::start(const QString& folder)
{
    const QString program = QDir(folder).filePath(QString::fromLatin1(ServerProgram::ProgramName));
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable())
        return nullptr;
    // Encoded before the fork: the child allocates nothing.
    const QByteArray programPath = QFile::encodeName(program);
    const QByteArray folderPath = QFile::encodeName(folder);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return nullptr;
    const pid_t pid = ::fork();
    if (pid == 0)
        becomeServer(programPath.constData(), folderPath.constData(), ends[1]);
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return nullptr;
    }
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<StartedServer>(new StartedServer(pid, ends[0]));
}

void StartedServer::readOutput()
{
    char chunk[ChunkBytes];
    for (int look = 0; look < ChunksALook; ++look) {
        const ssize_t got = ::read(output_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        kept_.append(chunk, got);
        if (kept_.size() > KeptBytes) {
            kept_.remove(0, kept_.size() - KeptBytes);
            cut_ = true;
        }
    }
}

bool StartedServer::ended()
{
    readOutput();
    if (ended_)
        return true;
    const pid_t reaped = ::waitpid(pid_, &status_, WNOHANG);
    if (reaped == pid_ || (reaped < 0 && errno == ECHILD)) {
        ended_ = true;
        statusKnown_ = reaped == pid_;
        // Everything it wrote is in the pipe once it has ended.
        readOutput();
    }
    return ended_;
}

QString StartedServer::endText() const
{
    if (statusKnown_ && WIFEXITED(status_))
        return QStringLiteral("%1 ended with exit code %2.").arg(QLatin1String(ServerProgram::ProgramName)).arg(WEXITSTATUS(status_));
    if (statusKnown_ && WIFSIGNALED(status_))
        return QStringLiteral("%1 ended on signal %2.").arg(QLatin1String(ServerProgram::ProgramName)).arg(WTERMSIG(status_));
    return QStringLiteral("%1 ended.").arg(QLatin1String(ServerProgram::ProgramName));
}

QString StartedServer::lastLines() const
{
    QStringList lines = QString::fromLocal8Bit(kept_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line of a cut output is only its end.
    if (cut_ && !lines.isEmpty())
        lines.removeFirst();
    if (lines.size() > KeptLines)
        lines = lines.mid(lines.size() - KeptLines);
    if (ended_)
        lines << endText();
    return lines.join(QLatin1Char('\n'));
}

bool StartedServer::anotherServerHoldsTheLock(const QString& folder) const
{
    return ended_ && ProcessLockFile::isHeld(QDir(folder).filePath(QString::fromLatin1(ServerProgram::LockFileName)));
}

} // namespace ov::console
