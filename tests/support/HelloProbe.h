#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>

namespace ov::test {

// A workstation that says hello at a steady pace and notes how long each
// answer (code 35) took: what a station feels of the server's loop. It runs
// on a thread of its own, so that what the test itself does meanwhile (a
// thousand connections of its own) does not count as the server's delay.
class HelloProbe {
public:
    static constexpr int DefaultIntervalMs = 100;
    static constexpr int AnswerCode = 35;
    static constexpr int WaitMs = 10000;

    HelloProbe(std::uint16_t port, const QString& wsName, int intervalMs = DefaultIntervalMs);
    ~HelloProbe();

    // Connects, says the first hello and waits for its answer; false when none came.
    bool start(int timeoutMs = WaitMs);
    // The longest wait since the start or the last reset; a hello still
    // unanswered counts with the time it has waited so far.
    double longestWaitMs() const;
    void resetLongest() { longestNs_ = 0; }
    int answered() const { return answered_; }

private:
    class Station;

    static std::int64_t nowNs();
    void helloSent();
    void answerCame();

    QThread thread_;
    Station* station_ = nullptr;
    std::atomic<std::int64_t> longestNs_{0};
    std::atomic<std::int64_t> sentAtNs_{-1}; // -1: no hello waits for its answer
    std::atomic<int> answered_{0};
};

} // namespace ov::test
