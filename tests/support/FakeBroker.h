#pragma once

#include <QProcess>
#include <QStringList>

namespace ov::test {

class ServerUnderTest;

// The fake suite billing broker process (ov_fake_broker) registered with a
// running server: the calls the server made on it, in order.
class FakeBroker {
public:
    ~FakeBroker();

    // Starts the process and waits until the hub has it.
    bool start(const ServerUnderTest& server);
    QStringList calls();
    bool waitForCalls(int count, int timeoutMs = 10000);
    // Stops the process where it stands, so that it reads nothing more.
    void freeze();

private:
    QProcess process_;
    QString output_;
};

} // namespace ov::test
