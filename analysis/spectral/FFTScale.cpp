/*
 * Loads, checks and stores the axis-scale entry of a spectrum window. The FFT window goes through
 * TFFTSettings and its automatic slots; any other window goes through a TScaleRules table plus a
 * TScaleRanges of pointers to its own range fields. Load fills an entry and Check finds its first
 * fault. Store writes the entry without checking, and StoreScalePair casts the scaled values
 * straight to int32, so a store must follow a check that passed.
 */
#include "analysis/spectral/FFTScale.h"

#include <cmath>
#include <cstdint>

#include "analysis/core/PreferenceSlots.h"

namespace belvaro {

namespace {
// Indexed like the entry's arrays: 0 amplitude, 1 RMS, 2 power.
constexpr const char* KindText[3] = {"Amplitude", "RMS", "Power"};

struct RangeRefs {
  double *Min, *Max, *NuMin, *NuMax;
};
// Any kind above 1 gives the power ranges. The pointers aim into `s`, so they are valid only while
// that settings object lives.
RangeRefs Ranges(TFFTSettings& s, std::size_t kind) {
  switch (kind) {
    case 0:
      return {&s.AmpYMin, &s.AmpYMax, &s.NuAmpYMin, &s.NuAmpYMax};
    case 1:
      return {&s.RmsYMin, &s.RmsYMax, &s.NuRmsYMin, &s.NuRmsYMax};
    default:
      return {&s.PowYMin, &s.PowYMax, &s.NuPowYMin, &s.NuPowYMax};
  }
}
}  // namespace

TFFTScaleEntry LoadFFTScale(const TFFTSettings& settings) {
  // Ranges takes a non-const reference, so it works on a local copy, which is only read here.
  TFFTSettings s = settings;
  TFFTScaleEntry e;
  for (std::size_t k = 0; k < 3; ++k) {
    const RangeRefs r = Ranges(s, k);
    e.Auto[k] = SlotOn(FFTYAutomaticSlots[k]);
    e.Min[k] = *r.Min;
    e.Max[k] = *r.Max;
    e.NuMin[k] = *r.NuMin;
    e.NuMax[k] = *r.NuMax;
  }
  e.FreqAuto = Slot(Common::FFT::XAutomatic) == 1;
  e.FreqMin = s.XMin;
  e.FreqMax = s.XMax;
  return e;
}

// Every absolute pair is checked before any n.u. pair. A reversed amplitude n.u. pair is therefore
// reported only when all three absolute pairs pass. Equal limits count as faults (>=).
std::optional<std::string> CheckFFTScale(const TFFTScaleEntry& e) {
  auto fault = [](std::size_t k) {
    return "Invalid " + std::string(KindText[k]) + " Spectrum SCALE entry!   (max<min)";
  };
  for (std::size_t k = 0; k < 3; ++k)
    if (!e.Auto[k] && e.Min[k] >= e.Max[k]) return fault(k);
  for (std::size_t k = 0; k < 3; ++k)
    if (!e.Auto[k] && e.NuMin[k] >= e.NuMax[k]) return fault(k);
  if (!e.FreqAuto && e.FreqMin >= e.FreqMax)
    return std::string("Invalid X SCALE entry!   (max<min)");
  return std::nullopt;
}

// The n.u. automatic slot copies the absolute one, so one choice per kind decides both axes. A row
// left automatic keeps its old fixed ranges in `s`.
void StoreFFTScale(const TFFTScaleEntry& e, TFFTSettings& s) {
  for (std::size_t k = 0; k < 3; ++k) {
    Slot(FFTYAutomaticSlots[k]) = e.Auto[k] ? 1 : 0;
    // n.u. axes follow the absolute ones
    Slot(FFTNuYAutomaticSlots[k]) = Slot(FFTYAutomaticSlots[k]);
    if (e.Auto[k]) continue;
    const RangeRefs r = Ranges(s, k);
    *r.Min = e.Min[k];
    *r.Max = e.Max[k];
    *r.NuMin = e.NuMin[k];
    *r.NuMax = e.NuMax[k];
  }
  Slot(Common::FFT::XAutomatic) = e.FreqAuto ? 1 : 0;
  if (!e.FreqAuto) {
    s.XMin = e.FreqMin;
    s.XMax = e.FreqMax;
  }
  // Writes every range of `s` to its slot, not only the rows changed here.
  WriteFFTAxisSlots(s);
}

void StoreScalePair(double min, double max, double& toMin, double& toMax, TCommonSlot minSlot,
                    TCommonSlot maxSlot, double factor) {
  toMin = min;
  toMax = max;
  // Expects FitsSlot to hold for both values; for example, 0.4 Hz with factor 100 is stored as 40.
  Slot(minSlot) = static_cast<int32_t>(std::nearbyint(min * factor));
  Slot(maxSlot) = static_cast<int32_t>(std::nearbyint(max * factor));
}

bool FitsSlot(double value, double factor) {
  // For example, 1e8 x 100 = 1e10 is above INT32_MAX, so it fails; NaN or infinity fails the
  // isfinite test.
  const double v = std::nearbyint(value * factor);
  return std::isfinite(v) && v >= INT32_MIN && v <= INT32_MAX;
}

std::optional<std::string> CheckScalePair(const std::string& what, double min, double max,
                                          double factor, bool equalFails) {
  // `what` must end with its own space ("X ", for instance). With equalFails false, min == max
  // passes.
  if (equalFails ? min >= max : min > max) return "Invalid " + what + "SCALE entry!   (max<min)";
  if (!FitsSlot(min, factor) || !FitsSlot(max, factor))
    return "Invalid " + what + "SCALE entry!   (|value| must be below " +
           std::to_string(static_cast<int64_t>(INT32_MAX / factor)) + ")";
  return std::nullopt;
}

TFFTScaleEntry LoadScale(const TScaleRules& rules, const TScaleRanges& ranges) {
  TFFTScaleEntry e;
  // ranges.Rows holds three rows, so rules.Rows must have no more than three.
  for (std::size_t k = 0; k < rules.Rows.size(); ++k) {
    const auto& r = ranges.Rows[k];
    e.Auto[k] = Slot(rules.Rows[k].AutoSlot) == 1;
    e.Min[k] = *r[0];
    e.Max[k] = *r[1];
    e.NuMin[k] = *r[2];
    e.NuMax[k] = *r[3];
  }
  e.FreqAuto = Slot(rules.FreqAutoSlot) == 1;
  e.FreqMin = *ranges.FreqMin;
  e.FreqMax = *ranges.FreqMax;
  return e;
}

std::optional<std::string> CheckScale(const TScaleRules& rules, const TFFTScaleEntry& e) {
  for (std::size_t k = 0; k < rules.Rows.size(); ++k)
    if (!e.Auto[k])
      if (auto f = CheckScalePair(rules.Rows[k].What, e.Min[k], e.Max[k], rules.Rows[k].Factor,
                                  rules.EqualFails))
        return f;
  for (std::size_t k = 0; k < rules.Rows.size(); ++k)
    if (!e.Auto[k])
      if (auto f = CheckScalePair(rules.Rows[k].NuWhat, e.NuMin[k], e.NuMax[k],
                                  rules.Rows[k].NuFactor, rules.EqualFails))
        return f;
  if (!e.FreqAuto)
    if (auto f = CheckScalePair("X ", e.FreqMin, e.FreqMax, 100)) return f;
  return std::nullopt;
}

void StoreScale(const TScaleRules& rules, const TFFTScaleEntry& e, const TScaleRanges& ranges) {
  for (std::size_t k = 0; k < rules.Rows.size(); ++k) {
    const TScaleRow& row = rules.Rows[k];
    const auto& r = ranges.Rows[k];
    Slot(row.AutoSlot) = e.Auto[k] ? 1 : 0;
    Slot(row.NuAutoSlot) = Slot(row.AutoSlot);
    if (e.Auto[k]) continue;
    StoreScalePair(e.Min[k], e.Max[k], *r[0], *r[1], row.MinSlot, row.MaxSlot, row.Factor);
    StoreScalePair(e.NuMin[k], e.NuMax[k], *r[2], *r[3], row.NuMinSlot, row.NuMaxSlot,
                   row.NuFactor);
  }
  Slot(rules.FreqAutoSlot) = e.FreqAuto ? 1 : 0;
  if (!e.FreqAuto)
    StoreScalePair(e.FreqMin, e.FreqMax, *ranges.FreqMin, *ranges.FreqMax, rules.FreqMinSlot,
                   rules.FreqMaxSlot, 100);
}

// Both ends are inclusive: 0 and 10000 Hz pass.
std::optional<std::string> FFTScaleFreqError(bool isMaximum, double value) {
  if (value >= 0 && value <= FFTScaleFreqLimit) return std::nullopt;
  return std::string(isMaximum ? "Invalid Frequency MAXIMUM entry!"
                               : "Invalid Frequency MINIMUM entry!");
}

}  // namespace belvaro
