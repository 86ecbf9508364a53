/*
 * A signal handler writes the signal's number as one byte into a socket pair, and a notifier on
 * the other end reads it back on the event loop and emits it, so SIGTERM arrives as 15.
 */
#include "server/host/process/ShutdownSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace ov {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    // Only async-signal-safe work here: hand the number to the event loop.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent)
{
    // The pair outlives the object, and a later one reuses it. If it cannot be made, no handler is
    // installed.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    struct sigaction hangUp {};
    // With no new action given, this only reads the inherited disposition.
    sigaction(SIGHUP, nullptr, &hangUp);
    hangUpHandled_ = hangUp.sa_handler != SIG_IGN;
    if (hangUpHandled_)
        sigaction(SIGHUP, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals()
{
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    if (hangUpHandled_)
        signal(SIGHUP, SIG_DFL);
}

void ShutdownSignals::readSignal()
{
    char byte = 0;
    // Takes one signal per activation; the notifier fires again while bytes remain.
    if (::read(signalPipe[1], &byte, 1) == 1)
        emit shutdownRequested(byte);
}

} // namespace ov
