#pragma once

#include "tests/support/FakeWorkstation.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>

namespace ov::test {

// A workstation that says hello at a steady pace and notes how long each
// answer (code 35) took: what a station feels of the server's loop.
class HelloProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 100;
    static constexpr int AnswerCode = 35;

    HelloProbe(std::uint16_t port, const QString& wsName, int intervalMs = DefaultIntervalMs);

    // Connects, says the first hello and waits for its answer; false when none came.
    bool start(int timeoutMs = FakeWorkstation::WaitMs);
    // The longest wait since the start or the last reset; a hello still
    // unanswered counts with the time it has waited so far.
    double longestWaitMs() const;
    void resetLongest() { longest_ = 0; }
    int answered() const { return answered_; }

private:
    void sayHello();
    void takeAnswers();

    FakeWorkstation station_;
    QString wsName_;
    QTimer pace_;
    QElapsedTimer waiting_;
    double longest_ = 0;
    int answered_ = 0;
    bool outstanding_ = false;
};

} // namespace ov::test
