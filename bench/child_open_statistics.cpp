// The child process of bench_stats' whole-process figures:
//
//   bench_stats_child FILE
//
// opens FILE as the main window does, resamples it and computes every
// statistic of the whole record. A program of its own, without the benchmark
// library, so that what the figure holds is the open and the analysis.
#include "analysis/core/RRIFile.h"
#include "analysis/core/Resample.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "bench/WholeRecord.h"

int main(int argc, char** argv) {
  using namespace belvaro;
  if (argc != 2) return 1;
  CurrentFileName = argv[1];
  if (!LoadRRIFile().ok) return 2;
  ResampleRR(0.5);
  bench::PrepareWholeRecord(300, 50);
  CalcAllStatistics();
  return SummaryStats.SDNN[0] > 0 ? 0 : 3;
}
