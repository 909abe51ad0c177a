#pragma once
// A recording in the global state with the whole record as the analysed
// stretch and the engine's measures computed, for the statistics tests.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/core/RRSeries.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"

namespace belvaro::testing {

inline void AnalyseWhole(const std::vector<float>& rr) {
  LoadSeries(rr);
  RecordDuration = BeatTimes[static_cast<std::size_t>(LastBeatIndex)];
  WindowStart = 0;
  WindowEnd = RecordDuration;
  StretchEndTime = RecordDuration;
  ViewMode = 1;
  Decimals1 = 1;
  Decimals2 = 2;
  NNThresholdTable = {50, 27, 100};
  CalcAllStatistics();
  CalcMedian();
}

inline std::vector<float> Mitdb100() {
  return ReadSeries(std::string(FIXTURE_DIR) + "/../core/rr_mitdb100.txt");
}

// "key v1 v2 ..." lines of a reference file.
inline std::map<std::string, std::vector<double>> ReadReference(const std::string& path) {
  std::map<std::string, std::vector<double>> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    double v;
    while (s >> v) out[key].push_back(v);
  }
  return out;
}

}  // namespace belvaro::testing
