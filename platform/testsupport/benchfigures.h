#pragma once

// What the benchmarks that compare a side of ours with a plain anchor print
// about their repetitions, and how they hold a run to one core. Header only:
// benchmarks are built without the test support libraries too.

#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace orv::testing {

// The median of the repetitions' figures.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Slowest over fastest; 0 when the fastest is 0.
inline double spread(const std::vector<double>& v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *lo > 0 ? *hi / *lo : 0;
}

// The single core the run is held to: the first of those it may use (pin
// the program to a quiet one with taskset); -1 when that fails.
inline int pinToOneCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return -1;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (!CPU_ISSET(core, &allowed))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0 ? core : -1;
    }
    return -1;
}

// "load average <when>: 1.00 0.50 0.25" on standard output.
inline void printLoad(const char* when)
{
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace orv::testing
