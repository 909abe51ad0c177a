// Importing a 24-hour BEA beat list (about 100,000 beats, correction against
// the running mean on) against loading the RRI file it writes, in the same
// run. Goal: the import within 5x of the load. The counter "x_load" of
// BM_ImportBea is the ratio of the medians; import_cpu_ms and load_cpu_ms are
// the medians of the process CPU time (all threads) each took.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/core/RRIFile.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/ImportFrame.h"
#include "analysis/interchange/Zymed.h"
#include "bench/ProcessCpu.h"

namespace {

namespace fs = std::filesystem;

// The folder of this run, removed with everything in it at exit (by the
// static's own destructor: a handler registered while the static is being
// made would run after it is gone).
struct TempFolder {
  fs::path dir;
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

fs::path MakeFolder() {
  fs::path f = fs::temp_directory_path() / ("bench_holter_" + std::to_string(getpid()));
  fs::create_directories(f);
  return f;
}

const fs::path& Folder() {
  static const TempFolder folder{MakeFolder()};
  return folder.dir;
}

// A day of beats from 8:00, past midnight, with the classes a holter export
// mixes in: premature beats, subtypes, artifacts and rhythm notes.
const std::string& BeaFile() {
  static const std::string path = [] {
    const std::string p = (Folder() / "day.bea").string();
    std::ofstream out(p, std::ios::binary);
    double t = 8 * 3600000.0;
    for (int i = 0; t < 32 * 3600000.0; ++i) {
      const double rr = 860 + 120 * std::sin(i * 0.01) + (i * 7919 % 61);
      t += (i % 53 == 7) ? rr * 0.6 : rr;
      const char* word = i % 53 == 7    ? "VPC"
                         : i % 97 == 3  ? "APC"
                         : i % 211 == 5 ? "SUBTYPE"
                                        : "NORMAL";
      out << static_cast<long long>(t) % 86400000 << ' ' << word << "\r\n";
      if (i % 400 == 9) out << static_cast<long long>(t + 100) % 86400000 << " ARFCT\r\n";
      if (i % 900 == 9) out << static_cast<long long>(t + 200) % 86400000 << " RHYTHM SINUS\r\n";
    }
    return p;
  }();
  return path;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void BM_ImportBea(benchmark::State& state) {
  belvaro::ResetVariables();
  belvaro::SetZymedOptions({0, true, true, true, false, true, 20});
  const belvaro::TImporter importer = belvaro::ZymedBeaImporter();
  belvaro::TImportHost host;
  host.ReadOnlyFolder = [](const fs::path&) { return false; };
  std::vector<double> imports, loads, importCpu, loadCpu;
  belvaro::RRIRecording recording;
  for (auto _ : state) {
    belvaro::CurrentFileName = BeaFile();
    double cpu = bench::ProcessCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    if (belvaro::RunImport(importer, host)) state.SkipWithError("import refused");
    imports.push_back(Seconds(start));
    importCpu.push_back(bench::ProcessCpuSeconds() - cpu);
    cpu = bench::ProcessCpuSeconds();
    start = std::chrono::steady_clock::now();
    if (!belvaro::ReadRRIFile(belvaro::CurrentFileName, recording).ok)
      state.SkipWithError("output not read");
    loads.push_back(Seconds(start));
    loadCpu.push_back(bench::ProcessCpuSeconds() - cpu);
    state.SetIterationTime(imports.back());
  }
  state.counters["beats"] = static_cast<double>(recording.rrIntervals.size());
  state.counters["load_ms"] = Median(loads) * 1e3;
  state.counters["x_load"] = Median(imports) / Median(loads);
  state.counters["import_cpu_ms"] = Median(importCpu) * 1e3;
  state.counters["load_cpu_ms"] = Median(loadCpu) * 1e3;
}
BENCHMARK(BM_ImportBea)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
