#pragma once
// A synthetic RR series around meanRR ms (a slow wave of +-swing ms plus a
// deterministic jitter of 0..96 ms) written as an elapsed-form RRI file with
// a header line, the way the preparation program writes it.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/core/RRIFile.h"

namespace bench {

inline void WriteSyntheticRRI(const std::string& path, int beats, double meanRR, double swing) {
  std::vector<float> rr(static_cast<std::size_t>(beats)), times(rr.size());
  float t = 0;
  for (std::size_t i = 0; i < rr.size(); ++i) {
    rr[i] = static_cast<float>(meanRR + swing * std::sin(double(i) * 0.05) +
                               double(static_cast<long long>(i) * 7919LL % 97));
    if (i > 0) t = static_cast<float>(double(t) + rr[i] / 1000.0);
    times[i] = t;
  }
  belvaro::RRIWriteOptions options;
  options.writeHeader = true;
  options.headerDateText = "12.03.2005";
  options.startTime = 0.4;
  if (!belvaro::WriteRRIFile(path, times, rr, options).ok)
    throw std::runtime_error("write " + path);
}

}  // namespace bench
