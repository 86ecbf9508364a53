#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace ov::bench {

// Times a path and its anchor in turns within one run, so that the ratio of
// the two holds on a busy machine where either figure alone wanders. The
// report gives both medians and their ratio as counters: in microseconds per
// sample, or in nanoseconds per item when a sample is a batch of items; and
// the ratio of the CPU time of this thread, which waiting for the disk or for
// a turn on a shared processor leaves out.
class AnchorTimer {
public:
    AnchorTimer() = default;
    explicit AnchorTimer(int itemsPerSample) : itemsPerSample_(itemsPerSample) {}

    template <class Work>
    void subject(Work&& work) { subject_.push_back(timed(work)); }
    template <class Work>
    void anchor(Work&& work) { anchor_.push_back(timed(work)); }

    void report(benchmark::State& state) const
    {
        const double path = median(subject_, &Sample::wall);
        const double bare = median(anchor_, &Sample::wall);
        if (itemsPerSample_ > 1) {
            state.counters["median_ns"] = path * 1000 / itemsPerSample_;
            state.counters["anchor_ns"] = bare * 1000 / itemsPerSample_;
        } else {
            state.counters["median_us"] = path;
            state.counters["anchor_us"] = bare;
        }
        state.counters["ratio"] = bare > 0 ? path / bare : 0;
        const double bareCpu = median(anchor_, &Sample::cpu);
        state.counters["cpu_ratio"] = bareCpu > 0 ? median(subject_, &Sample::cpu) / bareCpu : 0;
    }

private:
    struct Sample {
        double wall; // microseconds
        double cpu;  // microseconds of this thread
    };

    static double threadCpuMicroseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
    }

    template <class Work>
    static Sample timed(Work& work)
    {
        const double cpuStart = threadCpuMicroseconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        return {wall, threadCpuMicroseconds() - cpuStart};
    }

    static double median(std::vector<Sample> samples, double Sample::*field)
    {
        if (samples.empty())
            return 0;
        const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
        std::nth_element(samples.begin(), middle, samples.end(),
                         [field](const Sample& a, const Sample& b) { return a.*field < b.*field; });
        return (*middle).*field;
    }

    int itemsPerSample_ = 1;
    std::vector<Sample> subject_;
    std::vector<Sample> anchor_;
};

} // namespace ov::bench
