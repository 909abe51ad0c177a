#include "analysis/spectral/CZFDisplay.h"

#include <algorithm>
#include <cmath>

namespace belvaro {

namespace {

int32_t& Slot(int k) { return CommonPreferenceTable[static_cast<std::size_t>(k)]; }

const char* const VarTitle = "RR Variability";
const char* const FreqTitle = "Frequency";

}  // namespace

TCZFSettings ReadCZFSettings() {
  TCZFSettings s;
  s.CZFFreqMin = Slot(141) / 100.0;
  s.CZFFreqMax = Slot(155) / 100.0;
  s.CZFVarMin = Slot(109) / 100000.0;
  s.CZFVarMax = Slot(47) / 100000.0;
  s.CZFAreaShown = Slot(107) == 1;
  s.CZFGridShown = Slot(288) == 1;
  Slot(39) = 0;
  return s;
}

bool CZFLeftAxisAutomatic() { return Slot(204) != 0; }
bool CZFBottomAxisAutomatic() { return Slot(241) != 0; }

TCZFLook CZFChartLook() {
  TCZFLook l;
  l.Chart = PresetChartLook({180, 188, 181, 195, 179, 187, 177, 178, 166});
  l.FootColor = PresetColor(175);
  l.LineColor = PresetColor(174);
  l.LineWidth = PresetSlot(189) == 1 ? 2 : 1;
  constexpr int areaColors[3] = {183, 184, 185};
  constexpr int areaPatterns[3] = {191, 192, 193};
  for (std::size_t b = 0; b < 3; ++b) {
    l.AreaColor[b] = PresetColor(areaColors[b]);
    l.AreaPattern[b] = std::clamp(PresetSlot(areaPatterns[b]), 0, 7);
  }
  l.CursorColor = PresetColor(176) ^ PresetColor(179);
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
  for (const TXYScaleRow* row : {&e.X, &e.Y})
    if (!row->Automatic && row->Min >= row->Max)
      return "Invalid " + row->Title + " SCALE entry!   (max<min)";
  return std::nullopt;
}

void StoreCZFScale(const TXYScaleEntry& e, TCZFSettings& s) {
  Slot(204) = e.X.Automatic ? 1 : 0;
  if (!e.X.Automatic) {
    s.CZFVarMin = e.X.Min;
    s.CZFVarMax = e.X.Max;
  }
  Slot(241) = e.Y.Automatic ? 1 : 0;
  if (!e.Y.Automatic) {
    s.CZFFreqMin = e.Y.Min;
    s.CZFFreqMax = e.Y.Max;
  }
  Slot(47) = SlotOf(s.CZFVarMax, 100000);
  Slot(109) = SlotOf(s.CZFVarMin, 100000);
  Slot(155) = SlotOf(s.CZFFreqMax, 100);
  Slot(141) = SlotOf(s.CZFFreqMin, 100);
}

TCZFArea CZFBandArea(const TCZFVariogram& v, double low, double high) {
  TCZFArea a;
  const auto last = static_cast<std::size_t>(v.CZFPointCount);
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
  if (v.CZFPointCount <= 0 || !(v.CZFResolution > 0) || !std::isfinite(frequency))
    return std::nullopt;
  // Point i of the curve is lag i + 1.
  const double index = std::clamp(std::trunc(frequency / v.CZFResolution), 0.0,
                                  static_cast<double>(v.CZFPointCount - 1));
  return v.CZFVariogram[static_cast<std::size_t>(index) + 1];
}

std::string CZFDocumentMissingText(const std::string& path) {
  return "File " + path + "\r\nis NOT installed on this computer!";
}

std::string CZFDocumentNotOpenedText(const std::string& path) {
  return "File " + path +
         "\r\ncannot be shown: no program to view PDF documents was found on this computer!";
}

}  // namespace belvaro
