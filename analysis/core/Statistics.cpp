#include "analysis/core/Statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "platform/Parallel.h"
#include "shared/Numbers.h"

namespace belvaro {

TSummaryStats SummaryStats;
std::array<TStatDefined, SummarySlotCount> SummaryStatsDefined{};
std::array<TSegmentHalves, SegmentArrayCount> SegmentStats{};
std::array<std::array<std::array<bool, MaxStatSegments>, 2>, SegmentArrayCount>
    SegmentStatsDefined{};
std::array<double, MaxStatSegments> SegCentroid{};
std::array<bool, MaxStatSegments> SegCentroidDefined{};
std::array<double, SegmentSummaryCount> SegmentStatsSummary{};
std::array<bool, SegmentSummaryCount> SegmentStatsSummaryDefined{};
std::string StatisticsStatus;
std::array<float, MedianWorkSize> MedianWork{};

void ResetStatisticsResults() {
  SummaryStats = {};
  for (auto& d : SummaryStatsDefined) d = {false, false};
  for (auto& array : SegmentStats)
    for (auto& half : array) ClearUsed(half);
  for (auto& array : SegmentStatsDefined)
    for (auto& half : array) ClearUsed(half);
  ClearUsed(SegCentroid);
  SegCentroidDefined.fill(false);
  SegmentStatsSummary.fill(0);
  SegmentStatsSummaryDefined.fill(false);
  StatisticsStatus.clear();
}

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double HeartRate(double rr) { return 60000.0 / rr; }

// sum / divisor for the divisors n - 1 and n - 2 of too few values: a divisor
// of 0 or below leaves the result undefined.
double Per(double sum, double divisor) { return divisor > 0 ? sum / divisor : NaN; }

void AddStatus(const std::string& line) {
  if (StatisticsStatus.find(line) != std::string::npos) return;
  if (!StatisticsStatus.empty()) StatisticsStatus += "\r\n";
  StatisticsStatus += line;
}

// Stores a computed value; a value that is not a number (a division by zero or
// the logarithm of 0 on the way) is kept as 0 and flagged undefined.
void Store(double value, double& slot, bool& defined) {
  defined = std::isfinite(value);
  slot = defined ? value : 0.0;
}

void PutSummary(int slot, double rrValue, double hrValue) {
  Store(rrValue, SummaryStats[slot][0], SummaryStatsDefined[slot][0]);
  Store(hrValue, SummaryStats[slot][1], SummaryStatsDefined[slot][1]);
}

int32_t ClampedLastBeat() { return std::clamp<int32_t>(LastBeatIndex, 0, MaxBeats); }

double NNThreshold() {
  const int index = std::clamp<int32_t>(NNThresholdIndex, 0, 2);
  return NNThresholdTable[index];
}

// Standard deviation (divisor n - 1) of values about their mean, and the mean.
template <typename Get>
void MeanAndSD(int n, Get get, double& mean, double& sd) {
  double sum = 0;
  for (int j = 0; j < n; ++j) sum += get(j);
  mean = sum / n;
  double squares = 0;
  for (int j = 0; j < n; ++j) squares += (get(j) - mean) * (get(j) - mean);
  sd = std::sqrt(Per(squares, n - 1));
}

// Status lines found by one part of the computation. They join
// StatisticsStatus in a fixed order once every part has ended, so the text
// does not depend on which part finished first.
using StatusLines = std::vector<std::string>;

struct PoincareValues {
  double Centroid = NaN, SD1 = NaN, SD1nu = NaN, dRRt = NaN, dRRtnu = NaN, SD2 = NaN, SD2nu = NaN,
         dRRr = NaN, dRRrnu = NaN;
};

// Room for the per-pair values of one stretch, so that each is divided out
// once instead of in every pass. Longer stretches (a whole record) compute
// them in each pass instead, which keeps memory bounded.
struct PoincareScratch {
  static constexpr int64_t MaxPairs = 1 << 14;
  std::vector<double> across, along, acrossNU, alongNU;
};

// Descriptors as computed, NaN or infinite where undefined. Kept values are
// divided out in loops of their own, so that the divisions run several at a
// time.
PoincareValues PoincareRaw(int64_t first, int64_t last, PoincareScratch& scratch) {
  first = std::max<int64_t>(first, 0);
  // A pair needs its second beat inside the recording.
  last = std::min<int64_t>(last, ClampedLastBeat());
  const int64_t m = last - first;
  PoincareValues v;
  if (m <= 0) return v;
  const double root2 = std::sqrt(2.0);
  const float* rr = RRIntervals.data() + first;  // pair k is (rr[k], rr[k + 1])
  auto acrossOf = [&](int64_t k) { return (double(rr[k + 1]) - rr[k]) / root2; };
  auto alongOf = [&](int64_t k) { return (double(rr[k]) + rr[k + 1]) / root2; };
  const bool kept = m <= PoincareScratch::MaxPairs;
  if (kept) {
    for (auto* values : {&scratch.across, &scratch.along, &scratch.acrossNU, &scratch.alongNU})
      values->resize(static_cast<size_t>(m));
  }
  double* const A = scratch.across.data();
  double* const B = scratch.along.data();
  double* const ANU = scratch.acrossNU.data();
  double* const BNU = scratch.alongNU.data();

  if (kept) {
    for (int64_t k = 0; k < m; ++k) A[k] = acrossOf(k);
    for (int64_t k = 0; k < m; ++k) B[k] = alongOf(k);
  }
  double sumA = 0, sumB = 0, sumR = 0;
  double maxA = acrossOf(0), minA = maxA, maxB = alongOf(0), minB = maxB;
  for (int64_t k = 0; k < m; ++k) {
    const double a = kept ? A[k] : acrossOf(k), b = kept ? B[k] : alongOf(k);
    sumA += a;
    sumB += b;
    sumR += rr[k];
    maxA = std::max(maxA, a);
    minA = std::min(minA, a);
    maxB = std::max(maxB, b);
    minB = std::min(minB, b);
  }
  v.Centroid = sumR / m;
  const double centroid = v.Centroid;
  const double meanA = sumA / m, meanB = sumB / m;

  if (kept) {
    for (int64_t k = 0; k < m; ++k) ANU[k] = 100.0 * A[k] / centroid;
    for (int64_t k = 0; k < m; ++k) BNU[k] = 100.0 * B[k] / centroid;
  }
  double squaresA = 0, squaresB = 0, sumANU = 0, sumBNU = 0;
  double maxANU = 100.0 * acrossOf(0) / centroid, minANU = maxANU;
  double maxBNU = 100.0 * alongOf(0) / centroid, minBNU = maxBNU;
  for (int64_t k = 0; k < m; ++k) {
    const double a = kept ? A[k] : acrossOf(k), b = kept ? B[k] : alongOf(k);
    squaresA += (a - meanA) * (a - meanA);
    squaresB += (b - meanB) * (b - meanB);
    const double aNU = kept ? ANU[k] : 100.0 * a / centroid;
    const double bNU = kept ? BNU[k] : 100.0 * b / centroid;
    sumANU += aNU;
    sumBNU += bNU;
    maxANU = std::max(maxANU, aNU);
    minANU = std::min(minANU, aNU);
    maxBNU = std::max(maxBNU, bNU);
    minBNU = std::min(minBNU, bNU);
  }
  v.SD1 = std::sqrt(Per(squaresA, m - 1));
  v.SD2 = std::sqrt(Per(squaresB, m - 1));
  v.dRRt = maxA - minA;
  v.dRRr = maxB - minB;

  const double meanANU = sumANU / m, meanBNU = sumBNU / m;
  double squaresANU = 0, squaresBNU = 0;
  for (int64_t k = 0; k < m; ++k) {
    const double aNU = kept ? ANU[k] : 100.0 * acrossOf(k) / centroid;
    const double bNU = kept ? BNU[k] : 100.0 * alongOf(k) / centroid;
    squaresANU += (aNU - meanANU) * (aNU - meanANU);
    squaresBNU += (bNU - meanBNU) * (bNU - meanBNU);
  }
  v.SD1nu = std::sqrt(Per(squaresANU, m - 1));
  v.SD2nu = std::sqrt(Per(squaresBNU, m - 1));
  // Any NaN in the normalised values (centroid 0) makes these NaN too.
  v.dRRtnu = maxANU - minANU;
  v.dRRrnu = maxBNU - minBNU;
  if (!std::isfinite(v.Centroid) || v.Centroid == 0) {
    v.SD1nu = v.SD2nu = v.dRRtnu = v.dRRrnu = NaN;
  }
  return v;
}

// Heart rates of the beats from..to - 1 into rates[0..]. A loop of its own,
// so that the divisions run several at a time.
void HeartRates(int64_t from, int64_t to, double* rates) {
  const float* rr = RRIntervals.data();
  for (int64_t i = from; i < to; ++i) rates[i - from] = HeartRate(rr[i]);
}

// The summary of the stretch in two halves that may run side by side: the
// sums over the RR intervals and those over the heart rates, each in its two
// passes (the second needs the means of the first).
struct RRSums {
  double maxR = 0, minR = 0, sumR = 0, sumAbsD = 0, sumD = 0;
  double squaresR = 0, sumD2 = 0, devD = 0;
  int64_t nnCount = 0;
  bool zeroRR = false;
};
struct HRSums {
  double sumAbsE = 0, sumE = 0, squaresH = 0, sumE2 = 0, devE = 0;
};

void SumRR(RRSums& s) {
  const int32_t F = StretchFirstIndex, L = StretchLastIndex;
  const int64_t N = StretchBeatCount;
  const float* rr = RRIntervals.data();
  const double threshold = NNThreshold();
  s.maxR = s.minR = rr[F];
  for (int32_t i = F; i <= L; ++i) {
    const double r = rr[i];
    s.maxR = std::max(s.maxR, r);
    s.minR = std::min(s.minR, r);
    s.sumR += r;
    s.zeroRR |= r == 0;
    if (i > F) {
      const double d = r - rr[i - 1];
      s.sumAbsD += std::fabs(d);
      s.sumD += d;
      s.nnCount += std::fabs(d) >= threshold;
    }
  }
  const double meanRR = s.sumR / N, meanD = Per(s.sumD, N - 1);
  for (int32_t i = F; i <= L; ++i) {
    const double r = rr[i];
    s.squaresR += (r - meanRR) * (r - meanRR);
    if (i > F) {
      const double d = r - rr[i - 1];
      s.sumD2 += d * d;
      s.devD += (d - meanD) * (d - meanD);
    }
  }
}

void SumHR(HRSums& s) {
  const int32_t F = StretchFirstIndex, L = StretchLastIndex;
  const int64_t N = StretchBeatCount;
  const float* rr = RRIntervals.data();
  constexpr int Block = 512;
  double rates[Block];
  // The mean heart rate is that of the mean RR interval.
  double sumR = 0;
  // The heart rate of the previous beat is carried over, not divided out again.
  double hPrev = HeartRate(rr[F]);
  for (int64_t b = F; b <= L; b += Block) {
    const int64_t to = std::min<int64_t>(L + 1, b + Block);
    HeartRates(b, to, rates);
    for (int64_t i = b; i < to; ++i) {
      sumR += rr[i];
      if (i > F) {
        const double h = rates[i - b];
        s.sumAbsE += std::fabs(h - hPrev);
        s.sumE += h - static_cast<float>(hPrev);
        hPrev = h;
      }
    }
  }
  const double meanHR = HeartRate(sumR / N), meanE = Per(s.sumE, N - 1);
  hPrev = HeartRate(rr[F]);
  for (int64_t b = F; b <= L; b += Block) {
    const int64_t to = std::min<int64_t>(L + 1, b + Block);
    HeartRates(b, to, rates);
    for (int64_t i = b; i < to; ++i) {
      const double h = rates[i - b];
      s.squaresH += (h - meanHR) * (h - meanHR);
      if (i > F) {
        const double e = h - static_cast<float>(hPrev);
        s.sumE2 += e * e;
        s.devE += (e - meanE) * (e - meanE);
      }
      hPrev = h;
    }
  }
}

// The sample count, and whether the stretch holds beats to sum over.
bool BeginSummary(StatusLines& status) {
  const int32_t lastBeat = ClampedLastBeat();
  const int32_t F = StretchFirstIndex, L = StretchLastIndex;
  const int64_t N = StretchBeatCount;
  PutSummary(SlotSampleCount, double(N), double(N));
  FileLinesText = std::to_string(N);

  const bool haveBeats = N > 0 && F >= 0 && L <= lastBeat && int64_t(L) - F + 1 == N;
  if (!haveBeats) {
    for (int slot = SlotMaximum; slot <= SlotLnHRV; ++slot) {
      if (slot >= SlotSegmentCountStat && slot <= SlotSDASD) continue;
      PutSummary(slot, NaN, NaN);
    }
    status.push_back("The analysed stretch holds no beats.");
    return false;
  }
  if (N < 3)
    status.push_back(
        "The analysed stretch holds fewer than 3 beats; some measures are not defined.");
  return true;
}

void EndSummary(const RRSums& a, const HRSums& b, StatusLines& status) {
  const int64_t N = StretchBeatCount;
  if (a.zeroRR) {
    status.push_back(
        "The analysed stretch holds RR intervals of 0 ms; heart-rate measures that include them "
        "are not defined.");
  }
  const double maxR = a.maxR, minR = a.minR;
  const double maxHR = HeartRate(minR), minHR = HeartRate(maxR);
  PutSummary(SlotMaximum, maxR, maxHR);
  PutSummary(SlotMinimum, minR, minHR);
  PutSummary(SlotMaxMinRatio, maxR / minR, maxHR / minHR);
  PutSummary(SlotRange, maxR - minR, maxHR - minHR);
  const double meanRR = a.sumR / N, meanHR = HeartRate(meanRR);
  PutSummary(SlotMean, meanRR, meanHR);
  PutSummary(SlotMSD, Per(a.sumAbsD, N - 1), Per(b.sumAbsE, N - 1));

  const double varRR = Per(a.squaresR, N - 1), varHR = Per(b.squaresH, N - 1);
  PutSummary(SlotVariance, varRR, varHR);
  const double sdRR = std::sqrt(varRR), sdHR = std::sqrt(varHR);
  PutSummary(SlotSDNN, sdRR, sdHR);
  PutSummary(SlotLnHRV, std::log(varRR), std::log(varHR));
  if (N >= 2 && varRR == 0) {
    status.push_back(
        "All RR intervals of the analysed stretch are equal; ln of the variance is not defined.");
  }
  const double seRR = sdRR / std::sqrt(double(N)), seHR = sdHR / std::sqrt(double(N));
  PutSummary(SlotSE, seRR, seHR);
  const TStatPair t = StudentTValue(N);
  PutSummary(SlotCI95, seRR * t[0], seHR * t[0]);
  PutSummary(SlotCI99, seRR * t[1], seHR * t[1]);
  PutSummary(SlotCoefVariation, 100.0 * sdRR / meanRR, 100.0 * sdHR / meanHR);
  PutSummary(SlotRMSSD, std::sqrt(Per(a.sumD2, N - 1)), std::sqrt(Per(b.sumE2, N - 1)));
  PutSummary(SlotSDSD, std::sqrt(Per(a.devD, N - 2)), std::sqrt(Per(b.devE, N - 2)));
  PutSummary(SlotNN50, double(a.nnCount), double(a.nnCount));
  const double pnn = a.nnCount * 100.0 / N;
  PutSummary(SlotpNN50, pnn, pnn);
}

void MarkSegmentSummaryUndefined() {
  for (int slot = SlotSegmentCountStat; slot <= SlotSDASD; ++slot)
    SummaryStatsDefined[slot] = {false, false};
}

// The per-segment measures in three steps: the set-up, then the segments
// themselves in ranges that may run side by side (each writes only its own
// segments), then the measures over all segments.
struct SegmentRun {
  bool wanted = false;  // the segments are computed
  StatusLines status;
  int32_t n = 0, ranges = 0;
  int64_t s0 = 0;
  double step = 0;
  // The scan bounds (see PrepareSegments) at the first segment of each range.
  std::vector<int32_t> rangeLo, rangeHi;
  // As computed, before undefined values become 0: mean RR, mean HR, SD of
  // RR, SD of HR, and the Poincaré descriptors of each segment.
  std::vector<std::array<double, 4>> moments;
  std::vector<PoincareValues> poincare;
  std::vector<char> someUndefined;
};

// Scratch of one part: the heart rates of a segment's beats, so that each is
// divided out once, and the Poincaré values.
struct SegmentScratch {
  std::vector<double> rates;
  PoincareScratch poincare;
};

// Membership of segment j (start S, end E): the beats i > 0 with
// BeatTimes[i] > S, up to and including the first beat at or after E. The scan
// bounds lo (the first beat i >= 1 with BeatTimes[i] > S) and hi (the first
// beat not before E) only move forward as the segments advance, so each
// segment is found from where the previous one was; a range of segments
// starts from bounds found here, by halving when the beat times never go
// backwards and by one scan otherwise.
void PrepareSegments(SegmentRun& run, int parts) {
  SegmentsAvailable = (WindowEnd - WindowStart >= 2.0 * SegmentLength);
  if (!SegmentsAvailable) {
    MarkSegmentSummaryUndefined();
    return;
  }
  if (SegmentLength <= 0 || SegmentStepPercent <= 0) {
    SegmentsAvailable = false;
    MarkSegmentSummaryUndefined();
    run.status.push_back("The time segment length and step must be positive.");
    return;
  }
  run.step = SegmentLength * double(SegmentStepPercent) / 100.0;
  run.s0 = FirstSegmentIndex(run.step);
  const int32_t n = SegmentCount;
  MarkSegmentSummaryUndefined();
  PutSummary(SlotSegmentCountStat, n, n);
  if (n <= 1) {
    SegmentsAvailable = false;
    return;
  }
  if (n > MaxStatSegments) {
    SegmentsAvailable = false;
    run.status.push_back("The analysed stretch holds more than " + std::to_string(MaxStatSegments) +
                         " time segments; segment statistics are not computed.");
    return;
  }
  run.wanted = true;
  run.n = n;
  run.ranges = std::min(n, 4 * parts);
  run.rangeLo.resize(static_cast<size_t>(run.ranges));
  run.rangeHi.resize(static_cast<size_t>(run.ranges));
  const int32_t lastBeat = ClampedLastBeat();
  const float* times = BeatTimes.data();
  unsigned backwards = 0;  // a loop without exit, so that it compares several at a time
  for (int32_t i = 0; i < lastBeat; ++i) backwards |= !(times[i] <= times[i + 1]);
  const bool ordered = backwards == 0;
  int32_t lo = 1, hi = 0;
  for (int r = 0; r < run.ranges; ++r) {
    const int64_t j = platform::RangeOfPart(n, run.ranges, r).begin;
    const double S = (run.s0 + j) * run.step, E = S + SegmentLength;
    if (ordered) {
      lo = static_cast<int32_t>(std::upper_bound(times + 1, times + lastBeat + 1, S,
                                                 [](double start, float t) { return start < t; }) -
                                times);
      hi = static_cast<int32_t>(std::lower_bound(times, times + lastBeat + 1, E,
                                                 [](float t, double end) { return t < end; }) -
                                times);
    } else {
      while (lo <= lastBeat && !(times[lo] > S)) ++lo;
      while (hi <= lastBeat && times[hi] < E) ++hi;
    }
    run.rangeLo[r] = lo;
    run.rangeHi[r] = hi;
  }
  run.moments.resize(static_cast<size_t>(n));
  run.poincare.resize(LongTermEdition ? static_cast<size_t>(n) : 0);
  run.someUndefined.resize(static_cast<size_t>(n));
}

void CalcSegmentRange(SegmentRun& run, int range, SegmentScratch& scratch) {
  const platform::PartRange segments = platform::RangeOfPart(run.n, run.ranges, range);
  const int32_t lastBeat = ClampedLastBeat();
  const double threshold = NNThreshold();
  auto& seg = SegmentStats;
  int32_t lo = run.rangeLo[range], hi = run.rangeHi[range];
  for (int64_t j = segments.begin; j < segments.end; ++j) {
    const double S = (run.s0 + j) * run.step, E = S + SegmentLength;
    while (lo <= lastBeat && !(BeatTimes[lo] > S)) ++lo;
    while (hi <= lastBeat && BeatTimes[hi] < E) ++hi;
    // The scan ends at the last beat when no beat reaches the segment's end.
    const int32_t end = std::min(hi, lastBeat);
    if (lo <= end) scratch.rates.resize(static_cast<size_t>(end - lo + 1));
    double* const rates = scratch.rates.data();

    int64_t count = 0;
    int32_t firstBeat = lo;
    double sumR = 0, sumH = 0, sumD2 = 0, sumE2 = 0, sumAbsD = 0, sumAbsE = 0;
    int64_t nn = 0;
    // The heart rate of the previous beat is carried over, not divided out again.
    double hPrev = lo <= end ? HeartRate(RRIntervals[lo - 1]) : 0;
    if (lo <= end) HeartRates(lo, end + 1, rates);
    for (int32_t i = lo; i <= end; ++i) {
      const double h = rates[i - lo], hBefore = hPrev;
      hPrev = h;
      if (!(BeatTimes[i] > S)) continue;  // only where beat times go backwards
      if (count == 0) firstBeat = i;
      ++count;
      const double r = RRIntervals[i], rPrev = RRIntervals[i - 1];
      const double d = r - rPrev, e = h - static_cast<float>(hBefore);
      sumR += r;
      sumH += h;
      sumD2 += d * d;
      sumE2 += e * e;
      sumAbsD += std::fabs(d);
      sumAbsE += std::fabs(h - hBefore);
      nn += std::fabs(d) >= threshold;
    }
    const double meanR = sumR / count, meanH = sumH / count;
    double squaresR = 0, squaresH = 0;
    for (int32_t i = lo; i <= end; ++i) {
      if (!(BeatTimes[i] > S)) continue;
      const double r = RRIntervals[i], h = rates[i - lo];
      squaresR += (r - meanR) * (r - meanR);
      squaresH += (h - meanH) * (h - meanH);
    }

    bool undefined = false;
    auto put = [&](int array, int half, double value) {
      bool& defined = SegmentStatsDefined[array][half][j];
      Store(value, seg[array][half][j], defined);
      undefined |= !defined;
    };
    const double c = double(count);
    put(SegBeatCount, 0, c);
    put(SegBeatCount, 1, c);
    put(SegMean, 0, meanR);
    put(SegMean, 1, meanH);
    put(SegRMSSD, 0, std::sqrt(Per(sumD2, c - 1)));
    put(SegRMSSD, 1, std::sqrt(Per(sumE2, c - 1)));
    put(SegPNN, 0, nn * 100.0 / c);
    put(SegPNN, 1, nn * 100.0 / c);
    put(SegMSD, 0, Per(sumAbsD, c - 1));
    put(SegMSD, 1, Per(sumAbsE, c - 1));
    const TStatPair t = StudentTValue(count);
    const double sd[2] = {std::sqrt(Per(squaresR, c - 1)), std::sqrt(Per(squaresH, c - 1))};
    for (int half = 0; half < 2; ++half) {
      const double se = sd[half] / std::sqrt(c);
      put(SegSD, half, sd[half]);
      put(SegSE, half, se);
      put(SegCI95, half, se * t[0]);
      put(SegCI99, half, se * t[1]);
    }
    run.moments[j] = {meanR, meanH, sd[0], sd[1]};
    if (LongTermEdition) {
      const PoincareValues& p = run.poincare[j] =
          PoincareRaw(firstBeat, firstBeat + count, scratch.poincare);
      Store(p.Centroid, SegCentroid[j], SegCentroidDefined[j]);
      put(SegSD1SD2, 0, p.SD1);
      put(SegSD1SD2, 1, p.SD2);
      put(SegSD1SD2nu, 0, p.SD1nu);
      put(SegSD1SD2nu, 1, p.SD2nu);
      put(SegDRR, 0, p.dRRt);
      put(SegDRR, 1, p.dRRr);
      put(SegDRRnu, 0, p.dRRtnu);
      put(SegDRRnu, 1, p.dRRrnu);
    }
    run.someUndefined[j] = undefined;
  }
}

// The measures over the segments, from the values as computed (an undefined
// segment makes them undefined too).
void FinishSegments(SegmentRun& run) {
  const int32_t n = run.n;
  for (int half = 0; half < 2; ++half) {
    double mean, sdann, sdnnIndex, sdasd;
    MeanAndSD(
        n, [&](int j) { return run.moments[j][half]; }, mean, sdann);
    MeanAndSD(
        n, [&](int j) { return run.moments[j][2 + half]; }, sdnnIndex, sdasd);
    Store(sdann, SummaryStats.SDANN[half], SummaryStatsDefined[SlotSDANN][half]);
    Store(sdnnIndex, SummaryStats.SDNNIndex[half], SummaryStatsDefined[SlotSDNNIndex][half]);
    Store(sdasd, SummaryStats.SDASD[half], SummaryStatsDefined[SlotSDASD][half]);
  }

  if (LongTermEdition) {
    auto quantity = [&](int q, int j) {
      const PoincareValues& p = run.poincare[j];
      switch (q) {
        case 0:
          return p.SD1;
        case 1:
          return p.SD2;
        case 2:
          return p.SD1nu;
        case 3:
          return p.SD2nu;
        case 4:
          return p.SD1 / p.SD2;
        case 5:
          return p.SD2 / p.SD1;
        default:
          return std::log(16.0 * p.SD1 * p.SD2);
      }
    };
    for (int q = 0; q < 7; ++q) {
      double mean, sd;
      MeanAndSD(
          n, [&](int j) { return quantity(q, j); }, mean, sd);
      Store(mean, SegmentStatsSummary[q], SegmentStatsSummaryDefined[q]);
      Store(sd, SegmentStatsSummary[q + 7], SegmentStatsSummaryDefined[q + 7]);
    }
  } else {
    for (int q = 0; q < 7; ++q) {
      SegmentStatsSummary[q] = 0;
      SegmentStatsSummaryDefined[q] = false;
    }
  }

  if (std::find(run.someUndefined.begin(), run.someUndefined.end(), 1) != run.someUndefined.end()) {
    run.status.push_back(
        "Some time segments hold too few beats or RR intervals of 0 ms; their undefined measures "
        "are shown as 0.");
  }
}

// The lower middle of values[0..n) by partial ordering of a copy.
double LowerMedianByOrdering(const float* values, int64_t n) {
  std::copy(values, values + n, MedianWork.begin() + 1);
  auto middle = MedianWork.begin() + (n + 1) / 2;
  std::nth_element(MedianWork.begin() + 1, middle, MedianWork.begin() + 1 + n);
  return *middle;
}

// Unsigned keys in the order of the float values (negative ones below).
uint32_t OrderKey(float x) {
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// Lower median of the stretch's RR values; NaN when the stretch holds none.
// The keys of the values are counted in buckets; only the bucket that holds
// the middle rank is then ordered. A NaN, or a median of 0 (whose sign the
// ordering of a copy decides), takes the copy's way instead.
double MedianOfStretch() {
  const int64_t first = StretchFirstIndex, n = StretchBeatCount;
  if (n <= 0 || first < 0 || first + n - 1 > ClampedLastBeat() || n >= MedianWorkSize) return NaN;
  const float* values = RRIntervals.data() + first;
  const int64_t rank = (n + 1) / 2 - 1;
  uint32_t lowest = UINT32_MAX, highest = 0;
  for (int64_t i = 0; i < n; ++i) {
    const uint32_t key = OrderKey(values[i]);
    lowest = std::min(lowest, key);
    highest = std::max(highest, key);
  }
  const float infinity = std::numeric_limits<float>::infinity();
  if (lowest < OrderKey(-infinity) || highest > OrderKey(infinity))
    return LowerMedianByOrdering(values, n);
  constexpr int BucketBits = 12;
  int shift = 0;
  while (((highest - lowest) >> shift) >= (1u << BucketBits)) ++shift;
  std::array<uint32_t, 1u << BucketBits> counts{};  // n < 2^32
  for (int64_t i = 0; i < n; ++i) ++counts[(OrderKey(values[i]) - lowest) >> shift];
  uint32_t bucket = 0;
  int64_t below = 0;
  while (below + counts[bucket] <= rank) below += counts[bucket++];
  std::vector<float> inBucket;
  inBucket.reserve(static_cast<size_t>(counts[bucket]));
  for (int64_t i = 0; i < n; ++i)
    if (((OrderKey(values[i]) - lowest) >> shift) == bucket) inBucket.push_back(values[i]);
  auto middle = inBucket.begin() + (rank - below);
  std::nth_element(inBucket.begin(), middle, inBucket.end());
  if (*middle == 0) return LowerMedianByOrdering(values, n);
  return *middle;
}

}  // namespace

int64_t FirstSegmentIndex(double step) {
  if (WindowStart <= 0) return 0;
  int64_t s = static_cast<int64_t>(std::ceil(WindowStart / step));
  while (s > 0 && (s - 1) * step >= WindowStart) --s;
  while (s * step < WindowStart) ++s;
  return s;
}

void SelectStretch() {
  const int32_t lastBeat = ClampedLastBeat();
  const bool toRecordEnd = WindowEnd >= RecordDuration;
  const double endBound =
      toRecordEnd ? double(BeatTimes[lastBeat]) : (StretchLastSample + 1) * SamplingInterval;
  int32_t first = -1;
  for (int32_t i = 0; i <= lastBeat; ++i) {
    if (BeatTimes[i] >= WindowStart) {
      first = i;
      break;
    }
  }
  if (first < 0) {
    // No beat at or after the start: an empty stretch (the indices stay).
    StretchBeatCount = 0;
    return;
  }
  // The stretch ends before the first beat at or after the end bound; the
  // record's end, or no beat reaching the bound, takes it to the last beat.
  int32_t beforeEnd = lastBeat;
  if (!toRecordEnd) {
    for (int32_t i = 0; i <= lastBeat; ++i) {
      if (BeatTimes[i] >= endBound) {
        beforeEnd = i - 1;
        break;
      }
    }
  }
  StretchFirstIndex = first;
  StretchLastIndex = beforeEnd;
  // Counted from the index range, so that every routine walking the stretch
  // sees the same beats.
  StretchBeatCount = std::max(0, StretchLastIndex - StretchFirstIndex + 1);
}

void CalcAllStatistics(int parts) {
  AnalysisDone[Analysis::Statistics] = true;
  StatisticsStatus.clear();
  SelectStretch();
  // A part is worth its thread from about 16,000 beats on (some 0.5 ms of
  // work); shorter stretches take one part without asking how many
  // processors there are.
  constexpr int64_t BeatsPerPart = 16000;
  if (parts <= 0)
    parts = StretchBeatCount < 2 * BeatsPerPart
                ? 1
                : platform::PartsFor(StretchBeatCount, BeatsPerPart);

  // The two halves of the summary, the median and ranges of segments are jobs
  // that the parts take in turn, longest first; each job writes results that no
  // other job writes.
  StatusLines summaryStatus;
  const bool summed = BeginSummary(summaryStatus);
  RRSums rrSums;
  HRSums hrSums;
  SegmentRun segments;
  PrepareSegments(segments, parts);
  double median = NaN;
  enum : int { HRJob, RRJob, MedianJob, FirstRangeJob };
  const int jobs = FirstRangeJob + segments.ranges;
  const int workers = std::clamp(parts, 1, jobs);
  std::vector<SegmentScratch> scratch(static_cast<size_t>(workers));
  platform::ForEachPartOn(jobs, workers, [&](int job, int worker) {
    if (job == HRJob) {
      if (summed) SumHR(hrSums);
    } else if (job == RRJob) {
      if (summed) SumRR(rrSums);
    } else if (job == MedianJob) {
      median = MedianOfStretch();
    } else {
      CalcSegmentRange(segments, job - FirstRangeJob, scratch[static_cast<size_t>(worker)]);
    }
  });
  if (summed) EndSummary(rrSums, hrSums, summaryStatus);
  if (segments.wanted) FinishSegments(segments);
  PutSummary(SlotMedian, median, HeartRate(median));
  for (const std::string& line : summaryStatus) AddStatus(line);
  for (const std::string& line : segments.status) AddStatus(line);
}

int32_t CountSegments(int32_t SegLen) { return CountSegments(SegLen, SegmentStepPercent); }

int32_t CountSegments(int32_t SegLen, int32_t& stepPercent) {
  SelectStretch();
  if (2.0 * SegLen > WindowEnd - WindowStart) return 0;
  if (SegLen < 1) return 0;
  while (Round(SegLen * double(stepPercent) / 100.0) < 1) ++stepPercent;
  const double step = SegLen * double(stepPercent) / 100.0;
  const int64_t s = FirstSegmentIndex(step);
  auto fits = [&](int64_t segment) { return (s + segment) * step + SegLen <= WindowEnd; };
  // The count is the first segment that does not fit. A long stretch jumps
  // close to it instead of stepping through every segment (a stretch of
  // absurd length, from a huge RR value, would take forever); no more than
  // one past the largest count returned is needed.
  constexpr int64_t enough = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  int64_t count = 0;
  const double estimate = std::floor((WindowEnd - SegLen) / step) - double(s);
  if (estimate >= 3) {
    const int64_t jump = estimate >= double(enough) ? enough : static_cast<int64_t>(estimate) - 2;
    if (fits(jump - 1)) count = jump;
  }
  while (count < enough && fits(count)) ++count;
  if (count > MaxSegments) ShowSegments = false;
  return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

bool CalcPoincare(int32_t First, int32_t Last, double& Centroid, double& SD1, double& SD1nu,
                  double& dRRt, double& dRRtnu, double& SD2, double& SD2nu, double& dRRr,
                  double& dRRrnu) {
  PoincareScratch scratch;
  const PoincareValues v = PoincareRaw(First, Last, scratch);
  bool all = true, defined = false;
  auto put = [&](double value, double& out) {
    Store(value, out, defined);
    all = all && defined;
  };
  put(v.Centroid, Centroid);
  put(v.SD1, SD1);
  put(v.SD1nu, SD1nu);
  put(v.dRRt, dRRt);
  put(v.dRRtnu, dRRtnu);
  put(v.SD2, SD2);
  put(v.SD2nu, SD2nu);
  put(v.dRRr, dRRr);
  put(v.dRRrnu, dRRrnu);
  return all;
}

void CalcMedian() {
  const double median = MedianOfStretch();
  PutSummary(SlotMedian, median, HeartRate(median));
}

TStatPair StudentTValue(int64_t N) {
  const int64_t df = N - 1;
  if (df < 1) return {0.0, 0.0};
  int64_t row;
  if (df <= 40)
    row = df;
  else if (df <= 79)
    row = 20 + df / 2;
  else if (df <= 89)
    row = 60;
  else if (df <= 99)
    row = 61;
  else if (df <= 200)
    row = 57 + df / 20;
  else
    row = StudentTRows;
  return {StudentT95[row], StudentT99[row]};
}

}  // namespace belvaro
