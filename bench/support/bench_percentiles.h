#pragma once

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tavrik::bench {

// The share-th percentile of the timings, in milliseconds.
inline double percentileMs(std::vector<qint64> nanoseconds, double share)
{
    if (nanoseconds.empty())
        return 0;
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const auto at = std::min(nanoseconds.size() - 1, std::size_t(double(nanoseconds.size()) * share));
    return double(nanoseconds[at]) / 1e6;
}

// The median and the 95th percentile, as counters of the run and as a line a person reads.
inline void reportPercentiles(benchmark::State& state, const char* what, const std::vector<qint64>& times)
{
    state.counters["p50_ms"] = percentileMs(times, 0.5);
    state.counters["p95_ms"] = percentileMs(times, 0.95);
    std::printf("%s: p50 %.2f ms, p95 %.2f ms (%zu runs)\n", what, percentileMs(times, 0.5),
                percentileMs(times, 0.95), times.size());
}

} // namespace tavrik::bench
