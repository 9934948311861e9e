// The tests run every benchmark once, briefly, so it never rots
// (PELLAR_BENCH_SMOKE is set for that run): workloads whose one run takes
// seconds then take a size that still walks every path and every output check.
#pragma once

#include <cstdlib>

inline bool BenchSmokeRun()
{
    static const bool smoke = std::getenv("PELLAR_BENCH_SMOKE") != nullptr;
    return smoke;
}

// `full` for a measured run, `smoke` for the tests' brief run.
template <class T> T BenchSize(T full, T smoke)
{
    return BenchSmokeRun() ? smoke : full;
}
