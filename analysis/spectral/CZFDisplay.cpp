/*
 * Reads and writes the CZF window's settings in the common slots, builds its chart look from the
 * preset slots, and passes its axis-scale entry through load, check and store. It also turns a
 * computed variogram into shaded band areas and a cursor read-out. Slots keep scaled integers:
 * frequencies times 100 and variances times 100000, which are divided back when read. In the
 * variogram arrays, index 0 is a zero placeholder, so the lags sit at indices 1..CZFPointCount.
 */
#include "analysis/spectral/CZFDisplay.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/PreferenceSlots.h"

namespace belvaro {

namespace {

const char* const VarTitle = "RR Variability";
const char* const FreqTitle = "Frequency";

}  // namespace

TCZFSettings ReadCZFSettings() {
  TCZFSettings s;
  s.CZFFreqMin = Slot(Common::CZF::FrequencyMin) / 100.0;
  s.CZFFreqMax = Slot(Common::CZF::FrequencyMax) / 100.0;
  s.CZFVarMin = Slot(Common::CZF::VarianceMin) / 100000.0;
  s.CZFVarMax = Slot(Common::CZF::VarianceMax) / 100000.0;
  s.CZFAreaShown = Slot(Common::CZF::ShowArea) == 1;
  s.CZFGridShown = Slot(Common::CZF::ShowGrid) == 1;
  // Each read of the settings also writes this slot, so the horizontal cursor line is switched off
  // again every time.
  Slot(Common::Spectral::CrossHorizontalLine) = 0;
  return s;
}

bool CZFLeftAxisAutomatic() { return Slot(Common::CZF::LeftAxisAutomatic) != 0; }
bool CZFBottomAxisAutomatic() { return Slot(Common::CZF::BottomAxisAutomatic) != 0; }

TCZFLook CZFChartLook() {
  TCZFLook l;
  namespace P = Preset::CZF;
  l.Chart = PresetChartLook(BELVARO_CHART_LOOK_SLOTS(P));
  l.FootColor = SlotColour(P::Foot);
  l.LineColor = SlotColour(P::LinePlot);
  l.LineWidth = SlotOn(P::WiderPlotLine) ? 2 : 1;
  constexpr TPresetSlot areaColors[3] = {P::VLF, P::LF, P::HF};
  constexpr TPresetSlot areaPatterns[3] = {P::VLFPattern, P::LFPattern, P::HFPattern};
  for (std::size_t b = 0; b < 3; ++b) {
    l.AreaColor[b] = SlotColour(areaColors[b]);
    // The clamp turns any stored pattern number outside 0..7 into a valid one.
    l.AreaPattern[b] = std::clamp(Slot(areaPatterns[b]), 0, 7);
  }
  // A cursor preset equal to the plot-background preset gives colour 0 here.
  l.CursorColor = SlotColour(P::Cursor) ^ SlotColour(P::PlotBack);
  return l;
}

TXYScaleEntry LoadCZFScale(const TCZFSettings& s) {
  TXYScaleEntry e;
  e.Caption = " Axis Scale";
  e.X = {VarTitle,    "[ms*ms]", CZFLeftAxisAutomatic(), s.CZFVarMin,
         s.CZFVarMax, 2,         CZFScaleVarLimit};
  e.Y = {FreqTitle,    "[Hz]", CZFBottomAxisAutomatic(), s.CZFFreqMin,
         s.CZFFreqMax, 2,      CZFScaleFreqLimit};
  return e;
}

std::optional<std::string> CheckCZFScale(const TXYScaleEntry& e) {
  // A row set to automatic is not checked, because its range is not stored.
  for (const TXYScaleRow* row : {&e.X, &e.Y})
    if (!row->Automatic && row->Min >= row->Max)
      return "Invalid " + row->Title + " SCALE entry!   (max<min)";
  return std::nullopt;
}

void StoreCZFScale(const TXYScaleEntry& e, TCZFSettings& s) {
  Slot(Common::CZF::LeftAxisAutomatic) = e.X.Automatic ? 1 : 0;
  if (!e.X.Automatic) {
    s.CZFVarMin = e.X.Min;
    s.CZFVarMax = e.X.Max;
  }
  Slot(Common::CZF::BottomAxisAutomatic) = e.Y.Automatic ? 1 : 0;
  if (!e.Y.Automatic) {
    s.CZFFreqMin = e.Y.Min;
    s.CZFFreqMax = e.Y.Max;
  }
  // All four range slots are rewritten even when both rows are automatic; they then get the
  // unchanged settings back. For example, 0.4 Hz is stored as 40.
  Slot(Common::CZF::VarianceMax) = SlotOf(s.CZFVarMax, 100000);
  Slot(Common::CZF::VarianceMin) = SlotOf(s.CZFVarMin, 100000);
  Slot(Common::CZF::FrequencyMax) = SlotOf(s.CZFFreqMax, 100);
  Slot(Common::CZF::FrequencyMin) = SlotOf(s.CZFFreqMin, 100);
}

TCZFArea CZFBandArea(const TCZFVariogram& v, double low, double high) {
  TCZFArea a;
  const auto last = static_cast<std::size_t>(v.CZFPointCount);
  // The loop starts at 1 to skip the placeholder. With resolution 0.1, low 0.04 and high 0.15, x =
  // 0.1 is taken; x = 0.2 is taken too, and the loop stops there because 0.2 >= 0.15.
  for (std::size_t l = 1; l <= last; ++l) {
    const double x = v.CZFFrequencies[l];
    if (x > low) {
      a.X.push_back(x);
      a.Y.push_back(v.CZFVariogram[l]);
    }
    if (x >= high) break;
  }
  return a;
}

std::optional<double> CZFCursorValue(const TCZFVariogram& v, double frequency) {
  // A non-positive or NaN resolution would make the division below meaningless.
  if (v.CZFPointCount <= 0 || !(v.CZFResolution > 0) || !std::isfinite(frequency))
    return std::nullopt;
  // Point i of the curve is lag i + 1.
  const double index = std::clamp(std::trunc(frequency / v.CZFResolution), 0.0,
                                  static_cast<double>(v.CZFPointCount - 1));
  // With resolution 0.1 and frequency 0.25, the index is trunc(2.5) = 2, and the value read is
  // point 3 at 0.3. A frequency past the end of the curve reads the last lag.
  return v.CZFVariogram[static_cast<std::size_t>(index) + 1];
}

std::string CZFDocumentMissingText(const std::string& path) {
  return "File " + path + "\r\nis NOT installed on this computer!";
}

std::string CZFDocumentNotOpenedText(const std::string& path) {
  return "File " + path + "\r\ncannot be shown: no program on this computer could show it!";
}

}  // namespace belvaro
