/*
 * Turns the stored results of the last sequential FFT run and the segment statistics into text:
 * column captions, titles and units, per-segment cells, an 8-by-6 information grid and the
 * contents of saved or copied files. Columns are numbered k = 1..42, with 0 as the time column.
 * ResColumnBand and Texts route each k to a statistic, to a band (four columns per band from 16)
 * or to a total, and ResCell reads the matching global array. BuildResTable gathers the chosen
 * columns, and ResFileText joins that table with the grid from ResInfoGrid. All of it reads shared
 * globals such as TimeFrequencyResults, SegmentStats, BandEnabled and TimeAxisHMS, so every text
 * reflects whatever the last run left in them.
 */
#include "analysis/timefreq/FFTResTable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analysis/core/Statistics.h"
#include "analysis/spectral/FFTSpectrum.h"
#include "analysis/timefreq/SeqFFT.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace T = Common::TimeFrequency;
// Entry k - 1 belongs to column k, and the entries follow table order rather than box names:
// t1..t8 are columns 1..8, p1..p7 are 9..15, and t9 is column 16.
const std::array<TResColumnDef, ResColumnCount> ResColumns = {{
    {"t1", T::ResultsBoxT1},   {"t2", T::ResultsBoxT2},   {"t3", T::ResultsBoxT3},
    {"t4", T::ResultsBoxT4},   {"t5", T::ResultsBoxT5},   {"t6", T::ResultsBoxT6},
    {"t7", T::ResultsBoxT7},   {"t8", T::ResultsBoxT8},   {"p1", T::ResultsBoxP1},
    {"p2", T::ResultsBoxP2},   {"p3", T::ResultsBoxP3},   {"p4", T::ResultsBoxP4},
    {"p5", T::ResultsBoxP5},   {"p6", T::ResultsBoxP6},   {"p7", T::ResultsBoxP7},
    {"t9", T::ResultsBoxT9},   {"t10", T::ResultsBoxT10}, {"t11", T::ResultsBoxT11},
    {"t12", T::ResultsBoxT12}, {"t13", T::ResultsBoxT13}, {"t14", T::ResultsBoxT14},
    {"t15", T::ResultsBoxT15}, {"t16", T::ResultsBoxT16}, {"t17", T::ResultsBoxT17},
    {"t18", T::ResultsBoxT18}, {"t19", T::ResultsBoxT19}, {"t20", T::ResultsBoxT20},
    {"t21", T::ResultsBoxT21}, {"t22", T::ResultsBoxT22}, {"t23", T::ResultsBoxT23},
    {"t24", T::ResultsBoxT24}, {"t25", T::ResultsBoxT25}, {"t26", T::ResultsBoxT26},
    {"t27", T::ResultsBoxT27}, {"t28", T::ResultsBoxT28}, {"t29", T::ResultsBoxT29},
    {"t30", T::ResultsBoxT30}, {"t31", T::ResultsBoxT31}, {"t32", T::ResultsBoxT32},
    {"t33", T::ResultsBoxT33}, {"t34", T::ResultsBoxT34}, {"t35", T::ResultsBoxT35},
}};

