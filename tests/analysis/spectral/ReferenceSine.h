#pragma once
// The reference sine series of make_reference_sine.py: RR(t) = 800 + 30 sin(2 pi
// 0.1 t) + 20 sin(2 pi 0.25 t) ms, t the time at which the interval starts, each
// beat placed by adding its interval. LF carries 450 ms^2, HF 200 ms^2.
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/spectral/SpectralFixture.h"

namespace belvaro::testing {

inline constexpr double ReferenceLF = 450, ReferenceHF = 200;

// The intervals (ms, two decimals as the RRI file holds them) of `seconds`.
inline std::vector<double> ReferenceSineRR(double seconds) {
  std::vector<double> rr;
  for (double t = 0; t < seconds;) {
    const double v = 800 + 30 * std::sin(2 * std::numbers::pi * 0.1 * t) +
                     20 * std::sin(2 * std::numbers::pi * 0.25 * t);
    rr.push_back(std::round(v * 100) / 100);
    t += rr.back() / 1000;
  }
  return rr;
}

// The intervals as the recording, resampled every 0.5 s, taken whole as the
// analysed stretch.
inline bool LoadRRSeries(const std::vector<double>& rr) {
  ResetVariables();
  RRIRecording rec;
  float t = 0;
  for (std::size_t i = 0; i < rr.size(); ++i) {
    if (i > 0) t += static_cast<float>(rr[i]) / 1000;
    rec.rrIntervals.push_back(static_cast<float>(rr[i]));
    rec.beatTimes.push_back(t);
  }
  return ApplyWholeRecording(rec);
}

// One row of reference_sine_bands.txt: scipy's powers for a length.
struct TReferenceBands {
  int Seconds = 0, Points = 0;
  double Variance = 0, PeriodogramLF = 0, PeriodogramHF = 0, WelchLF = 0, WelchHF = 0;
};
// The rows of a reference file, each line but blank and '#' ones read into
// a Row by `read` (a row whose fields do not all read is left out).
template <typename Row, typename Read>
std::vector<Row> ReadReferenceRows(const std::string& path, Read read) {
  std::ifstream in(path);
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Row r;
    read(s, r);
    if (s) rows.push_back(r);
  }
  return rows;
}

inline std::vector<TReferenceBands> ReadReferenceBands(const std::string& path) {
  return ReadReferenceRows<TReferenceBands>(path, [](std::istream& s, TReferenceBands& r) {
    s >> r.Seconds >> r.Points >> r.Variance >> r.PeriodogramLF >> r.PeriodogramHF >> r.WelchLF >>
        r.WelchHF;
  });
}

}  // namespace belvaro::testing
