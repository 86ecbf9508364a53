#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace ov::bench {

// Times a path and its anchor in turns within one run, so that the ratio of
// the two holds on a busy machine where either figure alone wanders. The
// report gives both medians and their ratio as counters: in microseconds per
// sample, or in nanoseconds per item when a sample is a batch of items.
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
        const double path = median(subject_);
        const double bare = median(anchor_);
        if (itemsPerSample_ > 1) {
            state.counters["median_ns"] = path * 1000 / itemsPerSample_;
            state.counters["anchor_ns"] = bare * 1000 / itemsPerSample_;
        } else {
            state.counters["median_us"] = path;
            state.counters["anchor_us"] = bare;
        }
        state.counters["ratio"] = bare > 0 ? path / bare : 0;
    }

private:
    template <class Work>
    static double timed(Work& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    static double median(std::vector<double> samples)
    {
        if (samples.empty())
            return 0;
        std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
        return samples[samples.size() / 2];
    }

    int itemsPerSample_ = 1;
    std::vector<double> subject_;
    std::vector<double> anchor_;
};

} // namespace ov::bench