namespace {

// Columns 16..35 hold the bands, four per band in BandColumns order: peak frequency, power, n.u.
// power, and percent of total.
constexpr int FirstBandColumn = 16;
const std::array<const char*, BandCount> ShortBandNames = {"ULF", "VLF", "LF", "HF", "VHF"};

// Any mode other than 2 counts as view 1, so the result is only 1 or 2. It indexes ViewModeUnits
// and ViewModeCodes, and minus 1 it picks the half of the statistics arrays.
int View(int viewMode) { return viewMode == 2 ? 2 : 1; }
std::string Fixed(double v, int decimals) {
  // Infinite and NaN values, such as a ratio with a NaN operand, print as the undefined cell.
  return std::isfinite(v) ? FloatStr(v, 0, decimals) : UndefinedCell;
}
std::string ViewUnit(int viewMode) { return "(" + ViewModeUnits[View(viewMode)] + ")"; }
std::string Threshold() {
  // The index is clamped to 0..2, so an out-of-range preference still picks a table entry.
  return std::to_string(
      NNThresholdTable[static_cast<std::size_t>(std::clamp(NNThresholdIndex, 0, 2))]);
}
std::string Pad2(int64_t v) {
  // Only values 0..9 get a leading zero: 5 gives "05".
  std::string text = v < 10 ? "0" : "";
  text += std::to_string(v);
  return text;
}
// h:mm:ss of a count of seconds (hours in total, no leading zeros).
std::string Hms(int64_t s) {
  // Negative counts print as 0:00:00. For example, 3725 gives 1:02:05 and 176400 gives 49:00:00.
  s = std::max<int64_t>(0, s);
  return std::to_string(s / 3600) + ":" + Pad2(s / 60 % 60) + ":" + Pad2(s % 60);
}
// The clock time of a date-time value (days): the time of day.
std::string ClockTime(double days) {
  // Only the fraction of the day counts: 1.5 days gives 43200 s, which is 12:00:00. The % 86400
  // folds a fraction that rounds up to a whole day back to 0:00:00.
  const int64_t s = Round((days - std::floor(days)) * 86400.0) % 86400;
  return Hms(s);
}
std::string SegmentStat(TSegmentArray a, int half, int j) {
  const auto h = static_cast<std::size_t>(half), p = static_cast<std::size_t>(j);
  // A position outside the statistics arrays, or a value never computed, gives the undefined cell
  // before any value is read.
  if (j < 0 || j >= MaxStatSegments || !SegmentStatsDefined[a][h][p]) return UndefinedCell;
  return Fixed(SegmentStats[a][h][p], 3);
}
std::string Ratio(double a, double b, int decimals = 3) {
  // A zero divisor gives the undefined cell. A NaN operand passes this test and is caught by Fixed
  // instead.
  return b == 0 ? UndefinedCell : Fixed(a / b, decimals);
}

}  // namespace

// For example, k = 22 gives (22 - 16) / 4 = 1, while k = 15 or k = 36 gives -1.
int ResColumnBand(int k) {
  return k >= FirstBandColumn && k < FirstBandColumn + 4 * BandCount ? (k - FirstBandColumn) / 4
                                                                     : -1;
}

namespace {

// Texts of a column: the box caption, the title (row 0) and the unit (row 1).
// In them "{i}" is "RRI" or "HR", "{c}" "RR" or "HR", "{u}" "(ms)" or "(bpm)"
// by the view, "{n}" the pNN threshold and "{b}" the band's name.
struct TColumnTexts {
  const char* caption;
  const char* title;
  const char* unit;
};
// These are columns 1..15 in order, entry k - 1.
constexpr TColumnTexts StatisticColumns[] = {
    {"Mean {i} {u}", "Mean {c}", "{u}"},
    {"Mean d{i} {u}", "Mean d{c}", "{u}"},
    {"95% Conf. I. {u}", "95% Conf.I.", "{u}"},
    {"99% Conf. I. {u}", "99% Conf.", "{u}"},
    {"Std. Dev {u}", "Std. Dev.", "{u}"},
    {"Std. Error {u}", "Std. Err.", "{u}"},
    {"RMSSD {u}", "RMSSD", "{u}"},
    {"pNN{n} (%)", "pNN{n}", "(%)"},
    {"SD1 (ms)", "SD1", "(ms)"},
    {"SD2 (ms)", "SD2", "(ms)"},
    {"SD1 (n.u.)", "SD1", "(n.u.)"},
    {"SD2 (n.u.)", "SD2", "(n.u.)"},
    {"SD1/SD2", "SD1/SD2", ""},
    {"CSI", "CSI", ""},
    {"CVI", "CVI", ""},
};
// Every band uses these four entries, indexed by (k - 16) % 4.
constexpr TColumnTexts BandColumns[] = {
    {"{b} max. Freq (Hz)", "{b} Fmax", "(Hz)"},
    {"{b} Power (ms*ms)", "{b} Power", "(ms*ms)"},
    {"{b} Power (n.u.)", "{b} Power", "(n.u.)"},
    {"{b} Power (%)", "{b} Power", "(%)"},
};
// These are columns 36..42, entry k - 36. The unitless ratios keep a single space as their unit.
constexpr TColumnTexts TotalColumns[] = {
    {"Total Power (ms*ms)", "Tot. Power", "(ms*ms)"},
    {"Total Power (n.u.)", "Tot. Power", "(n.u.)"},
    {"LF/HF", "LF/HF", " "},
    {"LF/(LF+HF)", "LF/(LF+HF)", " "},
    {"HF/(LF+HF)", "HF/(LF+HF)", " "},
    {"CCVLF", "CCVLF", "(%)"},
    {"CCVHF", "CCVHF", "(%)"},
};

// Band columns are tested first because they lie between the statistic and total ranges. The
// clamps keep any other k inside an array, so k = 0 gets column 1's texts.
const TColumnTexts& Texts(int k) {
  const int b = ResColumnBand(k);
  if (b >= 0) return BandColumns[(k - FirstBandColumn) % 4];
  if (k >= 36) return TotalColumns[std::clamp(k, 36, 42) - 36];
  return StatisticColumns[std::clamp(k, 1, 15) - 1];
}

// Expands three-character placeholders "{x}"; an unknown letter is copied unchanged with its
// braces. For example, "Mean {i} {u}" in view 2 becomes "Mean HR " followed by the bracketed view
// unit.
std::string Fill(const char* pattern, int k, int viewMode) {
  const bool hr = View(viewMode) == 2;
  const int b = ResColumnBand(k);
  std::string text;
  for (const char* p = pattern; *p; ++p) {
    // The !p[1] test stops before p[2] is read when a "{" ends the pattern.
    if (p[0] != '{' || !p[1] || p[2] != '}') {
      text += *p;
      continue;
    }
    switch (p[1]) {
      case 'i':
        text += hr ? "HR" : "RRI";
        break;
      case 'c':
        text += ViewModeCodes[View(viewMode)];
        break;
      case 'u':
        text += ViewUnit(viewMode);
        break;
      case 'n':
        text += Threshold();
        break;
      case 'b':
        // Non-band columns have no band name, so "{b}" there expands to nothing.
        text += b >= 0 ? ShortBandNames[static_cast<std::size_t>(b)] : "";
        break;
      default:
        text.append(p, 3);
    }
    // Skips the letter and the closing brace; the loop's ++p then moves past the brace.
    p += 2;
  }
  return text;
}

}  // namespace

