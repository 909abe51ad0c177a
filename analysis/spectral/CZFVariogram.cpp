/*
 * Computes the variogram of a stretch of RR intervals. For each lag l it sums the squared
 * differences of intervals l apart, divides by 2n, and places the result at frequency l / meanRR;
 * lags are added until that frequency reaches 1 / (2 x sampling interval). CZFBandSums splits the
 * lags into VLF, LF and HF at the fixed CZF limits. The results table, the ratios to the FFT band
 * powers, the chart foot, the file texts and the report lines are all built from those three sums.
 * CZFVariogramOfStretch takes its input from the global beat arrays and the summary statistics.
 */
#include "analysis/spectral/CZFVariogram.h"

#include <cmath>

#include "shared/Numbers.h"

namespace belvaro {

namespace {

// The lag count never outgrows the beat arrays: a mean RR so long that the
// curve would need more lags ends the curve early instead of exhausting
// memory (all lags past the stretch's length are 0 anyway).
constexpr int32_t MaxCZFLags = MaxBeats + 1;

// Returns nothing for a zero or non-finite quotient, and CZFValueText then prints blanks in that
// place.
std::optional<double> Ratio(double a, double b) {
  if (b == 0) return std::nullopt;
  const double r = a / b;
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

// Every line ends with CRLF, the last one included.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

std::vector<std::string> HeaderLines(const TCZFVariogram& v, const TFFTTimeTexts& times) {
  return {CZFChartTitleText, "of " + DataFileTitle + " " + FFTFromTo(times), CZFChartFoot(v)};
}

}  // namespace

// The order of the rows matters: CZFResultValues returns its values in this same order, and
// CZFReportTexts picks them by index.
const std::array<TCZFResultRow, CZFResultRowCount> CZFResultRows = {{
    {"VLF (ms*ms)", "VLF (ms*ms)        = ", "Label15", 2},
    {"LF (ms*ms)", "LF (ms*ms)         = ", "Label17", 2},
    {"HF (ms*ms)", "HF (ms*ms)         = ", "Label19", 2},
    {"Var. To.t (ms*ms)", "Total var. (ms*ms) = ", "Label21", 2},
    {"VLF (%)", "VLF (%)            = ", "Label23", 3},
    {"LF (%)", "LF (%)             = ", "Label6", 3},
    {"HF (%)", "HF (%)             = ", "Label9", 3},
    {"LF (n.u.)", "LF (n.u.)          = ", "Label25", 3},
    {"HF (n.u.)", "HF (n.u.)          = ", "Label27", 3},
    {"LF/HF", "LF/HF              = ", "Label29", 4},
    {"VLF/ (LF+HF)", "VLF/(LF+HF)        = ", "Label3", 4},
}};

TCZFVariogram ComputeCZFVariogram(const float* rr, int32_t n, double meanRR,
                                  double samplingInterval) {
  TCZFVariogram v;
  v.CZFFrequencies.push_back(0);
  v.CZFVariogram.push_back(0);
  // Invalid input returns the curve with only its placeholder and computes no lags.
  if (n <= 0 || rr == nullptr || !(meanRR > 0) || !std::isfinite(meanRR) || !(samplingInterval > 0))
    return v;
  v.CZFResolution = 1 / meanRR;
  const double limit = 1 / (2 * samplingInterval);
  // Example: meanRR 4 and sampling interval 0.5 give resolution 0.25 and limit 1. The lags then
  // fall at 0.25, 0.5, 0.75 and 1.0, and the loop stops once 1 > 1 is false. That matches expected
  // = ceil(4) + 1 = 5 within the reserved room.
  const double expected = std::ceil(limit * meanRR) + 1;
  // No room is reserved past the lag cap; the loop itself still stops at MaxCZFLags.
  if (expected < MaxCZFLags) {
    v.CZFFrequencies.reserve(static_cast<std::size_t>(expected) + 1);
    v.CZFVariogram.reserve(static_cast<std::size_t>(expected) + 1);
  }
  // 2n is computed in 64 bits, so a large int32 count cannot overflow it.
  const double divisor = static_cast<double>(2 * static_cast<int64_t>(n));
  int32_t l = 0;
  while (limit > v.CZFFrequencies.back() && l < MaxCZFLags) {
    ++l;
    double sum = 0;
    // Differences of the single-precision intervals, summed in double.
    for (int32_t j = 0; j + l < n; ++j) {
      const double d = static_cast<double>(rr[j + l]) - static_cast<double>(rr[j]);
      sum += d * d;
    }
    v.CZFVariogram.push_back(sum / divisor);
    v.CZFFrequencies.push_back(l * v.CZFResolution);
  }
  v.CZFPointCount = l;
  return v;
}

TCZFVariogram CZFVariogramOfStretch() {
  const int64_t n = Round(SummaryStats.SampleCount[0]);
  const int64_t first = StretchFirstIndex;
  // The stretch never reaches past the beat arrays.
  const int64_t count =
      first < 0 || first > MaxBeats ? 0 : std::min<int64_t>(n, MaxBeats + 1 - first);
  // The offset is applied only when there is something to read, so a first index out of range is
  // never added to the pointer.
  return ComputeCZFVariogram(RRIntervals.data() + (count > 0 ? first : 0),
                             static_cast<int32_t>(std::max<int64_t>(count, 0)),
                             SummaryStats.Mean[0], SamplingInterval);
}

bool CZFTooShort(int32_t n, double meanRR, double hfHigh) {
  if (n <= 0 || !(meanRR > 0)) return true;
  // Example: hfHigh 0.4 and meanRR 800 give 320, so n must be at least 321. A NaN meanRR counts as
  // too short.
  return !(hfHigh * meanRR < n);
}

std::array<double, 3> CZFBandSums(const TCZFVariogram& v) {
  std::array<double, 3> sums{};
  const auto last = static_cast<std::size_t>(v.CZFPointCount);
  const auto& x = v.CZFFrequencies;
  // Each loop stops at the first lag that fails its test, so this relies on frequencies rising
  // with l. The lags from 1 up to the VLF limit go to VLF, and the LF upper limit belongs to LF.
  // The HF upper limit is excluded, and lags at or past it are in no band.
  std::size_t l = 1;
  // One run over the lags, band after band.
  for (; l <= last && x[l] <= CZFSumVLFHigh; ++l) sums[0] += v.CZFVariogram[l];
  for (; l <= last && x[l] <= CZFSumLFHigh; ++l) sums[1] += v.CZFVariogram[l];
  for (; l <= last && x[l] < CZFSumHFHigh; ++l) sums[2] += v.CZFVariogram[l];
  return sums;
}

std::array<std::optional<double>, CZFResultRowCount> CZFResultValues(
    const std::array<double, 3>& s) {
  const double vlf = s[0], lf = s[1], hf = s[2];
  // The percent rows are shares of the total of all three bands. The n.u. rows are shares of LF +
  // HF, and a zero divisor leaves them empty.
  const double total = vlf + lf + hf;
  auto percent = [](double a, double b) -> std::optional<double> {
    if (auto r = Ratio(a, b)) return *r * 100;
    return std::nullopt;
  };
  return {vlf,
          lf,
          hf,
          total,
          percent(vlf, total),
          percent(lf, total),
          percent(hf, total),
          percent(lf, lf + hf),
          percent(hf, lf + hf),
          Ratio(lf, hf),
          Ratio(vlf, lf + hf)};
}

std::array<std::optional<double>, 3> CZFFFTRatios(const std::array<double, 3>& sums,
                                                  const TFFTResults& fft) {
  std::array<std::optional<double>, 3> r;
  // The three CZF sums are matched against indices 1..3 of the FFT's core band powers.
  for (std::size_t b = 0; b < 3; ++b) r[b] = Ratio(fft.CoreBandPower[b + 1], sums[b]);
  return r;
}

std::string CZFValueText(const std::optional<double>& v, int decimals, int width) {
  // A missing value becomes `width` blanks, so the columns of a table stay lined up.
  return v ? FloatStr(*v, width, decimals) : std::string(static_cast<std::size_t>(width), ' ');
}

TFFTTimeTexts CZFTimeTexts() { return SpectrumTimeTexts(WindowEnd - WindowStart); }

std::string CZFChartFoot(const TCZFVariogram& v) {
  std::string foot = "(";
  foot += std::to_string(v.CZFPointCount) +
          " spectral components,   res.=" + FloatStr(v.CZFResolution, 0, 8) + " Hz)";
  return foot;
}

std::string CZFVariogramFileText(const TCZFVariogram& v, const TFFTTimeTexts& times) {
  std::vector<std::string> lines = HeaderLines(v, times);
  lines.insert(lines.end(), {"  ", "Freq.(Hz)\t\tVariogram-Values (ms*ms)", "  ", "  "});
  // One line is written per computed lag, from 1; the placeholder is never written.
  for (std::size_t l = 1; l <= static_cast<std::size_t>(v.CZFPointCount); ++l)
    lines.push_back(FloatStr(v.CZFFrequencies[l], 0, 8) + "\t\t" +
                    FloatStr(v.CZFVariogram[l], 0, 3));
  return Lines(lines);
}

std::string CZFResultsFileText(const TCZFVariogram& v, const TFFTTimeTexts& times,
                               const std::array<double, 3>& sums, const TFFTResults* fft) {
  std::vector<std::string> lines = HeaderLines(v, times);
  lines.insert(lines.end(), {"  ", " "});
  const auto values = CZFResultValues(sums);
  for (std::size_t i = 0; i < CZFResultRows.size(); ++i)
    lines.push_back(CZFResultRows[i].FileLabel +
                    CZFValueText(values[i], CZFResultRows[i].Decimals));
  lines.push_back("");
  // Without FFT results, one line of the missing text takes the place of the three ratio lines.
  if (fft) {
    const auto ratios = CZFFFTRatios(sums, *fft);
    const char* const labels[3] = {
        "VLF(FFT)/VLF(CZF)  = ", "LF(FFT)/LF(CZF)    = ", "HF(FFT)/HF(CZF)    = "};
    for (std::size_t b = 0; b < 3; ++b) lines.push_back(labels[b] + CZFValueText(ratios[b], 4));
  } else {
    lines.push_back(CZFRatiosMissingText);
  }
  return Lines(lines);
}

TCZFReportTexts CZFReportTexts(const std::array<double, 3>& sums, const TFFTResults* fft) {
  TCZFReportTexts t;
  const auto values = CZFResultValues(sums);
  // Indices 9 and 10 are the LF/HF and VLF/(LF+HF) rows of CZFResultRows.
  t.LFHF = "LF/HF = " + CZFValueText(values[9], 4);
  t.VLFShare = "VLF/(LF+HF) = " + CZFValueText(values[10], 4);
  if (fft) {
    const auto ratios = CZFFFTRatios(sums, *fft);
    const char* const labels[3] = {
        "VLF(FFT)/VLF(CZF) = ", "LF(FFT)/LF(CZF) = ", "HF(FFT)/HF(CZF) = "};
    for (std::size_t b = 0; b < 3; ++b) t.FFTRatios[b] = labels[b] + CZFValueText(ratios[b], 4);
  } else {
    t.Missing = CZFRatiosMissingText;
  }
  auto range = [](std::size_t b) {
    // The range column shows the current global band limits, while the sums were cut at the fixed
    // CZFSum limits.
    return FloatStr(BandLow[b], 0, 3) + " - " + FloatStr(BandHigh[b], 0, 3) + "   ";
  };
  auto column = [&](std::size_t row) { return CZFValueText(values[row], 3, 13); };
  // The columns are the absolute value, the percent value and, for LF and HF only, the n.u. value;
  // the Total row has only the absolute value.
  t.Table = {"VLF      " + range(1) + column(0) + column(4),
             "LF       " + range(2) + column(1) + column(5) + column(7),
             "HF       " + range(3) + column(2) + column(6) + column(8),
             "Total                    " + column(3)};
  return t;
}

}  // namespace belvaro
