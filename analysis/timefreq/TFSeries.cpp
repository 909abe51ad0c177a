/*
 * Builds the trend series of the time-frequency window from TimeFrequencyResults and the
 * per-segment statistics. It also computes chart time values, depth labels and segment bars, and
 * exports series as tab text or an XLS byte stream. Data2Series adds one point per processed
 * segment to every series, with NaN as a gap wherever a value is undefined or a divisor is zero.
 * Both exporters use HasXColumns, RowCount and RowCells, so the text and XLS forms have the same
 * cells.
 */
#include "analysis/timefreq/TFSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "analysis/core/StatTypes.h"
#include "analysis/timefreq/SeqFFT.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// The exporters test std::isfinite, so infinities are written as empty cells just like this NaN.
constexpr double Gap = std::numeric_limits<double>::quiet_NaN();

// Pushing X and Y together keeps them the same length, which Count and RowCells rely on.
void Add(TTFSeries& s, double x, double y) {
  s.X.push_back(x);
  s.Y.push_back(y);
}

// half is 0 or 1, as SD1 and SD2 use it. Any i outside 0 .. MaxStatSegments-1, or a value never
// defined, gives NaN.
double Stat(int array, int half, int32_t i) {
  const auto p = static_cast<std::size_t>(i);
  if (i < 0 || i >= MaxStatSegments || !SegmentStatsDefined[array][half][p]) return Gap;
  return SegmentStats[array][half][p];
}

// Ratio(5, 0) and Ratio(5, NaN) are gaps, while a NaN numerator passes through as NaN.
double Ratio(double num, double den) { return den != 0 && std::isfinite(den) ? num / den : Gap; }

// Writes low byte first and keeps only 16 bits: 0x0200 becomes 0x00 then 0x02.
void Put16(std::string& b, int v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Only series[0] decides for all series. X columns are written when it holds a finite Y and its X
// differs from 0, 1, 2, ... somewhere.
bool HasXColumns(const std::vector<const TTFSeries*>& series) {
  if (series.empty() || !series[0] || series[0]->Count() == 0) return false;
  bool anyValue = false;
  for (double y : series[0]->Y) anyValue = anyValue || std::isfinite(y);
  if (!anyValue) return false;
  for (std::size_t k = 0; k < series[0]->X.size(); ++k)
    if (series[0]->X[k] != static_cast<double>(k)) return true;
  return false;
}

// The longest series sets the row count, and shorter ones get empty cells. Each pointer must be
// non-null here.
std::size_t RowCount(const std::vector<const TTFSeries*>& series) {
  std::size_t rows = 0;
  for (const TTFSeries* s : series) rows = std::max(rows, s->Count());
  return rows;
}

// The cells of row r: one per column, NaN where the series has no value.
std::vector<double> RowCells(const std::vector<const TTFSeries*>& series, std::size_t r,
                             bool xColumns) {
  std::vector<double> cells;
  for (const TTFSeries* s : series) {
    const bool has = r < s->Count();
    if (xColumns) cells.push_back(has ? s->X[r] : Gap);
    cells.push_back(has ? s->Y[r] : Gap);
    // Z may be shorter than Y, so it is checked on its own to keep every row the same width.
    if (s->ThreeD) cells.push_back(has && r < s->Z.size() ? s->Z[r] : Gap);
  }
  return cells;
}

}  // namespace

// With RecordStartTime 0.5 days and 3600 s, TimeAxisHMS gives 0.541667 days; otherwise it gives
// 43200 + 3600 = 46800 s.
double ChartTime(double seconds) {
  return TimeAxisHMS ? seconds / 86400 + RecordStartTime : RecordStartTime * 86400 + seconds;
}

