/*
 * Drives a crowd of non-blocking loopback connections from a few threads and turns their
 * timestamps into figures. start() gives each thread one slice of workstations_, and run() opens
 * that slice's sockets and feeds epoll events to onReady(), which leads through onConnected() and
 * onReadable() to finish(). The threads share no lock, because each one writes only to its own
 * slice and the vector keeps its size after construction. figures() reads those same entries, so
 * it belongs after finished() has turned true.
 */
#include "bench/RawWorkstationStorm.h"

#include "tests/support/FakeWorkstation.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace ov::bench {

namespace {

constexpr int SettingsCode = 35;
constexpr int EventsPerWait = 256;
constexpr int WaitSliceMs = 50;

double millisecondsBetween(RawWorkstationStorm::Clock::time_point from, RawWorkstationStorm::Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes its own copy, so sorting leaves the caller's order alone. An even count yields the upper
// of the two middle values: 1, 2, 3, 4 picks index 2, which is 3. An empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The pointer stored here comes back with each event and is how run() finds the workstation, so
// the entry must not move while it is watched.
void watch(int poller, int socket, std::uint32_t events, void* workstation, int operation)
{
    epoll_event event{};
    event.events = events;
    event.data.ptr = workstation;
    ::epoll_ctl(poller, operation, socket, &event);
}

} // namespace

// At least one thread is kept, since start() divides by the thread count.
RawWorkstationStorm::RawWorkstationStorm(std::uint16_t port, std::vector<QByteArray> hellos, int threads)
    : port_(port), workstations_(hellos.size()), threadCount_(std::max(1, threads))
{
    for (std::size_t i = 0; i < hellos.size(); ++i)
        workstations_[i].hello = std::move(hellos[i]);
}

// Joins before closing, because a running thread still uses its sockets. This can block until the
// deadline given to start() when some workstations are never answered.
RawWorkstationStorm::~RawWorkstationStorm()
{
    for (std::thread& thread : threads_)
        thread.join();
    for (const Workstation& workstation : workstations_)
        if (workstation.socket >= 0)
            ::close(workstation.socket);
}

void RawWorkstationStorm::start(int waitMs)
{
    started_ = Clock::now();
    const Clock::time_point deadline = started_ + std::chrono::milliseconds(waitMs);
    const std::size_t count = workstations_.size();
    const auto threads = static_cast<std::size_t>(threadCount_);
    // Set before the first thread exists, so finished() cannot see 0 while threads are still being
    // created.
    runningThreads_ = threadCount_;
    // The bounds leave no gap or overlap even when the division is uneven: 10 workstations on 4
    // threads give 0-2, 2-5, 5-7 and 7-10, each end exclusive.
    for (std::size_t t = 0; t < threads; ++t)
        threads_.emplace_back([this, first = count * t / threads, end = count * (t + 1) / threads, deadline] {
            run(first, end, deadline);
        });
}

void RawWorkstationStorm::run(std::size_t first, std::size_t end, Clock::time_point deadline)
{
    const int poller = ::epoll_create1(EPOLL_CLOEXEC);
    for (std::size_t i = first; i < end; ++i)
        begin(workstations_[i], poller);
    const auto open = [&] {
        return std::any_of(workstations_.begin() + static_cast<std::ptrdiff_t>(first),
                           workstations_.begin() + static_cast<std::ptrdiff_t>(end),
                           [](const Workstation& w) { return !w.done; });
    };
    std::array<epoll_event, EventsPerWait> events{};
    while (open() && Clock::now() < deadline) {
        // The short slice brings the loop back to check the deadline even when no socket has news.
        const int ready = ::epoll_wait(poller, events.data(), EventsPerWait, WaitSliceMs);
        for (int i = 0; i < ready; ++i)
            onReady(*static_cast<Workstation*>(events[static_cast<std::size_t>(i)].data.ptr),
                    events[static_cast<std::size_t>(i)].events, poller);
    }
    ::close(poller);
    // Comes last, after the thread's final write to its workstations, so whoever reads 0 also sees
    // their results.
    --runningThreads_;
}

void RawWorkstationStorm::begin(Workstation& workstation, int poller)
{
    workstation.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (workstation.socket < 0) {
        workstation.done = workstation.failed = true;
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    workstation.connectCalled = Clock::now();
    if (::connect(workstation.socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        watch(poller, workstation.socket, EPOLLIN, &workstation, EPOLL_CTL_ADD);
        onConnected(workstation, poller);
    } else if (errno == EINPROGRESS) {
        watch(poller, workstation.socket, EPOLLOUT | EPOLLIN, &workstation, EPOLL_CTL_ADD);
    } else {
        // Set directly rather than through finish(), as the socket was never added to the poller.
        // The destructor still closes it.
        workstation.done = workstation.failed = true;
    }
}

void RawWorkstationStorm::onReady(Workstation& workstation, std::uint32_t events, int poller)
{
    if (workstation.done)
        return;
    if (!workstation.standing) {
        int error = 0;
        socklen_t size = sizeof error;
        // A non-blocking connect reports its outcome here: writability alone does not tell a
        // standing connection from a refused one.
        if (::getsockopt(workstation.socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            finish(workstation, poller, true);
            return;
        }
        if ((events & EPOLLOUT) == 0)
            return;
        onConnected(workstation, poller);
        return;
    }
    // Hang-ups and errors also go to the read, where recv() reveals them.
    if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0)
        onReadable(workstation, poller);
}

void RawWorkstationStorm::onConnected(Workstation& workstation, int poller)
{
    workstation.standing = true;
    workstation.connected = Clock::now();
    // Stops watching for writability, which an idle connection nearly always has and which would
    // wake epoll_wait() over and over.
    watch(poller, workstation.socket, EPOLLIN, &workstation, EPOLL_CTL_MOD);
    // A hello is far below the socket's send buffer: it goes in one call.
    const auto sent = ::send(workstation.socket, workstation.hello.constData(),
                             static_cast<std::size_t>(workstation.hello.size()), MSG_NOSIGNAL);
    if (sent != workstation.hello.size())
        finish(workstation, poller, true);
}

void RawWorkstationStorm::onReadable(Workstation& workstation, int poller)
{
    std::array<char, 16384> buffer{};
    for (;;) {
        const auto got = ::recv(workstation.socket, buffer.data(), buffer.size(), 0);
        if (got > 0) {
            workstation.received.append(buffer.data(), got);
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            finish(workstation, poller, true);
            return;
        }
        // An interrupted read is tried again; otherwise the socket is drained for now.
        if (errno != EINTR)
            break;
    }
    // What came so far is decoded as a whole: a message may come in several reads.
    const QStringList messages = test::FakeWorkstation::decodeAll(workstation.received);
    if (std::any_of(messages.begin(), messages.end(),
                    [](const QString& m) { return test::FakeWorkstation::hasCode(m, SettingsCode); })) {
        workstation.answered = Clock::now();
        finish(workstation, poller, false);
    }
}

void RawWorkstationStorm::finish(Workstation& workstation, int poller, bool failed)
{
    workstation.done = true;
    workstation.failed = failed;
    // The connection stays open, as a workstation's does; it is no longer watched.
    ::epoll_ctl(poller, EPOLL_CTL_DEL, workstation.socket, nullptr);
}

RawWorkstationStorm::Figures RawWorkstationStorm::figures() const
{
    Figures figures;
    std::vector<double> answers;
    std::vector<double> connects;
    for (const Workstation& workstation : workstations_) {
        if (workstation.standing) {
            const double connectMs = millisecondsBetween(workstation.connectCalled, workstation.connected);
            connects.push_back(connectMs);
            figures.connectsOverOneSecond += connectMs >= 1000 ? 1 : 0;
        }
        if (workstation.failed)
            ++figures.failed;
        // A workstation still waiting at the deadline counts as neither answered nor failed, so
        // the two counts can add up to less than the total.
        if (!workstation.done || workstation.failed)
            continue;
        ++figures.answered;
        answers.push_back(millisecondsBetween(started_, workstation.answered));
        figures.slowestMs =
            std::max(figures.slowestMs, millisecondsBetween(workstation.connectCalled, workstation.answered));
    }
    figures.medianMs = median(answers);
    figures.connectsMedianMs = median(connects);
    if (figures.answered == static_cast<int>(workstations_.size()) && !answers.empty())
        figures.allAnsweredMs = *std::max_element(answers.begin(), answers.end());
    return figures;
}

} // namespace ov::bench
