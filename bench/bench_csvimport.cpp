// Importing a 1,000,000-line spreadsheet CSV file against loading the RRI
// file it gives, in the same run. Goal: the import within 5x of the load.
// The counter "x_load" of BM_ImportSpreadsheetCsv is the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/core/RRIFile.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/CsvColumns.h"

namespace {

// Each of these data lines must become one RR interval, since the load below is checked for
// exactly this many intervals.
constexpr int Lines = 1000000;

// Quoted comma values, as a spreadsheet saves them: beat, time, RR, HR.
const std::string& SourceFile() {
  // The file is written once per process, into a temporary folder named with the process id.
  static const std::string path = [] {
    const auto folder =
        std::filesystem::temp_directory_path() / ("bench_csvimport_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string p = (folder / "beats.csv").string();
    std::ofstream out(p, std::ios::binary);
    out << "\"Beats\"\r\n\"Beat\",\"Time (ms)\",\"RR (ms)\",\"HR (bpm)\"\r\n";
    double t = 0;
    char line[128];
    for (int i = 0; i < Lines; ++i) {
      // RR cycles through 700 to 1099 ms. For example, i = 1 gives 700 + 7919 % 400 = 1019. The
      // product is taken in long long because 999999 * 7919 is about 7.9e9, which is past the int
      // range.
      const int rr = 700 + static_cast<int>(i * 7919LL % 400);
      t += rr;
      std::snprintf(line, sizeof line, "\"%d\",\"%.1f\",\"%d\",\"%.3f\"\r\n", i + 1, t, rr,
                    60000.0 / rr);
      out << line;
    }
    // The stream state is checked only once, after every line has been written, so any failed
    // write shows up here.
    if (!out) throw std::runtime_error("write " + p);
    std::atexit(
        [] { std::filesystem::remove_all(std::filesystem::path(SourceFile()).parent_path()); });
    return p;
  }();
  return path;
}

// Takes the vector by value, so nth_element reorders only the copy. For an even count it returns
// the upper of the two middle values, and it needs at least one element.
double Median(std::vector<double> t) {
  std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
  return t[t.size() / 2];
}

template <class F>
double Seconds(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ImportSpreadsheetCsv(benchmark::State& state) {
  using namespace belvaro;
  const std::string& source = SourceFile();
  TCsvColumnOptions options;
  // The data has two header lines and RR (ms) as its third quoted field, and the column options
  // are set to match.
  options.Column = 3;
  options.Offset = 2;
  options.Gain = 1;
  options.ValueKind = ValueRRms;
  const TImporter importer = CsvColumnImporter(SpreadsheetCsvKind);
  std::vector<double> imports, loads;
  std::string output;
  for (auto _ : state) {
    // Both are set again each iteration because a successful import replaces CurrentFileName with
    // the path of the file it wrote, which is read back below.
    SetCsvColumnOptions(SpreadsheetCsvKind, options);
    CurrentFileName = source;
    TImportHost host;
    bool again = true;
    // A true result from RunImport means the import did not run, so the benchmark stops at once.
    imports.push_back(Seconds([&] { again = RunImport(importer, host); }));
    if (again) {
      state.SkipWithError("import refused");
      return;
    }
    output = CurrentFileName;
    RRIRecording rec;
    FileStatus status;
    loads.push_back(Seconds([&] { status = ReadRRIFile(output, rec); }));
    // The load counts as whole only if all Lines data lines came back as RR intervals.
    if (!status.ok || rec.rrIntervals.size() != std::size_t(Lines))
      state.SkipWithError("RRI file not read whole");
    // With manual time, only the import is reported as the iteration time, and the load times feed
    // just the counters.
    state.SetIterationTime(imports.back());
  }
  state.counters["load_ms"] = Median(loads) * 1e3;
  state.counters["x_load"] = Median(imports) / Median(loads);
}
BENCHMARK(BM_ImportSpreadsheetCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