TTrendSeries Data2Series(bool normalizedUnits) {
  TTrendSeries t;
  const auto& r = TimeFrequencyResults;
  const int32_t first = TimeFrequencyFirstSegment;
  for (int32_t j = 0; j < r.SegmentsDone; ++j) {
    const auto p = static_cast<std::size_t>(j);
    const double x = ChartTime(SegmentCentre(first + j));
    const double total = r.TotalPower[p];
    for (int b = 0; b < BandCount; ++b) {
      Add(t.Peak[b], x, r.PeakDefined[b][p] ? r.PeakFrequency[b][p] : Gap);
      const bool nu = normalizedUnits;
      Add(t.Power[b], x, nu ? (r.NuDefined[p] ? r.BandPowerNU[b][p] : Gap) : r.BandPower[b][p]);
      // The percentage always uses raw band powers, even when normalized units are shown.
      Add(t.Percent[b], x, total != 0 ? 100 * r.BandPower[b][p] / total : Gap);
    }
    Add(t.Total, x, normalizedUnits ? (r.NuDefined[p] ? r.TotalPowerNU[p] : Gap) : total);
    // Indices 2 and 3 are LF and HF, as in bandNames. LF 600 and HF 400 give LF/HF 1.5, LF/(LF+HF)
    // 0.6 and HF/(LF+HF) 0.4.
    const double lf = r.BandPower[2][p], hf = r.BandPower[3][p];
    // Without HF power the three ratios are undefined; CCV still is.
    Add(t.LFHF, x, hf != 0 ? lf / hf : Gap);
    Add(t.LFn, x, hf != 0 ? lf / (lf + hf) : Gap);
    Add(t.HFn, x, hf != 0 ? hf / (lf + hf) : Gap);
    const double mean = Stat(SegMean, 0, j);
    // Example: HF 400 and a segment mean of 800 give sqrt(400) x 100 / 800 = 2.5.
    Add(t.CCVLF, x, Ratio(std::sqrt(lf) * 100, mean));
    Add(t.CCVHF, x, Ratio(std::sqrt(hf) * 100, mean));
    const double sd1 = Stat(SegSD1SD2, 0, j), sd2 = Stat(SegSD1SD2, 1, j);
    // Normalized units switch only the SD1 and SD2 series. SD1/SD2, CSI and CVI always use the raw
    // values.
    const int shown = normalizedUnits ? SegSD1SD2nu : SegSD1SD2;
    Add(t.SD1, x, Stat(shown, 0, j));
    Add(t.SD2, x, Stat(shown, 1, j));
    Add(t.SD1SD2, x, Ratio(sd1, sd2));
    Add(t.CSI, x, Ratio(sd2, sd1));
    // A zero, negative or NaN product is a gap. SD1 10 and SD2 25 give log10(4000) ≈ 3.60.
    Add(t.CVI, x, sd1 * sd2 > 0 ? std::log10(16 * sd1 * sd2) : Gap);
  }
  const char* bandNames[BandCount] = {"ULF", "VLF", "LF", "HF", "VHF"};
  for (int b = 0; b < BandCount; ++b) {
    t.Peak[b].Name = std::string("F max. ") + bandNames[b];
    t.Power[b].Name = std::string(bandNames[b]) + " Power";
    t.Percent[b].Name = std::string(bandNames[b]) + " Power (%)";
  }
  t.Total.Name = "Total Power";
  t.LFHF.Name = "LF/HF";
  t.LFn.Name = "LF/(LF+HF)";
  t.HFn.Name = "HF/(LF+HF)";
  t.CCVLF.Name = "CCVLF";
  t.CCVHF.Name = "CCVHF";
  t.SD1.Name = "SD1";
  t.SD2.Name = "SD2";
  t.SD1SD2.Name = "SD1/SD2";
  t.CSI.Name = "CSI";
  t.CVI.Name = "CVI";
  return t;
}

std::vector<TTimeLabel> DepthLabels(int32_t segmentsDone) {
  std::vector<TTimeLabel> labels;
  const double step = SegmentLength * SegmentStepPercent / 100.0;
  // Example: 120 segments stepping 150 s span 300 minutes, so labels fall every 50 minutes, from
  // 50 to 300.
  const int64_t span = Round(segmentsDone * step / 60);
  const int64_t minutes = Round(static_cast<double>(span) / 6);
  if (minutes == 0) return labels;
  const double clock = RecordStartTime * 86400;  // the labels count from the clock time
  for (int j = 1; j <= 6; ++j) {
    const double at = clock + j * minutes * 60.0;
    // Taking the value modulo a day keeps labels a time of day after midnight. Fields are not
    // zero-padded, so 8:00 plus 50 minutes reads "8:50:0".
    const auto s = static_cast<int64_t>(std::llround(at)) % 86400;
    labels.push_back({at - clock, std::to_string(s / 3600) + ":" + std::to_string(s / 60 % 60) +
                                      ":" + std::to_string(s % 60)});
  }
  return labels;
}

