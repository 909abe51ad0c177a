#pragma once
// Process CPU time (user + system, every thread of the process), for the
// benchmarks' CPU figures beside their wall times: the main thread's clock
// alone misses the work of the pool's workers.
#include <sys/resource.h>

namespace bench {

inline double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// CPU seconds of this process so far.
inline double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// CPU seconds of a child process, from what wait4 reports at its end.
inline double CpuSeconds(const rusage& usage) {
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

}  // namespace bench
