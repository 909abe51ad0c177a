/*
 * Checks and stores entries from the band-limits dialog, both for the five-band windows and for
 * the three-band CZF window. The global arrays BandLow, BandHigh and BandEnabled hold the state
 * they share. RunBandLimits and RunCZFBandLimits each fill an entry from those arrays and pass it
 * to RunCheckedDialog together with a check and a store function. For the five-band entry,
 * Effective first puts the stored limits back into every disabled band, so the check and the store
 * both see the same limits.
 */
#include "analysis/spectral/BandLimits.h"

#include "analysis/core/PreferenceSlots.h"
#include "analysis/spectral/FFTSpectrum.h"
#include "analysis/spectral/SpectralDialogs.h"

namespace belvaro {

namespace {

constexpr const char* ShortLabels[BandCount] = {"ULF", "VLF", "LF", "HF", "VHF"};
// Index 0 is empty because ULF has no band below it; only indices 1..4 are reached, through the
// order check, which starts at n >= 1.
constexpr const char* OrderSuffix[BandCount] = {
    "", " SCALE entry!   (f_VLF_min < f_ULF_max)", " SCALE entry!   (f_LF_min < f_VLF_max)",
    " SCALE entry!   (f_HF_min < f_LF_max)", " SCALE entry!   (f_VHF_min < f_HF_max)"};
constexpr const char* MaxMinSuffix = " SCALE entry!   (max<min)";

std::string Invalid(int band, TBandLabels labels, const char* suffix) {
  return "Invalid " + BandLabel(band, labels) + suffix;
}

// The entry as it would be stored: a disabled band keeps its stored limits.
TBandLimitsEntry Effective(const TBandLimitsEntry& e) {
  TBandLimitsEntry r = e;
  for (std::size_t n = 0; n < BandCount; ++n)
    if (!e.Enabled[n]) {
      r.Low[n] = BandLow[n];
      r.High[n] = BandHigh[n];
    }
  return r;
}

}  // namespace

std::string BandLabel(int band, TBandLabels labels) {
  const auto b = static_cast<std::size_t>(band);
  return labels == TBandLabels::Short ? ShortLabels[b] : BandNames[b];
}

TBandLimitsEntry LoadBandLimits(double nuLowLimit) {
  TBandLimitsEntry e;
  e.Low = BandLow;
  e.High = BandHigh;
  e.Enabled = BandEnabled;
  e.NuLowLimit = nuLowLimit;
  return e;
}

std::optional<std::string> CheckBandLimits(const TBandLimitsEntry& entry, TBandLabels labels) {
  bool any = false;
  for (bool b : entry.Enabled) any = any || b;
  if (!any) return std::string("Invalid 'ENABLED' entry!");
  const TBandLimitsEntry e = Effective(entry);
  // A band is checked for a reversed pair before its overlap with the band below. Touching limits
  // pass: with VLF high 0.04 and LF low 0.04, the test 0.04 > 0.04 is false. A VLF high of 0.05
  // against an LF low of 0.04 fails, and the entry is reported under the LF band.
  for (int n = 0; n < BandCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (!e.Enabled[i]) continue;
    if (e.Low[i] >= e.High[i]) return Invalid(n, labels, MaxMinSuffix);
    if (n >= 1 && e.High[i - 1] > e.Low[i]) return Invalid(n, labels, OrderSuffix[i]);
  }
  return std::nullopt;
}

void StoreBandLimits(const TBandLimitsEntry& entry, double& nuLowLimit) {
  const TBandLimitsEntry e = Effective(entry);
  BandLow = e.Low;
  BandHigh = e.High;
  BandEnabled = e.Enabled;
  nuLowLimit = e.NuLowLimit;
  // The n.u. limit is written to the slot as it was entered; Effective leaves it unchanged.
  Slot(Common::Spectral::NuLowLimit) = SlotOf(e.NuLowLimit, 100000.0);
}

std::optional<std::string> CheckCZFBandLimits(const TBandLimitsEntry& e) {
  const TBandLabels labels = TBandLabels::BandNames;
  // Only indices 1..3 (VLF, LF, HF) are read; the ULF and VHF fields of the entry are ignored.
  for (std::size_t n = 1; n <= 3; ++n) {
    if (e.Low[n] >= e.High[n]) return Invalid(static_cast<int>(n), labels, MaxMinSuffix);
    // VLF against the stored ULF limit, which this dialog does not show.
    const double below = n == 1 ? BandHigh[0] : e.High[n - 1];
    // If VLF's low limit is below the stored ULF high limit, the fault is reported with the
    // max<min wording, not with an order suffix.
    if (below > e.Low[n])
      return Invalid(static_cast<int>(n), labels,
                     n == 1 ? " SCALE entry!   (max<min))" : OrderSuffix[n]);
  }
  return std::nullopt;
}

void StoreCZFBandLimits(const TBandLimitsEntry& e) {
  // Only the limits are written; the band switches and the n.u. limit stay as they were.
  for (std::size_t n = 1; n <= 3; ++n) {
    BandLow[n] = e.Low[n];
    BandHigh[n] = e.High[n];
  }
}

bool RunBandLimits(const TBandLimitsShow& show, double& nuLowLimit, TBandLabels labels) {
  return RunCheckedDialog<TBandLimitsEntry>(
      show, LoadBandLimits(nuLowLimit),
      [labels](const TBandLimitsEntry& e) { return CheckBandLimits(e, labels); },
      [&nuLowLimit](const TBandLimitsEntry& e) { StoreBandLimits(e, nuLowLimit); });
}

bool RunCZFBandLimits(const TBandLimitsShow& show) {
  TBandLimitsEntry entry = LoadBandLimits(0);
  // The three bands are shown as enabled, because this dialog never switches them and its store
  // ignores Enabled.
  for (std::size_t n = 1; n <= 3; ++n) entry.Enabled[n] = true;
  return RunCheckedDialog<TBandLimitsEntry>(show, entry, CheckCZFBandLimits, StoreCZFBandLimits);
}

}  // namespace belvaro
