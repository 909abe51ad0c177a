/*
 * Keeps one minimum/maximum pair per axis scale of the time-frequency charts and runs the dialog
 * loop that edits them. Each pair lives in preference slots that hold the value times a factor.
 * LoadTFScaleLimits fills TFScaleLimits from those slots. TFScaleSetupFor maps a graph kind to a
 * dialog layout and an ordered list of rows, and TFScaleEntryFor turns the rows into the first
 * values shown. RunTFScaleLoop checks what the dialog returns row by row, writes flags, limits and
 * slots, and shows the dialog again after a frequency error or a Retry.
 */
#include "analysis/timefreq/TFScale.h"

#include <cmath>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/spectral/FFTScale.h"
#include "analysis/spectral/FFTSpectrum.h"

namespace belvaro {

namespace {
using I = TFScaleId;
namespace F = Common::FFT;
namespace T = Common::TimeFrequency;
constexpr std::array<TFScaleDef, TFScaleCount> Defs = {{
    {F::XMin, F::XMax, 100, F::XAutomatic},  // frequency
    {F::AmplitudeYMin, F::AmplitudeYMax, 100000, F::AmplitudeYAutomatic},
    {F::PowerYMin, F::PowerYMax, 100000, F::PowerYAutomatic},
    {F::NuAmplitudeYMin, F::NuAmplitudeYMax, 100000, F::NuAmplitudeYAutomatic},
    {F::NuPowerYMin, F::NuPowerYMax, 100000, F::NuPowerYAutomatic},
    {T::PowerAmpYMin, T::PowerAmpYMax, 1, T::PowerAmpYAutomatic},
    {T::PowerPowYMin, T::PowerPowYMax, 1, T::PowerPowYAutomatic},
    {T::PowerAmpNuYMin, T::PowerAmpNuYMax, 1, T::PowerAmpNuYAutomatic},
    {T::PowerPowNuYMin, T::PowerPowNuYMax, 1, T::PowerPowNuYAutomatic},
    {T::StackedAmpYMin, T::StackedAmpYMax, 1, T::StackedAmpYAutomatic},
    {T::StackedPowYMin, T::StackedPowYMax, 1, T::StackedPowYAutomatic},
    {T::StackedAmpNuYMin, T::StackedAmpNuYMax, 1, T::StackedAmpNuYAutomatic},
    {T::StackedPowNuYMin, T::StackedPowNuYMax, 1, T::StackedPowNuYAutomatic},
    {T::RatioYMin, T::RatioYMax, 1, T::RatioYAutomatic},
    {T::CCVYMin, T::CCVYMax, 1, T::CCVYAutomatic},
    {T::SDYMin, T::SDYMax, 1, T::SDYAutomatic},
    {T::SDNuYMin, T::SDNuYMax, 1, T::SDNuYAutomatic},
    {T::PcRatioYMin, T::PcRatioYMax, 1, T::PcRatioYAutomatic},
}};

constexpr const char* AmpWhat = "Amplitude Spectrum ";
constexpr const char* PowWhat = "Power Spectrum ";
constexpr const char* FreqWhat = "FREQUENCY ";

// Only the frequency row gets the 0 .. TFScaleFreqMax check in RunTFScaleLoop.
bool IsFrequency(TFScaleId id) { return id == I::Frequency; }
}  // namespace

// Each pair starts at TFScalePair's 0 .. 1 until LoadTFScaleLimits or the scale loop sets it.
std::array<TFScalePair, TFScaleCount> TFScaleLimits{};

const TFScaleDef& TFScaleDefOf(TFScaleId id) { return Defs[static_cast<std::size_t>(id)]; }

// Any slot value other than 1 counts as manual.
bool TFScaleAutomatic(TFScaleId id) { return Slot(TFScaleDefOf(id).AutoSlot) == 1; }

void LoadTFScaleLimits() {
  for (std::size_t i = 0; i < TFScaleCount; ++i) {
    const TFScaleDef& d = Defs[i];
    // Converts the stored integer back to the axis unit: a frequency slot of 250 with factor 100
    // gives 2.5 Hz.
    TFScaleLimits[i] = {Slot(d.MinSlot) / d.Factor, Slot(d.MaxSlot) / d.Factor};
  }
}

// Kinds 0..2 share the 3-D spectral dialog, 3..4 the frequency-only dialog, 5..6 the power dialog,
// 7 the XY dialog and 9 the Poincaré dialog. Every other kind gets Dialog None and no rows.
TFScaleSetup TFScaleSetupFor(int kind) {
  TFScaleSetup s;
  switch (kind) {
    case 0:
    case 1:
    case 2:
      s.Dialog = TFScaleDialog::Scale3D;
      s.Caption = "3D Axis Scales";
      s.Label3 = "SPECTRAL DENSITY";
      s.Label1 = "AMPLITUDE", s.Label11 = "SPECTRUM", s.Label20 = "POWER", s.Label14 = "SPECTRUM";
      s.Label2 = "[" + SpectrumUnitsShort(1) + "]", s.Label4 = "[n.u.]";
      s.Label21 = "[" + SpectrumUnitsShort(3) + "]", s.Label23 = "[n.u.]";
      s.FrequencyPanel = true, s.PowerNUVisible = true;
      s.APDecimals = 3;
      // Only this frequency row has StoreWhenAuto, so its pair is written back even while
      // automatic. The 2-D frequency row below leaves it unset.
      s.Rows = {{I::Frequency, 0, FreqWhat, true},
                {I::Amp3D, 1, AmpWhat},
                {I::Pow3D, 2, PowWhat},
                {I::AmpNU3D, 3, AmpWhat},
                {I::PowNU3D, 4, PowWhat}};
      break;
    case 3:
    case 4:
      s.Dialog = TFScaleDialog::Scale2D;
      s.Caption = "Freq. Axis Scale";
      s.Label5 = "FREQUENCY", s.Label6 = "[Hz]";
      s.Rows = {{I::Frequency, 0, FreqWhat}};
      break;
    case 5:
    case 6: {
      // Kind 5 edits the Power* limits and kind 6 the Area* limits, on the same dialog rows 1..4.
      const bool power = kind == 5;
      s.Dialog = TFScaleDialog::Scale3D;
      s.Caption = "Power Axis Scales";
      s.Label3 = "POWER";
      s.Label1 = "AMPLITUDE", s.Label11 = "SPECTRUM", s.Label20 = "POWER", s.Label14 = "SPECTRUM";
      s.Label2 = "[ms]", s.Label4 = "[n.u.]", s.Label21 = "[ms*ms]", s.Label23 = "[n.u.]";
      s.PowerNUVisible = true;
      s.Rows = {{power ? I::PowerAmp : I::AreaAmp, 1, AmpWhat},
                {power ? I::PowerPow : I::AreaPow, 2, PowWhat},
                {power ? I::PowerAmpNU : I::AreaAmpNU, 3, AmpWhat},
                {power ? I::PowerPowNU : I::AreaPowNU, 4, PowWhat}};
      break;
    }
    case 7:
      s.Dialog = TFScaleDialog::XY;
      s.Caption = "Spectral Results Axis Scale";
      s.Label5 = "Ratio", s.Label6 = "", s.Label7 = "CCV", s.XYLabel11 = "[%]";
      s.Rows = {{I::Ratio, 0, "RATIO "}, {I::CCV, 1, "CCV "}};
      break;
    case 9:
      s.Dialog = TFScaleDialog::Scale3D;
      s.Caption = "Poincare Axis Scales";
      s.Label1 = "SD1,", s.Label11 = "SD2", s.Label20 = "SD1/SD2,", s.Label14 = "CSI,CVI";
      s.Label2 = "[ms]", s.Label4 = "[n.u.]";
      s.Rows = {{I::SD, 1, "SD "}, {I::PcRatio, 2, "RATIO "}, {I::SDNU, 3, "n.u. "}};
      break;
    default:
      break;  // grouped and 3-D Poincaré graphs: no dialog
  }
  return s;
}

// Each row fills the entry slot named by its DialogRow (0..4). Slots that no row names stay manual
// with 0 .. 0.
TFScaleEntry TFScaleEntryFor(const TFScaleSetup& setup) {
  TFScaleEntry e{};
  for (const TFScaleRow& r : setup.Rows) {
    const TFScalePair& p = TFLimits(r.Limits);
    e[static_cast<std::size_t>(r.DialogRow)] = {TFScaleAutomatic(r.Limits), p.Min, p.Max};
  }
  return e;
}

// Both ends are inclusive: 0 and 5 Hz pass, -0.1 and 5.01 fail. A NaN fails both comparisons and
// is reported too.
std::optional<std::string> TFScaleFreqError(bool isMaximum, double value) {
  if (value >= 0 && value <= TFScaleFreqMax) return std::nullopt;
  return std::string(isMaximum ? "Invalid Frequency MAXIMUM entry!"
                               : "Invalid Frequency MINIMUM entry!");
}

bool RunTFScaleLoop(int kind, const TFScaleShow& show, platform::Prompt& prompt) {
  const TFScaleSetup setup = TFScaleSetupFor(kind);
  if (setup.Dialog == TFScaleDialog::None) return false;
  // shown carries the user's last entries between passes, so a rejected dialog reappears with what
  // was typed.
  TFScaleEntry shown = TFScaleEntryFor(setup);
  for (;;) {
    const std::optional<TFScaleEntry> got = show(shown);
    if (!got) return false;
    shown = *got;
    bool again = false;
    for (const TFScaleRow& r : setup.Rows) {
      const TFScaleEntryRow& row = shown[static_cast<std::size_t>(r.DialogRow)];
      const TFScaleDef& d = TFScaleDefOf(r.Limits);
      TFScalePair& limits = TFLimits(r.Limits);
      // The automatic flag is written before any check, so it stays even when this pass restarts.
      // Rows before a failing row have already stored their limits and are handled again on the
      // next pass.
      Slot(d.AutoSlot) = row.Automatic ? 1 : 0;
      bool take = !row.Automatic;
      // The minimum is checked first, so with both ends out of range only the MINIMUM message
      // shows.
      if (take && IsFrequency(r.Limits)) {
        std::optional<std::string> fault = TFScaleFreqError(false, row.Min);
        if (!fault) fault = TFScaleFreqError(true, row.Max);
        if (fault) {
          prompt.Beep();
          prompt.Message(platform::PromptKind::Error, *fault);
          again = true;
          break;
        }
      }
      if (take) {
        if (const auto fault = CheckScalePair(r.What, row.Min, row.Max, d.Factor)) {
          prompt.Beep();
          // Only Retry shows the dialog again. Any other answer moves on to the next row and keeps
          // this row's earlier limits.
          if (prompt.Message(platform::PromptKind::Error, *fault, platform::PromptButtons::Retry) ==
              platform::PromptAnswer::Retry) {
            again = true;
            break;
          }
          take = false;  // never store a pair the axis cannot show
        }
      }
      if (take) limits = {row.Min, row.Max};
      // Automatic rows normally leave their slots alone. A StoreWhenAuto row writes back its
      // current limits anyway, which may be the earlier ones.
      if (take || r.StoreWhenAuto)
        StoreScalePair(limits.Min, limits.Max, limits.Min, limits.Max, d.MinSlot, d.MaxSlot,
                       d.Factor);
    }
    // On a restart, Cancel in the next dialog returns false. Slots that earlier rows already wrote
    // stay as written.
    if (!again) return true;
  }
}

}  // namespace belvaro
