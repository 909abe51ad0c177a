// Loading large settings files: one section of many keys, and many sections.
// Both must load in linear time (80,000 keys well under a second).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/IniFile.h"

namespace {

// One section of count keys. With count 80000 the last key is key79999, the one the benchmark
// reads back.
std::string ManyKeys(int count) {
  std::string text = "[big]\r\n";
  for (int i = 0; i < count; ++i)
    text += "key" + std::to_string(i) + "=value" + std::to_string(i) + "\r\n";
  return text;
}

std::string ManySections(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
  return text;
}

// A fresh ini object is made each iteration, so every pass pays the whole parse of text. With Arg
// 10000 the key key79999 is absent, and ReadString returns the empty default after the search.
void BM_IniManyKeys(benchmark::State& state) {
  const std::string text = ManyKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::TBiggerIniFile ini;
    ini.SetText(text);
    benchmark::DoNotOptimize(ini.ReadString("big", "key79999", ""));
  }
  // Records the size of the parsed text alongside the timing.
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_IniManyKeys)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

// Same pattern across sections: s79999 exists only for Arg 80000.
void BM_IniManySections(benchmark::State& state) {
  const std::string text = ManySections(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::TBiggerIniFile ini;
    ini.SetText(text);
    benchmark::DoNotOptimize(ini.ReadString("s79999", "k", ""));
  }
}
BENCHMARK(BM_IniManySections)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
