#pragma once
// The CZF window's display rules: its settings in the common block, its
// display preset, the axis-scale entry, the shaded band areas and the cursor
// read-out. The window only moves these into its chart and dialogs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/TimeDiagram.h"
#include "analysis/spectral/CZFVariogram.h"
#include "analysis/spectral/SpectralDialogs.h"

namespace belvaro {

struct TCZFSettings {
  double CZFVarMin = 0, CZFVarMax = 0;    // ms², fixed left-axis range
  double CZFFreqMin = 0, CZFFreqMax = 0;  // Hz, fixed bottom-axis range
  bool CZFAreaShown = false;
  bool CZFGridShown = false;
};
// From the common slots 109, 47, 141, 155, 107 and 288; the horizontal
// cursor line stays off in this window (slot 39 := 0).
TCZFSettings ReadCZFSettings();
bool CZFLeftAxisAutomatic();    // slot 204
bool CZFBottomAxisAutomatic();  // slot 241
inline constexpr const char* CZFLeftAxisTitle = "RR Variability (ms*ms)";

// The display preset of the CZF window (preset slots of the current set).
struct TCZFLook {
  TTimeDiagramLook Chart;  // panel, gradient, back wall, grid, axes, title
  uint32_t LineColor = 0, FootColor = 0;
  int LineWidth = 1;
  std::array<uint32_t, 3> AreaColor{};  // VLF, LF, HF
  std::array<int, 3> AreaPattern{};     // 0..7: solid, none, horizontal, vertical, ...
  uint32_t CursorColor = 0;             // slot 176 xor slot 179
};
TCZFLook CZFChartLook();

// ---- Axis-scale dialog --------------------------------------------------------------
// Row X of the shared XY dialog is the variability, row Y the frequency.
inline constexpr double CZFScaleVarLimit = 100000;  // ms²
inline constexpr double CZFScaleFreqLimit = 100;    // Hz
TXYScaleEntry LoadCZFScale(const TCZFSettings& s);
// The first pair whose minimum is not below its maximum (fixed rows only).
std::optional<std::string> CheckCZFScale(const TXYScaleEntry& e);
// The automatic slots 204 and 241, the fixed ranges of the rows that are not
// automatic, and the range slots 47, 109, 155 and 141.
void StoreCZFScale(const TXYScaleEntry& e, TCZFSettings& s);

// ---- Chart ------------------------------------------------------------------------------
// The shaded area of one band: the lags from 1 with X above `low`, up to and
// including the first with X >= `high`, within the computed lags.
struct TCZFArea {
  std::vector<double> X, Y;
};
TCZFArea CZFBandArea(const TCZFVariogram& v, double low, double high);

// The variability the cursor reads at `frequency`: the curve point with index
// Trunc(frequency / resolution) (the first lag right of the cursor), held to
// the first and last points; nothing when there is no curve.
std::optional<double> CZFCursorValue(const TCZFVariogram& v, double frequency);

// ---- Method document ----------------------------------------------------------------------
inline constexpr const char* CZFDocumentName = "CZF.pdf";
// "File <path>\r\nis NOT installed on this computer!"
std::string CZFDocumentMissingText(const std::string& path);
// When the desktop has no program for PDF documents.
std::string CZFDocumentNotOpenedText(const std::string& path);

}  // namespace belvaro
