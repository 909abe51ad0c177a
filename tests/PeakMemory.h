#pragma once
// How much the peak resident memory of the test process grows while a piece
// of work runs, for tests that hold a reader to a memory bound whatever the
// size of its file.
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace test_support {

// A value of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when absent.
inline long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(key)) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

struct TWorkCost {
  double seconds = 0;
  // MB the peak grew by over what the process held before; -1 where the
  // peak cannot be reset to the present (Linux before 4.0), so only the time
  // can be judged.
  double peakGrowthMb = -1;
};

inline TWorkCost MeasureWork(const std::function<void()>& work) {
  const bool peakResets = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
  const long before = StatusKb("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  work();
  TWorkCost cost;
  cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (peakResets) cost.peakGrowthMb = static_cast<double>(StatusKb("VmHWM:") - before) / 1024;
  return cost;
}

}  // namespace test_support