std::string ResBoxCaption(int k, int viewMode) {
  if (k < 1 || k > ResColumnCount) return "";
  return Fill(Texts(k).caption, k, viewMode);
}

std::string ResColumnTitle(int k, int viewMode) {
  // Column 0 is the time column, which sits outside ResColumns.
  if (k == 0) return "Time";
  if (k < 1 || k > ResColumnCount) return "";
  return Fill(Texts(k).title, k, viewMode);
}

std::string ResColumnUnit(int k, int viewMode) {
  // The unit follows the same time-axis format that ResTimeCell uses.
  if (k == 0) return TimeAxisHMS ? "(h:m:s)" : "(s)";
  if (k < 1 || k > ResColumnCount) return "";
  return Fill(Texts(k).unit, k, viewMode);
}

std::string ResCell(int k, int j, int viewMode) {
  // Positions outside the result arrays print as undefined before any array is read.
  if (j < 0 || j >= MaxTFSegments) return UndefinedCell;
  // This is 0 in view 1 and 1 in view 2, selecting the half of the statistics that columns 1..8
  // read.
  const int half = View(viewMode) - 1;
  const auto p = static_cast<std::size_t>(j);
  const auto& r = TimeFrequencyResults;
  // Returns SD1 (row 0) or SD2 (row 1) of segment j, or NaN when undefined, so the ratios below
  // print the undefined cell.
  auto sd = [&](int row) -> double {
    return SegmentStatsDefined[SegSD1SD2][static_cast<std::size_t>(row)][p]
               ? SegmentStats[SegSD1SD2][static_cast<std::size_t>(row)][p]
               : NAN;
  };
  // Bands 2 and 3 are LF and HF, following the ShortBandNames order.
  auto power = [&](int band) { return r.BandPower[static_cast<std::size_t>(band)][p]; };
  switch (k) {
    case 1:
      return SegmentStat(SegMean, half, j);
    case 2:
      return SegmentStat(SegMSD, half, j);
    case 3:
      return SegmentStat(SegCI95, half, j);
    case 4:
      return SegmentStat(SegCI99, half, j);
    case 5:
      return SegmentStat(SegSD, half, j);
    case 6:
      return SegmentStat(SegSE, half, j);
    case 7:
      return SegmentStat(SegRMSSD, half, j);
    case 8:
      return SegmentStat(SegPNN, half, j);
    case 9:
      // The SD1/SD2 columns pick their row directly, so they do not change with the view.
      return SegmentStat(SegSD1SD2, 0, j);
    case 10:
      return SegmentStat(SegSD1SD2, 1, j);
    case 11:
      return SegmentStat(SegSD1SD2nu, 0, j);
    case 12:
      return SegmentStat(SegSD1SD2nu, 1, j);
    case 13:
      return Ratio(sd(0), sd(1));
    case 14:
      // CSI is SD2/SD1, the inverse of column 13.
      return Ratio(sd(1), sd(0));
    case 15: {
      // CVI is log10(16 * SD1 * SD2): SD1 = 5 and SD2 = 20 give log10(1600) = 3.204. A NaN or zero
      // product fails the > 0 test and prints as undefined.
      const double product = 16 * sd(0) * sd(1);
      return product > 0 ? Fixed(std::log10(product), 3) : UndefinedCell;
    }
    case 36:
      return Fixed(r.TotalPower[p], 3);
    case 37:
      return r.NuDefined[p] ? Fixed(r.TotalPowerNU[p], 3) : UndefinedCell;
    case 38:
      return Ratio(power(2), power(3));
    case 39:
      // A zero HF alone makes the cell undefined even when LF is above 0.
      return power(3) == 0 ? UndefinedCell : Ratio(power(2), power(2) + power(3));
    case 40:
      return power(3) == 0 ? UndefinedCell : Ratio(power(3), power(2) + power(3));
    case 41:
    case 42: {
      // This always uses the mean of half 0, whatever the view. An undefined mean becomes 0, which
      // Ratio prints as undefined. For example, LF power 400 with mean 800 gives sqrt(400) * 100 /
      // 800 = 2.500.
      const bool defined = SegmentStatsDefined[SegMean][0][p];
      const double mean = defined ? SegmentStats[SegMean][0][p] : 0;
      return Ratio(std::sqrt(power(k == 41 ? 2 : 3)) * 100, mean);
    }
    default:
      break;
  }
  const int b = ResColumnBand(k);
  // A k outside every range, such as 0 or 43, yields an empty cell.
  if (b < 0) return "";
  const auto band = static_cast<std::size_t>(b);
  switch ((k - FirstBandColumn) % 4) {
    case 0:
      return r.PeakDefined[band][p] ? Fixed(r.PeakFrequency[band][p], 3) : UndefinedCell;
    case 1:
      return Fixed(r.BandPower[band][p], 3);
    case 2:
      return r.NuDefined[p] ? Fixed(r.BandPowerNU[band][p], 3) : UndefinedCell;
    default:
      // Percent is shown with two decimals: power 250 of total 1000 gives 25.00.
      return Ratio(100 * r.BandPower[band][p], r.TotalPower[p], 2);
  }
}

