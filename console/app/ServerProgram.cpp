#include "console/app/ServerProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

namespace ov::console {

bool ServerProgram::socketAccepts(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    const bool accepted = socket.waitForConnected(ProbeMs);
    socket.abort();
    return accepted;
}

bool ServerProgram::startDetached(const QString& folder)
{
    const QString program = QDir(folder).filePath(QString::fromLatin1(ProgramName));
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(folder);
    // Nothing of the console's terminal or pipes: the server outlives them.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A detached start runs the program in a session of its own.
    return process.startDetached();
}

} // namespace ov::console
