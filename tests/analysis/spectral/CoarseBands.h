#pragma once
// The series of make_coarse_bands_reference.py, 150 + 4 sin(2 pi 0.4 t) +
// 3 sin(2 pi 1.2 t) ms every 0.1 s: in the small-animal bands LF carries
// 8 ms^2 and HF 4.5 ms^2. Beside it scipy's periodogram band sums of the
// same samples at 64 to 2,048 points.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/core/Variable.h"
#include "analysis/spectral/ReferenceSine.h"

namespace belvaro::testing {

inline constexpr double CoarseDt = 0.1;
inline constexpr double CoarseLF = 8, CoarseHF = 4.5;        // ms^2
inline constexpr double CoarseLFHz = 0.4, CoarseHFHz = 1.2;  // the sines
inline constexpr double CoarseBandLow[] = {0.2, 0.75};       // LF, HF limits
inline constexpr double CoarseBandHigh[] = {0.75, 2.5};

inline std::vector<double> CoarseSeries(std::size_t samples) {
  std::vector<double> rr(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = CoarseDt * static_cast<double>(i);
    rr[i] = 150 + 4 * std::sin(2 * std::numbers::pi * CoarseLFHz * t) +
            3 * std::sin(2 * std::numbers::pi * CoarseHFHz * t);
  }
  return rr;
}

// The shipped band limits of the small-animal editions.
inline void SmallAnimalBands() {
  BandLow = {0.0, 0.02, 0.2, 0.75, 2.5};
  BandHigh = {0.02, 0.2, 0.75, 2.5, 5.0};
  BandEnabled = {false, true, true, true, false};
}

struct TCoarseBands {
  int Points = 0, Start = 0;
  double LF = 0, HF = 0;  // scipy's bins in the band x df, ms^2
};

inline std::vector<TCoarseBands> ReadCoarseBands(const std::string& path) {
  return ReadReferenceRows<TCoarseBands>(
      path, [](std::istream& s, TCoarseBands& r) { s >> r.Points >> r.Start >> r.LF >> r.HF; });
}

// A sine at least two bins from both limits of its band keeps its power.
inline bool WellInside(double hz, int band, double df) {
  return hz - CoarseBandLow[band] >= 2 * df && CoarseBandHigh[band] - hz >= 2 * df;
}

}  // namespace belvaro::testing
