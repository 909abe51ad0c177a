#pragma once
// Puts an RR series into the global recording the way the RRI reader does:
// beat 0 at time 0, every further beat time the previous plus RR / 1000,
// rounded to single precision at each step.
#include <fstream>
#include <string>
#include <vector>

#include "analysis/core/Variable.h"

namespace belvaro::testing {

inline void LoadSeries(const std::vector<float>& rr) {
  ResetVariables();
  LastBeatIndex = rr.empty() ? 0 : static_cast<int32_t>(rr.size()) - 1;
  BeatTimes[0] = 0;
  for (size_t i = 0; i < rr.size(); ++i) {
    RRIntervals[i] = rr[i];
    if (i > 0) BeatTimes[i] = static_cast<float>(double(BeatTimes[i - 1]) + double(rr[i]) / 1000.0);
  }
}

// One RR value (ms) per line.
inline std::vector<float> ReadSeries(const std::string& path) {
  std::ifstream in(path);
  std::vector<float> rr;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) rr.push_back(static_cast<float>(std::stod(line)));
  return rr;
}

}  // namespace belvaro::testing
