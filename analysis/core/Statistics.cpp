#include "analysis/core/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/core/Variable.h"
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
    for (auto& half : array) half.fill(0);
  for (auto& array : SegmentStatsDefined)
    for (auto& half : array) half.fill(false);
  SegCentroid.fill(0);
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

// Descriptors as computed, NaN or infinite where undefined.
PoincareValues PoincareRaw(int64_t first, int64_t last, PoincareScratch& scratch) {
  first = std::max<int64_t>(first, 0);
  // A pair needs its second beat inside the recording.
  last = std::min<int64_t>(last, ClampedLastBeat());
  const int64_t m = last - first;
  PoincareValues v;
  if (m <= 0) return v;
  const double root2 = std::sqrt(2.0);
  auto acrossOf = [&](int64_t i) { return (double(RRIntervals[i + 1]) - RRIntervals[i]) / root2; };
  auto alongOf = [&](int64_t i) { return (double(RRIntervals[i]) + RRIntervals[i + 1]) / root2; };
  const bool kept = m <= PoincareScratch::MaxPairs;
  // The values of f for the pairs, kept in `values` when the stretch is short
  // enough, computed on each call otherwise.
  auto keep = [&](std::vector<double>& values, auto f) {
    if (kept) {
      values.resize(static_cast<size_t>(m));
      for (int64_t i = first; i < last; ++i) values[static_cast<size_t>(i - first)] = f(i);
    }
    return [&values, f, kept, first](int64_t i) {
      return kept ? values[static_cast<size_t>(i - first)] : f(i);
    };
  };
  const auto across = keep(scratch.across, acrossOf);
  const auto along = keep(scratch.along, alongOf);

  double sumA = 0, sumB = 0, sumR = 0;
  double maxA = across(first), minA = maxA, maxB = along(first), minB = maxB;
  for (int64_t i = first; i < last; ++i) {
    const double a = across(i), b = along(i);
    sumA += a;
    sumB += b;
    sumR += RRIntervals[i];
    maxA = std::max(maxA, a);
    minA = std::min(minA, a);
    maxB = std::max(maxB, b);
    minB = std::min(minB, b);
  }
  v.Centroid = sumR / m;
  const double meanA = sumA / m, meanB = sumB / m;
  auto acrossNUOf = [&](int64_t i) { return 100.0 * across(i) / v.Centroid; };
  auto alongNUOf = [&](int64_t i) { return 100.0 * along(i) / v.Centroid; };
  const auto acrossNU = keep(scratch.acrossNU, acrossNUOf);
  const auto alongNU = keep(scratch.alongNU, alongNUOf);

  double squaresA = 0, squaresB = 0, sumANU = 0, sumBNU = 0;
  double maxANU = acrossNU(first), minANU = maxANU, maxBNU = alongNU(first), minBNU = maxBNU;
  for (int64_t i = first; i < last; ++i) {
    const double a = across(i), b = along(i);
    squaresA += (a - meanA) * (a - meanA);
    squaresB += (b - meanB) * (b - meanB);
    const double aNU = acrossNU(i), bNU = alongNU(i);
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
  for (int64_t i = first; i < last; ++i) {
    const double aNU = acrossNU(i), bNU = alongNU(i);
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

void CalcSummary() {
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
    AddStatus("The analysed stretch holds no beats.");
    return;
  }
  if (N < 3)
    AddStatus("The analysed stretch holds fewer than 3 beats; some measures are not defined.");

  const double threshold = NNThreshold();
  double maxR = RRIntervals[F], minR = RRIntervals[F];
  double sumR = 0, sumAbsD = 0, sumAbsE = 0, sumD = 0, sumE = 0;
  int64_t nnCount = 0;
  bool zeroRR = false;
  // The heart rate of the previous beat is carried over, not divided out again.
  double hPrev = HeartRate(RRIntervals[F]);
  for (int32_t i = F; i <= L; ++i) {
    const double r = RRIntervals[i];
    maxR = std::max(maxR, r);
    minR = std::min(minR, r);
    sumR += r;
    if (r == 0) zeroRR = true;
    if (i > F) {
      const double d = r - RRIntervals[i - 1];
      const double h = HeartRate(r);
      sumAbsD += std::fabs(d);
      sumAbsE += std::fabs(h - hPrev);
      sumD += d;
      sumE += h - static_cast<float>(hPrev);
      if (std::fabs(d) >= threshold) ++nnCount;
      hPrev = h;
    }
  }
  if (zeroRR) {
    AddStatus(
        "The analysed stretch holds RR intervals of 0 ms; heart-rate measures that include them "
        "are not defined.");
  }

  const double maxHR = HeartRate(minR), minHR = HeartRate(maxR);
  PutSummary(SlotMaximum, maxR, maxHR);
  PutSummary(SlotMinimum, minR, minHR);
  PutSummary(SlotMaxMinRatio, maxR / minR, maxHR / minHR);
  PutSummary(SlotRange, maxR - minR, maxHR - minHR);
  const double meanRR = sumR / N, meanHR = HeartRate(meanRR);
  PutSummary(SlotMean, meanRR, meanHR);
  PutSummary(SlotMSD, Per(sumAbsD, N - 1), Per(sumAbsE, N - 1));

  const double meanD = Per(sumD, N - 1), meanE = Per(sumE, N - 1);
  double squaresR = 0, squaresH = 0, sumD2 = 0, sumE2 = 0, devD = 0, devE = 0;
  hPrev = HeartRate(RRIntervals[F]);
  for (int32_t i = F; i <= L; ++i) {
    const double r = RRIntervals[i], h = HeartRate(r);
    squaresR += (r - meanRR) * (r - meanRR);
    squaresH += (h - meanHR) * (h - meanHR);
    if (i > F) {
      const double d = r - RRIntervals[i - 1];
      const double e = h - static_cast<float>(hPrev);
      sumD2 += d * d;
      sumE2 += e * e;
      devD += (d - meanD) * (d - meanD);
      devE += (e - meanE) * (e - meanE);
    }
    hPrev = h;
  }
  const double varRR = Per(squaresR, N - 1), varHR = Per(squaresH, N - 1);
  PutSummary(SlotVariance, varRR, varHR);
  const double sdRR = std::sqrt(varRR), sdHR = std::sqrt(varHR);
  PutSummary(SlotSDNN, sdRR, sdHR);
  PutSummary(SlotLnHRV, std::log(varRR), std::log(varHR));
  if (N >= 2 && varRR == 0) {
    AddStatus(
        "All RR intervals of the analysed stretch are equal; ln of the variance is not defined.");
  }
  const double seRR = sdRR / std::sqrt(double(N)), seHR = sdHR / std::sqrt(double(N));
  PutSummary(SlotSE, seRR, seHR);
  const TStatPair t = StudentTValue(N);
  PutSummary(SlotCI95, seRR * t[0], seHR * t[0]);
  PutSummary(SlotCI99, seRR * t[1], seHR * t[1]);
  PutSummary(SlotCoefVariation, 100.0 * sdRR / meanRR, 100.0 * sdHR / meanHR);
  PutSummary(SlotRMSSD, std::sqrt(Per(sumD2, N - 1)), std::sqrt(Per(sumE2, N - 1)));
  PutSummary(SlotSDSD, std::sqrt(Per(devD, N - 2)), std::sqrt(Per(devE, N - 2)));
  PutSummary(SlotNN50, double(nnCount), double(nnCount));
  const double pnn = nnCount * 100.0 / N;
  PutSummary(SlotpNN50, pnn, pnn);
}

void MarkSegmentSummaryUndefined() {
  for (int slot = SlotSegmentCountStat; slot <= SlotSDASD; ++slot)
    SummaryStatsDefined[slot] = {false, false};
}

// Per-segment measures. Membership of segment j (start S, end E): the beats
// i > 0 with BeatTimes[i] > S, up to and including the first beat at or after
// E. The two bounds only move forward as the segments advance, so each segment
// is found from where the previous one was.
void CalcSegments() {
  SegmentsAvailable = (WindowEnd - WindowStart >= 2.0 * SegmentLength);
  if (!SegmentsAvailable) {
    MarkSegmentSummaryUndefined();
    return;
  }
  if (SegmentLength <= 0 || SegmentStepPercent <= 0) {
    SegmentsAvailable = false;
    MarkSegmentSummaryUndefined();
    AddStatus("The time segment length and step must be positive.");
    return;
  }
  const double step = SegmentLength * double(SegmentStepPercent) / 100.0;
  const int64_t s0 = FirstSegmentIndex(step);
  const int32_t n = SegmentCount;
  MarkSegmentSummaryUndefined();
  PutSummary(SlotSegmentCountStat, n, n);
  if (n <= 1) {
    SegmentsAvailable = false;
    return;
  }
  if (n > MaxStatSegments) {
    SegmentsAvailable = false;
    AddStatus("The analysed stretch holds more than " + std::to_string(MaxStatSegments) +
              " time segments; segment statistics are not computed.");
    return;
  }

  const int32_t lastBeat = ClampedLastBeat();
  const double threshold = NNThreshold();
  auto& seg = SegmentStats;
  std::vector<PoincareValues> poincare(LongTermEdition ? n : 0);
  PoincareScratch scratch;

  int32_t lo = 1, hi = 0;
  for (int32_t j = 0; j < n; ++j) {
    const double S = (s0 + j) * step, E = S + SegmentLength;
    while (lo <= lastBeat && !(BeatTimes[lo] > S)) ++lo;
    while (hi <= lastBeat && BeatTimes[hi] < E) ++hi;
    // The scan ends at the last beat when no beat reaches the segment's end.
    const int32_t end = std::min(hi, lastBeat);

    int64_t count = 0;
    int32_t firstBeat = lo;
    double sumR = 0, sumH = 0, sumD2 = 0, sumE2 = 0, sumAbsD = 0, sumAbsE = 0;
    int64_t nn = 0;
    // The heart rate of the previous beat is carried over, not divided out again.
    double hPrev = lo <= end ? HeartRate(RRIntervals[lo - 1]) : 0;
    for (int32_t i = lo; i <= end; ++i) {
      const double h = HeartRate(RRIntervals[i]), hBefore = hPrev;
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
      if (std::fabs(d) >= threshold) ++nn;
    }
    const double meanR = sumR / count, meanH = sumH / count;
    double squaresR = 0, squaresH = 0;
    for (int32_t i = lo; i <= end; ++i) {
      if (!(BeatTimes[i] > S)) continue;
      const double r = RRIntervals[i], h = HeartRate(r);
      squaresR += (r - meanR) * (r - meanR);
      squaresH += (h - meanH) * (h - meanH);
    }

    const double c = double(count);
    seg[SegBeatCount][0][j] = seg[SegBeatCount][1][j] = c;
    seg[SegMean][0][j] = meanR;
    seg[SegMean][1][j] = meanH;
    seg[SegRMSSD][0][j] = std::sqrt(Per(sumD2, c - 1));
    seg[SegRMSSD][1][j] = std::sqrt(Per(sumE2, c - 1));
    seg[SegPNN][0][j] = seg[SegPNN][1][j] = nn * 100.0 / c;
    seg[SegMSD][0][j] = Per(sumAbsD, c - 1);
    seg[SegMSD][1][j] = Per(sumAbsE, c - 1);
    const TStatPair t = StudentTValue(count);
    const double sd[2] = {std::sqrt(Per(squaresR, c - 1)), std::sqrt(Per(squaresH, c - 1))};
    for (int half = 0; half < 2; ++half) {
      const double se = sd[half] / std::sqrt(c);
      seg[SegSD][half][j] = sd[half];
      seg[SegSE][half][j] = se;
      seg[SegCI95][half][j] = se * t[0];
      seg[SegCI99][half][j] = se * t[1];
    }
    if (LongTermEdition) {
      const PoincareValues& p = poincare[j] = PoincareRaw(firstBeat, firstBeat + count, scratch);
      SegCentroid[j] = p.Centroid;
      seg[SegSD1SD2][0][j] = p.SD1;
      seg[SegSD1SD2][1][j] = p.SD2;
      seg[SegSD1SD2nu][0][j] = p.SD1nu;
      seg[SegSD1SD2nu][1][j] = p.SD2nu;
      seg[SegDRR][0][j] = p.dRRt;
      seg[SegDRR][1][j] = p.dRRr;
      seg[SegDRRnu][0][j] = p.dRRtnu;
      seg[SegDRRnu][1][j] = p.dRRrnu;
    }
  }

  for (int half = 0; half < 2; ++half) {
    double mean, sdann, sdnnIndex, sdasd;
    MeanAndSD(
        n, [&](int j) { return seg[SegMean][half][j]; }, mean, sdann);
    MeanAndSD(
        n, [&](int j) { return seg[SegSD][half][j]; }, sdnnIndex, sdasd);
    Store(sdann, SummaryStats.SDANN[half], SummaryStatsDefined[SlotSDANN][half]);
    Store(sdnnIndex, SummaryStats.SDNNIndex[half], SummaryStatsDefined[SlotSDNNIndex][half]);
    Store(sdasd, SummaryStats.SDASD[half], SummaryStatsDefined[SlotSDASD][half]);
  }

  if (LongTermEdition) {
    auto quantity = [&](int q, int j) {
      const PoincareValues& p = poincare[j];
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

  // Keep what was computed as numbers; flag the rest.
  bool someUndefined = false;
  const int arrays = LongTermEdition ? SegmentArrayCount : SegSD1SD2;
  for (int a = 0; a < arrays; ++a) {
    for (int half = 0; half < 2; ++half) {
      for (int32_t j = 0; j < n; ++j) {
        Store(seg[a][half][j], seg[a][half][j], SegmentStatsDefined[a][half][j]);
        someUndefined |= !SegmentStatsDefined[a][half][j];
      }
    }
  }
  if (LongTermEdition) {
    for (int32_t j = 0; j < n; ++j) Store(SegCentroid[j], SegCentroid[j], SegCentroidDefined[j]);
  }
  if (someUndefined) {
    AddStatus(
        "Some time segments hold too few beats or RR intervals of 0 ms; their undefined measures "
        "are shown as 0.");
  }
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

void CalcAllStatistics() {
  AnalysisDone[1] = true;
  StatisticsStatus.clear();
  SelectStretch();
  CalcSummary();
  CalcSegments();
  CalcMedian();
}

int32_t CountSegments(int32_t SegLen) {
  SelectStretch();
  if (2.0 * SegLen > WindowEnd - WindowStart) return 0;
  if (SegLen < 1) return 0;
  while (Round(SegLen * double(SegmentStepPercent) / 100.0) < 1) ++SegmentStepPercent;
  const double step = SegLen * double(SegmentStepPercent) / 100.0;
  int64_t s = FirstSegmentIndex(step);
  int64_t count = 0;
  while ((s + count) * step + SegLen <= WindowEnd) ++count;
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
  const int64_t first = StretchFirstIndex, n = StretchBeatCount;
  if (n <= 0 || first < 0 || first + n - 1 > ClampedLastBeat() || n >= MedianWorkSize) {
    PutSummary(SlotMedian, NaN, NaN);
    return;
  }
  std::copy(RRIntervals.begin() + first, RRIntervals.begin() + first + n, MedianWork.begin() + 1);
  // Only the lower middle value is needed: partial ordering finds it in linear time.
  auto middle = MedianWork.begin() + (n + 1) / 2;
  std::nth_element(MedianWork.begin() + 1, middle, MedianWork.begin() + 1 + n);
  const double median = *middle;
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
