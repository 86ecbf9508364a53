#pragma once

#include <QObject>

class QSocketNotifier;

namespace ov {

// Turns SIGTERM and SIGINT into a Qt signal on the event loop, so the orderly
// shutdown runs on the server's one thread and not inside a signal handler.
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
};

} // namespace ov