std::array<bool, ResColumnCount> ReadResColumnSlots() {
  std::array<bool, ResColumnCount> selected{};
  for (int k = 1; k <= ResColumnCount; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const int b = ResColumnBand(k);
    // A band column counts as chosen only while its band is enabled, even if its slot is on.
    selected[i] = SlotOn(ResColumns[i].Slot) && (b < 0 || BandEnabled[static_cast<std::size_t>(b)]);
  }
  return selected;
}

void WriteResColumnSlots(const std::array<bool, ResColumnCount>& selected) {
  for (int k = 1; k <= ResColumnCount; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const int b = ResColumnBand(k);
    const bool on = selected[i] && (b < 0 || BandEnabled[static_cast<std::size_t>(b)]);
    // Boxes of disabled bands are stored as 0, so the slot no longer records their earlier choice.
    Slot(ResColumns[i].Slot) = on ? 1 : 0;
  }
}

std::string ResTimeCell(int64_t s) {
  const double t = SegmentCentre(s);
  // SegmentCentre gives seconds, and RecordStartTime is in days, so the sum is a date-time whose
  // time of day is printed. Otherwise the start is added as seconds.
  if (TimeAxisHMS) return ClockTime(t / 86400.0 + RecordStartTime);
  return FloatStr(t + RecordStartTime * 86400.0, 5, 0);
}

