/*
 * Drives the broker program as a child process and reads its standard output as a growing log.
 * start() must succeed before the log means anything, and each later question re-reads the pipe
 * through calls().
 */
#include "tests/support/FakeBroker.h"

#include "tests/support/EventLoop.h"
#include "tests/support/ServerUnderTest.h"

#include <csignal>

namespace ov::test {

FakeBroker::~FakeBroker()
{
    // freeze() may have left the process stopped, so it is resumed before the kill and then waited
    // for.
    if (process_.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool FakeBroker::start(const ServerUnderTest& server)
{
    process_.start(QStringLiteral(OV_FAKE_BROKER_PROGRAM), {server.socketPath(), server.accessCode()});
    if (!process_.waitForStarted(5000))
        return false;
    // calls() is run here only to move new output into output_.
    return runEventsUntil([this] { calls(); return output_.startsWith(u"registered"); }, 10000);
}

QStringList FakeBroker::calls()
{
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    QStringList lines = output_.split(u'\n', Qt::SkipEmptyParts);
    // Only the returned copy loses this line; output_ keeps it.
    if (!lines.isEmpty() && lines.front() == u"registered")
        lines.removeFirst();
    return lines;
}

bool FakeBroker::waitForCalls(int count, int timeoutMs)
{
    return runEventsUntil([&] { return calls().size() >= count; }, timeoutMs);
}

void FakeBroker::freeze()
{
    ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP);
}

} // namespace ov::test