std::vector<double> SegmentBars() {
  std::vector<double> bars;
  const double step = SegmentLength * SegmentStepPercent / 100.0;
  // Returns no bars for a zero or negative step, and the negated test also catches a NaN step.
  if (!(step > 0)) return bars;
  // WindowStart 300 with step 150 gives k = 3, so the first bar is at 450, strictly after the
  // window start.
  auto k = static_cast<int64_t>(std::floor(WindowStart / step)) + 1;
  k = std::max<int64_t>(k, 1);
  // The 1e-9 tolerance keeps a bar that lands on RecordDuration despite rounding.
  for (; k * step <= RecordDuration + 1e-9; ++k) bars.push_back(k * step);
  return bars;
}

std::string SeriesFileName(const std::string& chosen, bool excel) {
  std::filesystem::path p(chosen);
  // "out.csv" becomes "out.txt", while "run.1/out" becomes "run.1/out.txt" because the folder's
  // dot is ignored.
  p.replace_extension(excel ? ".xls" : ".txt");
  return p.string();
}

std::string SeriesText(const std::vector<const TTFSeries*>& series, char decimalPoint) {
  std::string out;
  const bool xColumns = HasXColumns(series);
  const std::size_t rows = RowCount(series);
  for (std::size_t r = 0; r < rows; ++r) {
    const auto cells = RowCells(series, r, xColumns);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) out += '\t';
      // Non-finite cells stay empty between their tabs, so columns still line up.
      if (std::isfinite(cells[c])) {
        std::string number = GeneralStr(cells[c], 15);
        // Every '.' of the formatted number is swapped for the requested separator, such as ','
        // for a comma-decimal spreadsheet.
        std::replace(number.begin(), number.end(), '.', decimalPoint);
        out += number;
      }
    }
    out += "\r\n";
  }
  out += "\r\n";
  return out;
}

bool SeriesXls(const std::vector<const TTFSeries*>& series, std::string& bytes,
               std::string& message) {
  const bool xColumns = HasXColumns(series);
  const std::size_t rows = RowCount(series);
  std::size_t cols = 0;
  for (const TTFSeries* s : series) cols += (xColumns ? 1 : 0) + 1 + (s->ThreeD ? 1 : 0);
  // Row and column numbers go out through Put16, so counts above 65535 cannot be written.
  if (rows > 65535 || cols > 65535) {
    message = "The data has " + std::to_string(rows) +
              " rows; an Excel file holds at most 65535. Save the data as a text file instead.";
    return false;
  }
  bytes.clear();
  bytes.append("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12);
  Put16(bytes, 0x0200);
  Put16(bytes, 10);
  Put16(bytes, 0);
  Put16(bytes, static_cast<int>(rows));
  Put16(bytes, 0);
  Put16(bytes, static_cast<int>(cols));
  Put16(bytes, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    const auto cells = RowCells(series, r, xColumns);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const bool number = std::isfinite(cells[c]);
      Put16(bytes, number ? 0x0003 : 0x0001);
      // This field counts the bytes after it. Row, column and three zero bytes make 7, and the 8
      // value bytes of a number make 15.
      Put16(bytes, number ? 15 : 7);
      Put16(bytes, static_cast<int>(r));
      Put16(bytes, static_cast<int>(c));
      bytes.append(3, '\0');
      if (number) {
        uint64_t bits;
        // memcpy copies the double's bit pattern, which the loop then writes low byte first.
        std::memcpy(&bits, &cells[c], 8);
        for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
      }
    }
  }
  bytes.append("\x0A\x00\x00\x00", 4);
  return true;
}

}  // namespace belvaro