TResTable BuildResTable(const std::array<bool, ResColumnCount>& selected, int viewMode) {
  TResTable t;
  // Column 0, the time column, always comes first.
  t.Columns.push_back(0);
  for (int k = 1; k <= ResColumnCount; ++k) {
    const int b = ResColumnBand(k);
    // The selection is filtered again, so a set entry for a disabled band adds no column.
    if (selected[static_cast<std::size_t>(k - 1)] &&
        (b < 0 || BandEnabled[static_cast<std::size_t>(b)]))
      t.Columns.push_back(k);
  }
  // The clamp keeps a negative or oversized count from indexing past the result arrays.
  const int segments = std::clamp(TimeFrequencyResults.SegmentsDone, 0, MaxTFSegments);
  // Two header rows, titles then units, come before one row per segment.
  t.Cells.resize(static_cast<std::size_t>(segments) + 2);
  for (auto& row : t.Cells) row.reserve(t.Columns.size());
  for (int k : t.Columns) {
    t.Cells[0].push_back(ResColumnTitle(k, viewMode));
    t.Cells[1].push_back(ResColumnUnit(k, viewMode));
  }
  for (int j = 0; j < segments; ++j) {
    auto& row = t.Cells[static_cast<std::size_t>(j) + 2];
    // Row j shows segment TimeFrequencyFirstSegment + j, the grid index that SegmentCentre
    // expects.
    row.push_back(ResTimeCell(int64_t(TimeFrequencyFirstSegment) + j));
    // The count starts at 1 because the time cell already stands in for Columns[0].
    for (std::size_t c = 1; c < t.Columns.size(); ++c)
      row.push_back(ResCell(t.Columns[c], j, viewMode));
  }
  return t;
}

std::string ResDurationText(double seconds) {
  if (!TimeAxisHMS) return "   " + FloatStr(seconds, 0, 1) + " s";
  // Trunc drops the fraction: 3725.9 s gives 1:02:05.
  return "   " + Hms(Trunc(seconds)) + " (h:m:s)";
}

std::string ResBandCaption(int band) {
  const auto b = static_cast<std::size_t>(band);
  const std::string name = ShortBandNames[b];
  if (!BandEnabled[b]) return name + " Band Disabled";
  return name + " (" + FloatToStrDot(BandLow[b]) + " Hz to " + FloatToStrDot(BandHigh[b]) + " Hz)";
}

TResInfoInput ResInfoInputOf(const TSeqFFTSettings& settings, int fftPoints, int segmentsDone) {
  TResInfoInput in;
  in.SpectrumKind = settings.SpectrumKind;
  in.WindowKind = settings.WindowKind;
  in.Smoothing = settings.Smoothing;
  in.SmoothIndex = settings.SmoothIndex;
  in.FFTPoints = fftPoints;
  in.SegmentsDone = segmentsDone;
  // The view comes from the current global ViewMode, not from the settings.
  in.ViewMode = ViewMode;
  return in;
}

