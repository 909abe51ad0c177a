// What handing parts of a job to the pool costs: wall and process CPU of a
// job whose parts do nothing (the floor every split pays), and of a job
// splitting a copy of `bytes` (the break-even of the splitting thresholds).
// Arg: parts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/Parallel.h"

namespace {

void BM_EmptyJob(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  for (auto _ : state)
    platform::ForEachPart(parts, [](int part) { benchmark::DoNotOptimize(part); });
}
BENCHMARK(BM_EmptyJob)
    ->DenseRange(1, 8, 1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Copying 4-byte values in parts (as a loaded recording is copied into the
// program's arrays): args values, parts.
void BM_CopyInParts(benchmark::State& state) {
  const long long n = state.range(0);
  const int parts = static_cast<int>(state.range(1));
  std::vector<float> from(static_cast<std::size_t>(n), 1.0f), to(from.size());
  for (auto _ : state) {
    platform::ForEachPart(parts, [&](int part) {
      const platform::PartRange r = platform::RangeOfPart(n, parts, part);
      std::memcpy(to.data() + r.begin, from.data() + r.begin,
                  sizeof(float) * static_cast<std::size_t>(r.end - r.begin));
    });
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_CopyInParts)
    ->ArgsProduct({{1 << 14, 1 << 16, 1 << 17, 1 << 18, 1 << 20}, {1, 2, 4}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
