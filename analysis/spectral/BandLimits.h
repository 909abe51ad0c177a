#pragma once
// Rules of the band-limits dialog ("Area Limits"): what it shows, how an entry
// is checked and what it stores. Checking works on the entry, never on the
// settings: the limits, switches and n.u. limit change only once the whole
// entry passes, so a rejected entry never reaches the analyses.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "analysis/core/Variable.h"

namespace belvaro {

// The five bands (0 ULF .. 4 VHF) and the low limit of the n.u. total, as the
// dialog shows them.
struct TBandLimitsEntry {
  std::array<double, BandCount> Low{}, High{};
  std::array<bool, BandCount> Enabled{};
  double NuLowLimit = 0;  // Hz
};

// How a window names the bands in its messages: the FFT and time-frequency
// windows "ULF", "VLF", "LF", "HF", "VHF"; the AR, Lomb and CZF windows the
// three-character BandNames (" LF", " HF").
enum class TBandLabels { Short, BandNames };
std::string BandLabel(int band, TBandLabels labels);

// The dialog filled from the settings and the window's n.u. low limit.
TBandLimitsEntry LoadBandLimits(double nuLowLimit);

// The first fault of a five-band entry, or nothing when it passes. The
// limits of a disabled band are not taken from the entry: its stored limits
// stand, and the band above is checked against them.
std::optional<std::string> CheckBandLimits(const TBandLimitsEntry& entry, TBandLabels labels);
// Stores a checked entry: band switches, the enabled bands' limits, the
// window's n.u. low limit and common slot 71 (limit x 100000).
void StoreBandLimits(const TBandLimitsEntry& entry, double& nuLowLimit);

// The CZF window's three bands (VLF, LF, HF): always checked, never switched;
// VLF is also checked against the stored ULF upper limit.
std::optional<std::string> CheckCZFBandLimits(const TBandLimitsEntry& entry);
void StoreCZFBandLimits(const TBandLimitsEntry& entry);

// The procedure of every window's "Set Limits" command: shows the entry
// (`show` returns the edited entry, or nothing on Cancel), checks it, reports
// a fault with a beep and a Retry box and shows the entry again, until it
// passes or is cancelled. True when an entry was stored. The caller
// recomputes afterwards in both cases.
using TBandLimitsShow = std::function<std::optional<TBandLimitsEntry>(const TBandLimitsEntry&)>;
bool RunBandLimits(const TBandLimitsShow& show, double& nuLowLimit, TBandLabels labels);
bool RunCZFBandLimits(const TBandLimitsShow& show);

}  // namespace belvaro
