#pragma once
// The CZF (Conte, Zbilut, Federici) analysis of the stretch: the variogram of
// the RR intervals over the lags, each lag mapped onto a frequency-like axis
// (lag / mean RR), its sums in three fixed bands with the derived shares and
// ratios, the FFT/CZF ratios, and every text the window, its text files and
// its report show.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/Variable.h"
#include "analysis/spectral/FFTSpectrum.h"

namespace belvaro {

// The band limits of the sums. They are fixed: the band limits of the
// settings only decide the length test, the shaded areas and the report's
// range column.
inline constexpr double CZFSumVLFHigh = 0.04, CZFSumLFHigh = 0.15, CZFSumHFHigh = 0.4;

struct TCZFVariogram {
  // X(l) = l / mean RR (ms), treated as Hz; element 0 is 0.
  std::vector<double> CZFFrequencies;
  // V(l) in ms²: the sum of the squared differences of intervals l beats
  // apart over 2N; element 0 is unused (0).
  std::vector<double> CZFVariogram;
  int32_t CZFPointCount = 0;  // L, the last lag computed
  double CZFResolution = 0;   // 1 / mean RR: the X step between lags
};

// The variogram of the `n` intervals `rr` (ms) with their mean `meanRR`,
// for the lags l = 1 up to the first one whose X reaches 1 / (2 x
// samplingInterval). Lags of n beats or more have no terms and stay 0. The
// store is sized from the lag count; a mean or count that is no usable
// number gives an empty variogram.
TCZFVariogram ComputeCZFVariogram(const float* rr, int32_t n, double meanRR,
                                  double samplingInterval);
// Of the analysed stretch: RRIntervals from StretchFirstIndex, N and mean of
// the RR column of SummaryStats, SamplingInterval.
TCZFVariogram CZFVariogramOfStretch();

// Too short for the band sums: the lag at which X reaches the HF band's upper
// limit is not below the number of intervals (hfHigh x mean >= n).
bool CZFTooShort(int32_t n, double meanRR, double hfHigh);

// VLF, LF and HF sums of the variogram over the computed lags: X <= 0.04,
// 0.04 < X <= 0.15, 0.15 < X < 0.4.
std::array<double, 3> CZFBandSums(const TCZFVariogram& v);

// ---- Derived values -------------------------------------------------------------------
// The result panel's and the results file's rows, in their order: the three
// sums, the total, three percentages, two n.u., LF/HF and VLF/(LF+HF).
inline constexpr int CZFResultRowCount = 11;
struct TCZFResultRow {
  const char* Title;      // the panel's caption
  const char* FileLabel;  // the results file's label
  const char* Name;       // the panel's value label
  int Decimals;
};
extern const std::array<TCZFResultRow, CZFResultRowCount> CZFResultRows;
// The row values; nothing where the divisor (total, LF + HF, HF) is 0.
std::array<std::optional<double>, CZFResultRowCount> CZFResultValues(
    const std::array<double, 3>& sums);
// FFT band power over CZF sum for VLF, LF and HF (the FFT window's core band
// powers 1..3); nothing where a sum is 0.
std::array<std::optional<double>, 3> CZFFFTRatios(const std::array<double, 3>& sums,
                                                  const TFFTResults& fft);
// Fixed-point text of a value with '.'; blank (width blanks) when undefined.
std::string CZFValueText(const std::optional<double>& v, int decimals, int width = 0);

// ---- Texts ------------------------------------------------------------------------------
inline constexpr const char* CZFChartTitleText = "CZF (Conte, Zbilut, Federici) Analysis";
// Start, end and duration of the analysed stretch.
TFFTTimeTexts CZFTimeTexts();
// "(L spectral components,   res.=r Hz)"
std::string CZFChartFoot(const TCZFVariogram& v);
inline constexpr const char* CZFTooShortLines[3] = {
    "The number of R-R intervals is not sufficient.", "Select another recording or",
    "decrease the upper limit of the High Frequency (HF) band."};
inline constexpr const char* CZFRatiosMissingLines[2] = {"Ratios cannot be calculated.",
                                                         "Proceed with FFT analysis first."};
inline constexpr const char* CZFRatiosMissingText =
    "FFT/CZF ratios cannot be calculated. FFT Analysis is not performed.";

// ---- Text files ---------------------------------------------------------------------------
inline constexpr const char* CZFExportFilter =
    "CZF Variogram files (*.txt)|*.txt|CZF Results files (*.txt)|*.txt";
std::string CZFVariogramFileText(const TCZFVariogram& v, const TFFTTimeTexts& times);
// `fft` is null when the FFT analysis of the stretch was not done.
std::string CZFResultsFileText(const TCZFVariogram& v, const TFFTTimeTexts& times,
                               const std::array<double, 3>& sums, const TFFTResults* fft);

// ---- Report -------------------------------------------------------------------------------
struct TCZFReportTexts {
  std::string LFHF, VLFShare;              // QRLabel23, QRLabel11
  std::string Missing;                     // QRLabel8
  std::array<std::string, 3> FFTRatios{};  // QRLabel5..7
  std::vector<std::string> Table;          // QRMemo1: VLF, LF, HF and total lines
};
TCZFReportTexts CZFReportTexts(const std::array<double, 3>& sums, const TFFTResults* fft);

}  // namespace belvaro
