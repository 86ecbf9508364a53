/*
 * Ties the program's life together: the constructor builds the clock, the process objects and the
 * backend, exec runs start-up and then the event loop, and stop runs the shutdown that ends the
 * loop. A signal and the host services' close request both lead to stop. A start that fails
 * returns before the loop is entered.
 */
#include "server/host/process/ServerMain.h"

#include "common/automation/Clock.h"
#include "common/settings/ProgramFolder.h"
#include "server/host/connection/ProcessBackend.h"
#include "server/host/process/ProcessHostServices.h"
#include "server/host/process/SecondInstance.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/process/ServerShutdown.h"
#include "server/host/process/ServerStartUp.h"
#include "server/host/process/ShutdownSignals.h"
#include "common/automation/ManualClock.h"
#include "server/host/timers/TestHooks.h"

#include <QCoreApplication>
#include <QTextStream>

namespace ov {

namespace {

constexpr int ExitStopped = 0;
constexpr int ExitRefused = 1;

void printLine(const QString& text)
{
    QTextStream(stderr) << "OV Server: " << text << Qt::endl;
}

// SystemClock::instance() is process-wide and not owned; wrap it so the
// program owns one clock object whatever kind it is.
class ProcessSystemClock : public Clock {
public:
    QDateTime now() const override { return SystemClock::instance().now(); }
    qint64 elapsedMs() const override { return SystemClock::instance().elapsedMs(); }
};


// Gives the system clock, or with the test hooks a ManualClock. Only then is `stepped` set; it
// points into the returned clock and does not own it, so the caller must start it as null.
std::unique_ptr<Clock> processClock(ManualClock*& stepped)
{
    if (!TestHooks::enabled())
        return std::make_unique<ProcessSystemClock>();
    // A start that does not read is refused in exec, before anything runs.
    auto clock = std::make_unique<ManualClock>(TestHooks::clockStart().value_or(QDateTime::currentDateTime()));
    stepped = clock.get();
    return clock;
}

} // namespace

ServerMain::ServerMain()
{
    ManualClock* stepped = nullptr;
    clock_ = processClock(stepped);
    // The process keeps a reference to the clock, so clock_ is made first and, being declared
    // first, destroyed last.
    process_ = std::make_unique<ServerProcess>(*clock_);
    process_->steppedClock = stepped;
    process_->hostServices = std::make_unique<ProcessHostServices>(*process_, [this] { stop(); });
    backend_ = std::make_unique<ProcessBackend>(*process_);
}

ServerMain::~ServerMain() = default;

int ServerMain::exec()
{
    // The constructor fell back to the current time for an unreadable start; refusing here keeps a
    // test from running on that clock unnoticed.
    if (TestHooks::enabled() && !TestHooks::clockStart()) {
        printLine(QStringLiteral("%1 is not a date and time").arg(QString::fromLatin1(TestHooks::ClockStartName)));
        return ExitRefused;
    }
    signals_ = std::make_unique<ShutdownSignals>();
    ServerStartUp startUp(*process_, *backend_);
    switch (startUp.run()) {
    case ServerStartUp::Outcome::AlreadyRunning:
        return refuseSecondStart(startUp.failure());
    case ServerStartUp::Outcome::LockFailed:
    case ServerStartUp::Outcome::SettingsFailed:
    case ServerStartUp::Outcome::DatabaseFailed:
    case ServerStartUp::Outcome::WorkstationPortFailed:
    case ServerStartUp::Outcome::WebHostFailed:
        printLine(startUp.failure());
        return ExitRefused;
    case ServerStartUp::Outcome::Running:
        break;
    }
    // Connected only once start-up has succeeded, so no signal calls stop on a half-started
    // process.
    QObject::connect(signals_.get(), &ShutdownSignals::shutdownRequested, [this] { stop(); });
    printLine(QStringLiteral("running"));
    // Returns the code that stop passes to exit, ExitStopped after an orderly shutdown.
    const int code = QCoreApplication::exec();
    return code;
}

void ServerMain::setServerWindow(std::unique_ptr<ServerWindowHost> window)
{
    // The host services own the window from here on.
    process_->hostServices->setServerWindow(std::move(window));
}

int ServerMain::refuseSecondStart(const QString& detail)
{
    printLine(SecondInstance::message());
    if (!detail.isEmpty())
        printLine(detail);
    // The result is not used: this start is refused whether or not the running server could show
    // its window.
    SecondInstance::bringRunningServerForward(ProgramFolder::file(QString::fromLatin1(ServerProcess::ObjectSocketName)));
    return ExitRefused;
}

void ServerMain::stop()
{
    if (stopping_)
        return; // a signal and a console's stop may both ask
    // Set before the shutdown runs, so a further request that arrives during it returns at once
    // and the shutdown runs once.
    stopping_ = true;
    // The loop goes on until the shutdown calls back, which may be after run has returned, once
    // the listener's connections have closed. The callback captures nothing, so it may outlive the
    // ServerShutdown object.
    ServerShutdown(*process_).run([] { QCoreApplication::exit(ExitStopped); });
}

} // namespace ov
