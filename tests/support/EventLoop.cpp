/*
 * Keeps one Qt application for the whole test process and lets tests wait by running its events
 * between checks of a condition.
 */
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace ov::test {

void useQtApplication()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so they must be
    // static.
    static int argc = 1;
    static char name[] = "ov_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

bool runEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace ov::test
