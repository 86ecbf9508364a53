#pragma once

#include <QObject>

class QSocketNotifier;

namespace ov {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop, so the
// orderly shutdown runs on the server's one thread and not inside a signal
// handler. A closed terminal (SIGHUP) ends the server in order as a stop does,
// with every running session finished and charged; a server started with
// SIGHUP ignored (nohup) keeps ignoring it and runs on.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

signals:
    void shutdownRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
    bool hangUpHandled_ = false;
};

} // namespace ov
