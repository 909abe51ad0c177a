#pragma once
// Rules of the FFT window's axis-scale dialog: the spectral-density axis of
// each spectrum kind (absolute and normalised units) and the frequency axis,
// each automatic or fixed. The entry is checked whole before anything is
// stored.
#include <array>
#include <optional>
#include <span>
#include <string>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/spectral/FFTSpectrum.h"

namespace belvaro {

struct TFFTScaleEntry {
  // [0] amplitude, [1] RMS, [2] power.
  std::array<bool, 3> Auto{};
  std::array<double, 3> Min{}, Max{};      // absolute units
  std::array<double, 3> NuMin{}, NuMax{};  // normalised units
  bool FreqAuto = false;
  double FreqMin = 0, FreqMax = 0;  // Hz
};
inline constexpr double FFTScaleFreqLimit = 10000;  // Hz, largest frequency entry
inline constexpr double FFTScaleYLimit = 100000000;

// The dialog filled from the window's ranges and the automatic slots.
TFFTScaleEntry LoadFFTScale(const TFFTSettings& s);
// The first reversed or equal pair, in the order amplitude, RMS, power,
// their n.u. pairs, frequency.
std::optional<std::string> CheckFFTScale(const TFFTScaleEntry& e);
// The automatic slots (23..26, 68..70 = 24..26), the fixed ranges of the rows
// that are not automatic and their slots.
void StoreFFTScale(const TFFTScaleEntry& e, TFFTSettings& s);
// "Invalid Frequency MINIMUM entry!" / "... MAXIMUM ..." for a frequency
// outside 0 .. 10000 Hz.
std::optional<std::string> FFTScaleFreqError(bool isMaximum, double value);
// An axis pair taken from an entry: into the window's range and its two
// slots (value x factor, rounded; checked to fit before).
void StoreScalePair(double min, double max, double& toMin, double& toMax, TCommonSlot minSlot,
                    TCommonSlot maxSlot, double factor);
// A value whose stored form (value x factor, rounded) fits a preference slot.
bool FitsSlot(double value, double factor);
// "Invalid <what>SCALE entry!   (max<min)" for a reversed or equal pair
// (reversed only when !equalFails), "... (too large)" for a value its slot
// cannot hold; nothing when the pair passes.
std::optional<std::string> CheckScalePair(const std::string& what, double min, double max,
                                          double factor, bool equalFails = true);

// The axis-scale rules of a window whose entry rows each have an automatic
// slot (the n.u. axis follows it), an absolute and an n.u. range in slots,
// and a frequency axis in slots x 100.
struct TScaleRow {
  const char* What;    // the range's name in a fault, "Spectrum " ...
  const char* NuWhat;  // the n.u. range's
  TCommonSlot AutoSlot, NuAutoSlot;
  TCommonSlot MinSlot, MaxSlot;
  double Factor;
  TCommonSlot NuMinSlot, NuMaxSlot;
  double NuFactor;
};
struct TScaleRules {
  std::span<const TScaleRow> Rows;  // entry rows 0, 1, ...
  bool EqualFails = true;           // an equal pair of a row is a fault
  TCommonSlot FreqAutoSlot, FreqMinSlot, FreqMaxSlot;
};
// Where a window keeps the ranges: per row min, max, n.u. min, n.u. max.
struct TScaleRanges {
  std::array<std::array<double*, 4>, 3> Rows{};
  double* FreqMin = nullptr;
  double* FreqMax = nullptr;
};
TFFTScaleEntry LoadScale(const TScaleRules& rules, const TScaleRanges& ranges);
// Every row's absolute pair, then every row's n.u. pair, then the frequency
// pair; rows left automatic are not checked.
std::optional<std::string> CheckScale(const TScaleRules& rules, const TFFTScaleEntry& e);
// The automatic slots, and the ranges of the rows that are not automatic.
void StoreScale(const TScaleRules& rules, const TFFTScaleEntry& e, const TScaleRanges& ranges);

}  // namespace belvaro