TResInfoGrid ResInfoGrid(const TResInfoInput& in) {
  TResInfoGrid g;
  const std::string blanks = "   ";
  const int v = View(in.ViewMode);
  const std::string unit = " " + ViewModeUnits[v];
  auto summary = [&](int slot) -> std::string {
    const auto i = static_cast<std::size_t>(slot);
    // Here v - 1 selects the view's half of the summary statistics, as in ResCell.
    if (!SummaryStatsDefined[i][static_cast<std::size_t>(v - 1)]) return blanks + UndefinedCell;
    return blanks + FloatStr(SummaryStats[i][static_cast<std::size_t>(v - 1)], 0, 4) + unit;
  };
  auto segmentSummary = [&](int i, const std::string& suffix, bool cvi = false) -> std::string {
    const auto k = static_cast<std::size_t>(i);
    if (!SegmentStatsSummaryDefined[k]) return blanks + UndefinedCell;
    // The CVI entry passes through CVILog10 before it is shown; the other entries print as stored.
    const double value = cvi ? CVILog10(SegmentStatsSummary[k]) : SegmentStatsSummary[k];
    return blanks + FloatStr(value, 0, 4) + suffix;
  };
  const double startShift = RecordStartTime * 86400.0;
  std::string zoom;
  // The zoom runs from WindowStart to StretchEndTime, both in seconds from the record start, shown
  // as clock times or as shifted seconds.
  if (TimeAxisHMS)
    zoom = ClockTime(WindowStart / 86400.0 + RecordStartTime) + " to " +
           ClockTime(StretchEndTime / 86400.0 + RecordStartTime);
  else
    zoom = FloatStr(WindowStart + startShift, 0, 1) + " to " +
           FloatStr(StretchEndTime + startShift, 0, 1) + " s";

  // Each row holds three label/value pairs: file and timing, then summary statistics, then FFT
  // settings and band ranges.
  g[0] = {"     Created:        ", blanks + FileDateText + "  " + FileTimeText,
          "     SDANN:          ", summary(SlotSDANN),
          "     FFT Data Points:", blanks + std::to_string(in.FFTPoints)};
  g[1] = {"     Record Duration:", ResDurationText(RecordDuration),
          "     SDNN Index:     ", summary(SlotSDNNIndex),
          "     Spectrum Type:  ", blanks + SpectrumTypeName(in.SpectrumKind)};
  // The window kind is clamped to 0..11 before it indexes WindowNames.
  g[2] = {"     Zoom:           ",
          blanks + zoom,
          "     SDASD:          ",
          summary(SlotSDASD),
          "     Window:         ",
          blanks + WindowNames[static_cast<std::size_t>(std::clamp(in.WindowKind, 0, 11))]};
  // Column 5 of rows 3..7 is left empty here and filled by the band loop below.
  g[3] = {"     Analysed Time:  ", ResDurationText(WindowEnd - WindowStart),
          "     SD1 mean:       ", segmentSummary(0, " ms"),
          "     ULF Range:      ", ""};
  g[4] = {"     No. of Segments:", blanks + std::to_string(in.SegmentsDone),
          "     SD2 mean:       ", segmentSummary(1, " ms"),
          "     VLF Range:      ", ""};
  g[5] = {"     Segment Length: ", blanks + std::to_string(SegmentLength) + " s",
          "     SD1/SD2 mean:   ", segmentSummary(4, ""),
          "     LF Range:       ", ""};
  g[6] = {"     Overlapping:    ",
          SegmentStepPercent == 100 ? blanks + "None"
                                    : blanks + std::to_string(100 - SegmentStepPercent) + " %",
          "     CSI mean:       ",
          segmentSummary(5, ""),
          "     HF Range:       ",
          ""};
  g[7] = {"     Smoothing:      ",
          in.Smoothing ? blanks + "Yes (Index = " + std::to_string(in.SmoothIndex) + ")"
                       : blanks + "None",
          "     CVI mean:       ",
          segmentSummary(6, "", true),
          "     VHF Range:      ",
          ""};
  for (int b = 0; b < BandCount; ++b) {
    const auto i = static_cast<std::size_t>(b);
    // Band b's range goes beside its label in row 3 + b, from ULF in row 3 to VHF in row 7.
    g[static_cast<std::size_t>(3 + b)][5] =
        BandEnabled[i]
            ? blanks + FloatToStrDot(BandLow[i]) + " Hz to " + FloatToStrDot(BandHigh[i]) + " Hz"
            : blanks + ShortBandNames[i] + " Band Disabled";
  }
  return g;
}

std::string DelimitedText(const std::vector<std::vector<std::string>>& rows, int fromRow,
                          char separator) {
  std::string text;
  // A negative fromRow starts at row 0. Every cell, including the last, is followed by the
  // separator.
  for (std::size_t r = static_cast<std::size_t>(std::max(0, fromRow)); r < rows.size(); ++r) {
    for (const auto& cell : rows[r]) {
      text += cell;
      text += separator;
    }
    text += "\r\n";
  }
  return text;
}

std::string ResFileText(int kind, const TResInfoGrid& info, const TResTable& table,
                        bool columnLabels) {
  // Kinds 1 and 2 separate the table with tabs, and kinds 3 and 4 with commas.
  const char separator = kind >= 3 ? ',' : '\t';
  std::string text;
  // Kind 2 writes the grid as three blocks of eight lines, one block per label/value pair, then a
  // blank line.
  if (kind == 2) {
    for (std::size_t pair = 0; pair < 3; ++pair)
      for (const auto& row : info) text += row[2 * pair] + row[2 * pair + 1] + "\r\n";
    text += "\r\n";
  } else if (kind == 4) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : info) rows.emplace_back(row.begin(), row.end());
    text += DelimitedText(rows, 0, ',');
    text += "\r\n";
  }
  // Without labels the table starts at row 2, skipping the titles and units.
  return text + DelimitedText(table.Cells, columnLabels ? 0 : 2, separator);
}

std::string ResFileName(const std::string& chosen, int kind) {
  std::filesystem::path p(chosen);
  // Only the extension changes: "run.dat" becomes "run.csv" for kind 3 or 4, and a name without an
  // extension gains one.
  p.replace_extension(kind >= 3 ? ".csv" : ".txt");
  return p.string();
}

std::string ResColumnWarning(int columns) {
  return "Number of Column is " + std::to_string(columns) + " !\r\nYou can print only " +
         std::to_string(ResPrintColumns) + " Column!";
}

}  // namespace belvaro
