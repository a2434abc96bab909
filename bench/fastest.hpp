// The statistic by which the benchmarks report a cost.
#pragma once

#include <algorithm>
#include <vector>

namespace varnosk::bench {

// The shared machines this runs on slow a run down now and then and never speed it up: with
// repetitions, the fastest of each is its cost.
inline double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

}  // namespace varnosk::bench
