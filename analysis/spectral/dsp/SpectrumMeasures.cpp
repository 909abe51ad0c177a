// Distortion and noise measures over the marks of a spectrum: the marks are
// the signal and its harmonics; the bins outside PeakWidth around each mark
// are noise.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/spectral/dsp/Dsp.h"
#include "analysis/spectral/dsp/MeasuringPoint.h"

namespace belvaro::dsp {
namespace {

// Bin range with both ends included. When lo is above hi the range is empty, as in the {0, -1}
// defaults, and SumOver then adds nothing.
struct Range {
  long long lo, hi;  // inclusive bins
};

// Noise ranges below the first mark, between neighbouring marks and above the
// last; the marks must be sorted by frequency.
struct NoiseRanges {
  Range below{0, -1};
  std::vector<Range> between;
  Range above{0, -1};
};

// Half of width bins is left out on each side of a mark, and each edge is converted to a bin by
// RoundEven. With df 10, width 4 and one mark at 100 Hz, half is 20 Hz, below covers bins 0..7 and
// above starts at bin 12. The function reads marks[0] and marks[n - 1], so callers must pass at
// least one mark.
NoiseRanges MakeRanges(const TMarkList& marks, int length, double df, int width) {
  NoiseRanges r;
  const double half = width * df / 2;
  const int n = marks.Count();
  r.below = {0, RoundEven((marks[0].Frequency - half) / df) - 1};
  for (int i = 0; i + 1 < n; ++i)
    r.between.push_back({RoundEven((marks[i].Frequency + half) / df),
                         RoundEven((marks[i + 1].Frequency - half) / df)});
  r.above = {RoundEven((marks[n - 1].Frequency + half) / df), length - 1LL};
  return r;
}

template <typename F>
double SumOver(const double* v, int length, Range range, F f) {
  // Clips the range to the signal, so callers may pass ends that lie before bin 0 or past the last
  // bin.
  const long long lo = std::max(range.lo, 0LL), hi = std::min(range.hi, length - 1LL);
  double sum = 0;
  for (long long i = lo; i <= hi; ++i) sum += f(v[i]);
  return sum;
}

// Turns the infinity or NaN from a zero divisor or log10(0) into 0, which is also the value
// reported when a measure is skipped.
double Finite(double x) { return std::isfinite(x) ? x : 0; }

void SortBy(TMarkList& list, int key) {
  list.SetSortKey(key);
  list.SortMarks();
}

double LargestAmplitude(const TMarkList& list) {
  double best = list[0].Amplitude;
  for (int i = 1; i < list.Count(); ++i) best = std::max(best, list[i].Amplitude);
  return best;
}

}  // namespace

// Adds the squares of marks 1..harmonics-1 in key-0 order and divides the root by mark 0, in
// percent, so harmonics counts the fundamental. With amplitudes 1, 0.03 and 0.04 and harmonics 3,
// the result is sqrt(0.0025) * 100 = 5.
void TSpectrum::CalcTHD(int harmonics) {
  TMarkList& list = Marks();
  THDValue = 0;
  if (list.Count() == 0) return;
  SortBy(list, 0);
  double sum = 0;
  for (int i = 1; i < std::min(harmonics, list.Count()); ++i)
    sum += list[i].Amplitude * list[i].Amplitude;
  THDValue = Finite(std::sqrt(sum) * 100 / std::abs(list[0].Amplitude));
}

void TSpectrum::CalcTHDNoise() {
  TMarkList& list = Marks();
  THDNoiseValue = 0;
  if (list.Count() == 0 || !(frequencyStep_ > 0)) return;
  SortBy(list, 0);
  const NoiseRanges r = MakeRanges(list, length_, frequencyStep_, peakWidth_);
  auto square = [](double v) { return v * v; };
  double s = SumOver(Values(), length_, r.below, square);
  for (const Range& b : r.between) s += SumOver(Values(), length_, b, square);
  s += SumOver(Values(), length_, r.above, square);
  // Under key 1 the last mark is the reference and every other mark adds to the sum. The list is
  // left in this order on return.
  SortBy(list, 1);
  for (int i = 0; i + 1 < list.Count(); ++i) s += list[i].Amplitude * list[i].Amplitude;
  THDNoiseValue = Finite(std::sqrt(s) * 100 / std::abs(list[list.Count() - 1].Amplitude));
}

void TSpectrum::CalcSNR() {
  TMarkList& list = Marks();
  SNRValue = 0;
  if (list.Count() == 0 || !(frequencyStep_ > 0)) return;
  SortBy(list, 0);
  const NoiseRanges r = MakeRanges(list, length_, frequencyStep_, peakWidth_);
  auto absolute = [](double v) { return std::abs(v); };
  double noise = SumOver(Values(), length_, r.below, absolute);
  for (const Range& b : r.between) noise += SumOver(Values(), length_, b, absolute);
  noise += SumOver(Values(), length_, r.above, absolute);
  double signal = 0;
  // Signal is the sum of the magnitudes of all marks. With zero noise the log is infinite and
  // Finite reports 0. Signal 1 against noise 0.01 gives 40 dB.
  for (int i = 0; i < list.Count(); ++i) signal += std::abs(list[i].Amplitude);
  SNRValue = Finite(20 * std::log10(signal / noise));
}

void TSpectrum::CalcSINAD() {
  TMarkList& list = Marks();
  SINADValue = 0;
  if (list.Count() == 0 || !(frequencyStep_ > 0)) return;
  SortBy(list, 0);
  const NoiseRanges r = MakeRanges(list, length_, frequencyStep_, peakWidth_);
  auto absolute = [](double v) { return std::abs(v); };
  double sum = SumOver(Values(), length_, r.below, absolute);
  // Each gap between marks loses one bin at each end and the range above loses its first bin,
  // while the range below is taken whole.
  for (const Range& b : r.between)
    sum += SumOver(Values(), length_, {b.lo + 1, b.hi - 1}, absolute);
  sum += SumOver(Values(), length_, {r.above.lo + 1, r.above.hi}, absolute);
  SortBy(list, 1);
  for (int i = 0; i + 1 < list.Count(); ++i) sum += std::abs(list[i].Amplitude);
  SINADValue = Finite(20 * std::log10(list[list.Count() - 1].Amplitude / sum));
  // Restores key-0 order, which CalcTHDNoise does not do.
  SortBy(list, 0);
}

void TSpectrum::CalcSFDR() {
  TMarkList& list = Marks();
  SFDRValue = 0;
  // Needs two marks and takes the ratio of the last to the second-last under key 1, so 1.0 over
  // 0.001 gives 60 dB.
  if (list.Count() < 2) return;
  SortBy(list, 1);
  const int n = list.Count();
  SFDRValue = Finite(20 * std::log10(list[n - 1].Amplitude / list[n - 2].Amplitude));
  SortBy(list, 0);
}

void TSpectrum::CalcNoiseFloor() {
  TMarkList& list = Marks();
  NoiseFloorValue = 0;
  if (list.Count() == 0 || !(frequencyStep_ > 0)) return;
  SortBy(list, 0);
  NoiseRanges r = MakeRanges(list, length_, frequencyStep_, peakWidth_);
  r.below.hi += 1;  // the range below includes its upper end here
  auto absolute = [](double v) { return std::abs(v); };
  double s = SumOver(Values(), length_, r.below, absolute);
  // a and b build the bin count in the divisor. With length 100, one mark, below.hi 8 after the
  // increment and above.lo 12, the divisor is the largest amplitude times 100 + 8 - 12 - 1 = 95.
  double a = static_cast<double>(r.below.hi);
  for (const Range& b : r.between) {
    s += SumOver(Values(), length_, b, absolute);
    a += static_cast<double>(b.hi - b.lo);
  }
  s += SumOver(Values(), length_, r.above, absolute);
  const double b = static_cast<double>(r.above.lo);
  NoiseFloorValue = Finite(20 * std::log10(s / (LargestAmplitude(list) * (length_ + a - b - 1))));
}

}  // namespace belvaro::dsp
