// The figures a benchmark gives of its runs: the median and the slowest.
#pragma once

#include <algorithm>
#include <vector>

namespace festra::bench {

// The middle value (the upper one of an even count); 0 for no runs.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

}  // namespace festra::bench
