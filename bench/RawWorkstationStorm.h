#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace ov::bench {

// Workstations connecting to the server on loopback as fast as the machine
// allows: plain non-blocking sockets, a few threads each driving its share
// with epoll, connecting all of its share in one go and sending each one's
// hello the moment its connection stands, then reading until the server's
// settings (message 35) are in. No event loop of the caller's spreads the
// connects out, as Qt sockets created one after another on it do.
//
// The connections stay open until the storm is destroyed.
class RawWorkstationStorm {
public:
    using Clock = std::chrono::steady_clock;

    struct Figures {
        int answered = 0;
        int failed = 0; // refused, reset or closed before message 35
        double allAnsweredMs = -1; // from the start until the last one is answered; -1: not all were
        double medianMs = 0; // of the answers, from the start
        double slowestMs = 0; // the longest one workstation waited, from its own connect call
        double connectsMedianMs = 0; // from the connect call until the connection stood
        int connectsOverOneSecond = 0; // a connection request dropped once is sent again after a second
    };

    // hellos: what each workstation sends first, as it goes on the wire.
    RawWorkstationStorm(std::uint16_t port, std::vector<QByteArray> hellos, int threads);
    ~RawWorkstationStorm();
    RawWorkstationStorm(const RawWorkstationStorm&) = delete;
    RawWorkstationStorm& operator=(const RawWorkstationStorm&) = delete;

    // Every thread connects its share at once; returns at once.
    void start(int waitMs);
    // Every workstation is answered or has failed, or the wait is up.
    bool finished() const { return runningThreads_ == 0; }
    // Once finished.
    Figures figures() const;

private:
    struct Workstation {
        int socket = -1;
        QByteArray hello;
        QByteArray received;
        Clock::time_point connectCalled;
        Clock::time_point connected;
        Clock::time_point answered;
        bool standing = false;
        bool done = false;
        bool failed = false;
    };

    void run(std::size_t first, std::size_t end, Clock::time_point deadline);
    void begin(Workstation& workstation, int poller);
    void onReady(Workstation& workstation, std::uint32_t events, int poller);
    void onConnected(Workstation& workstation, int poller);
    void onReadable(Workstation& workstation, int poller);
    void finish(Workstation& workstation, int poller, bool failed);

    std::uint16_t port_;
    std::vector<Workstation> workstations_;
    int threadCount_;
    std::vector<std::thread> threads_;
    std::atomic<int> runningThreads_{0};
    Clock::time_point started_;
};

} // namespace ov::bench
