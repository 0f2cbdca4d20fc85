#pragma once

// The clock and the arithmetic of the benchmarks' own timings.

#include <algorithm>
#include <chrono>
#include <vector>

namespace dubsort::bench {

using Clock = std::chrono::steady_clock;

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

inline double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace dubsort::bench
