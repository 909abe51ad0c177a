/*
 * Builds the rows of a spreadsheet results file from the analysis results and appends or writes
 * them. Each export group maps to a list of ColumnDef whose Value lambdas read the shared results
 * when a row is written, so labels and numbers come from the same list. ExportColumns keeps the
 * items ticked in ExportItems and, for spectral groups, the columns of enabled bands.
 * ExportDataRow gives blank cells for analyses not done. ExportResultsToExcel asks the user, then
 * writes the label row (new file, switch on) or a copy of the old file, followed by a CRLF and one
 * data row.
 */
#include "analysis/interchange/ResultsExport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/TachogramView.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/BeatFileMessages.h"
#include "platform/AtomicFile.h"
#include "platform/Prompt.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace fs = std::filesystem;

namespace {

// Fixed decimals (F0..F4), the settings' decimal counts (D1, D2; W2 is D2
// right-aligned in 10 characters; W4 four decimals so aligned) or a whole
// number.
enum class Form : int {
  // Values of 0 and above are decimal counts that Number uses as they are; the negative values
  // select a rule there.
  F0 = 0,
  F2 = 2,
  F3 = 3,
  F4 = 4,
  D1 = -1,
  D2 = -2,
  W2 = -3,
  Int = -4,
  W4 = -5
};

// One column of a group: its label and how its number is taken and written.
struct ColumnDef {
  std::string Label;
  Form Format;
  // Value is called only when a row is written, so it reads the results of that moment.
  std::function<double()> Value;
};

// NaN marks a cell that must stay blank, since Number writes it as a space.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The element of a pair that the view shows.
double Shown(const TStatPair& p) { return ViewMode == 2 ? p[1] : p[0]; }
// A zero divisor gives NaN, so the cell is blank instead of infinite.
double Ratio(double a, double b) { return b != 0 ? a / b : NaN; }
int32_t NNThreshold() { return NNThresholdTable[static_cast<size_t>(NNThresholdIndex)]; }

std::vector<ColumnDef> StatColumns() {
  auto pair = [](const char* label, int slot, Form f) {
    // Each column captures its slot, not a number, and reads SummaryStats on each call.
    return ColumnDef{label, f, [slot] { return Shown(SummaryStats[slot]); }};
  };
  // Segment results count only when the stretch holds segments.
  auto segment = [](const char* label, int slot, Form f) {
    return ColumnDef{label, f,
                     [slot] { return SegmentsAvailable ? Shown(SummaryStats[slot]) : 0.0; }};
  };
  // The threshold enters the NN and pNN labels, cut to 10 characters: a threshold of 50 gives
  // "NN50" and "pNN50".
  const std::string nn = std::to_string(NNThreshold());
  return {
      {"Samples", Form::F0, [] { return SummaryStats[SlotSampleCount][0]; }},
      pair("Maximum", SlotMaximum, Form::D1),
      pair("Minimum", SlotMinimum, Form::D1),
      pair("Max./Min.", SlotMaxMinRatio, Form::D2),
      pair("Range", SlotRange, Form::D1),
      pair("Mean", SlotMean, Form::D1),
      pair("MSD", SlotMSD, Form::D2),
      pair("Median", SlotMedian, Form::D1),
      pair("95 % C.I.", SlotCI95, Form::D2),
      pair("99 % C.I.", SlotCI99, Form::D2),
      pair("lnHRV", SlotLnHRV, Form::D2),
      pair("C. Var.", SlotCoefVariation, Form::D2),
      pair("Variance", SlotVariance, Form::D2),
      pair("SDNN", SlotSDNN, Form::D2),
      pair("SE", SlotSE, Form::D2),
      pair("SDSD", SlotSDSD, Form::D2),
      pair("RMSSD", SlotRMSSD, Form::D2),
      pair(("NN" + nn).substr(0, 10).c_str(), SlotNN50, Form::F0),
      pair(("pNN" + nn).substr(0, 10).c_str(), SlotpNN50, Form::D2),
      {"Seg. Len.", Form::Int, [] { return double(SegmentLength); }},
      segment("Seg. No.", SlotSegmentCountStat, Form::F0),
      segment("SDANN", SlotSDANN, Form::D2),
      segment("SDNN Ind.", SlotSDNNIndex, Form::D2),
      segment("SDASD", SlotSDASD, Form::D2),
  };
}

std::vector<ColumnDef> HistColumns() {
  auto pair = [](const char* label, int index) {
    return ColumnDef{label, Form::D2, [index] { return Shown(HistogramResults[index]); }};
  };
  // The order of the columns is not that of the results: index 3 comes first and Mode, index 0,
  // last.
  return {pair("Var. Index", 3), pair("Dispersion", 5), pair("Skeweness", 2),
          pair("Kurtosis", 1),   pair("Uncert.", 4),    pair("Mode", 0)};
}

std::vector<ColumnDef> ScatColumns() {
  const auto& p = PoincareResults;
  auto sd1 = [&p] { return p.SD1; };
  auto sd2 = [&p] { return p.SD2; };
  auto drrt = [&p] { return p.dRRt; };
  auto drrr = [&p] { return p.dRRr; };
  return {
      {"SD1", Form::W2, sd1},
      {"SD2", Form::W2, sd2},
      {"SD1 nu", Form::W2, [&p] { return p.SD1nu; }},
      {"SD2 nu", Form::W2, [&p] { return p.SD2nu; }},
      {"SD1/SD2", Form::W2, [=] { return Ratio(sd1(), sd2()); }},
      {"CSI", Form::W2, [=] { return Ratio(sd2(), sd1()); }},
      // The logarithm needs a positive product; otherwise the cell stays blank.
      {"CVI", Form::W2, [=] { return sd1() * sd2() > 0 ? std::log10(16 * sd1() * sd2()) : NaN; }},
      {"dRRt", Form::W2, drrt},
      {"dRRr", Form::W2, drrr},
      {"dRRt nu", Form::W2, [&p] { return p.dRRtnu; }},
      {"dRRr nu", Form::W2, [&p] { return p.dRRrnu; }},
      {"dRRt/dRRr", Form::W2, [=] { return Ratio(drrt(), drrr()); }},
      {"Centroid", Form::W2, [&p] { return p.Centroid; }},
      {"Ellipse", Form::W2, [=] { return std::numbers::pi_v<long double> * sd1() * sd2(); }},
      {"R^2", Form::W2, [&p] { return p.RSquared[PoincareRow][PoincareColumn]; }},
      {"SEE", Form::W2, [&p] { return p.SEE[PoincareRow][PoincareColumn]; }},
  };
}

std::vector<ColumnDef> CzfColumns() {
  auto v = [] { return CZFResults[0]; };
  auto l = [] { return CZFResults[1]; };
  auto h = [] { return CZFResults[2]; };
  // VLF 100, LF 300 and HF 600 give Total 1000, LF % 30, LF nu 300 * 100 / 900 ≈ 33.33 and LF/HF
  // 0.5.
  auto total = [=] { return v() + l() + h(); };
  // The FFT power over the CZF power of the same band, under the caption and
  // with the decimals the CZF window shows it.
  auto fftOverCZF = [](int czf, int band) {
    // The CZF index and the FFT core band index differ: VLF pairs CZF 0 with FFT band 1.
    return [czf, band] { return Ratio(FFTResults.CoreBandPower[band], CZFResults[czf]); };
  };
  return {
      {"VLF", Form::W2, v},
      {"LF", Form::W2, l},
      {"HF", Form::W2, h},
      {"Total", Form::W2, total},
      {"VLF %", Form::W2, [=] { return Ratio(100 * v(), total()); }},
      {"LF %", Form::W2, [=] { return Ratio(100 * l(), total()); }},
      {"HF %", Form::W2, [=] { return Ratio(100 * h(), total()); }},
      {"LF nu", Form::W2, [=] { return Ratio(100 * l(), l() + h()); }},
      {"HFnu", Form::W2, [=] { return Ratio(100 * h(), l() + h()); }},
      {"LF/HF", Form::W2, [=] { return Ratio(l(), h()); }},
      {"VLF/LF+HF", Form::W2, [=] { return Ratio(v(), l() + h()); }},
      {"VLF(FFT)/VLF(CZF)", Form::W4, fftOverCZF(0, 1)},
      {"LF(FFT)/LF(CZF)", Form::W4, fftOverCZF(1, 2)},
      {"HF(FFT)/HF(CZF)", Form::W4, fftOverCZF(2, 3)},
  };
}

// Where a spectral group keeps power, normalised power, peak frequency and
// the two totals.
struct SpectrumSource {
  // Pointers into the object given to Of, so the columns read that object's values when written;
  // it must outlive them.
  const std::array<double, BandCount>*PowerOf, *NormalisedOf, *PeakOf;
  const double *TotalOf, *TotalNormalisedOf;
  template <class Results>
  static SpectrumSource Of(const Results& r) {
    return {&r.BandPower, &r.BandPowerNU, &r.PeakFrequency, &r.TotalPower, &r.TotalPowerNU};
  }
  double Power(int b) const { return (*PowerOf)[b]; }
  double Normalised(int b) const { return (*NormalisedOf)[b]; }
  double Peak(int b) const { return (*PeakOf)[b]; }
  double Total() const { return *TotalOf; }
  double TotalNormalised() const { return *TotalNormalisedOf; }
};

std::vector<ColumnDef> SpectralColumns(SpectrumSource s) {
  static const char* names[BandCount] = {"ULF", "VLF", "LF", "HF", "VHF"};
  constexpr int LF = 2, HF = 3;
  std::vector<ColumnDef> c;
  // Each band gives four columns in the order fm, power, nu and %; BandColumnShown maps item k to
  // band (k - 1) / 4 by this layout.
  for (int b = 0; b < BandCount; ++b) {
    const std::string n = names[b];
    c.push_back({n + " fm", Form::F3, [s, b] { return s.Peak(b); }});
    c.push_back({n, Form::F3, [s, b] { return s.Power(b); }});
    c.push_back({n + " nu", Form::F3, [s, b] { return s.Normalised(b); }});
    // The band's share of the total power, blank when the total is 0.
    c.push_back({n + " %", Form::F2, [s, b] { return Ratio(100 * s.Power(b), s.Total()); }});
  }
  // The ratios need an HF power; without one their cells stay blank.
  auto withHF = [s](auto f) { return [s, f] { return s.Power(HF) != 0 ? f() : NaN; }; };
  // The mean is read through this pointer at write time; a zero mean leaves the two CCV cells
  // blank.
  const double* mean = &SummaryStats[SlotMean][0];
  c.push_back({"Total", Form::F3, [s] { return s.Total(); }});
  c.push_back({"Total nu", Form::F3, [s] { return s.TotalNormalised(); }});
  c.push_back({"LF/HF", Form::F4, withHF([s] { return s.Power(LF) / s.Power(HF); })});
  c.push_back(
      {"lf/(lf+hf)", Form::F4, withHF([s] { return s.Power(LF) / (s.Power(LF) + s.Power(HF)); })});
  c.push_back(
      {"hf/(lf+hf)", Form::F4, withHF([s] { return s.Power(HF) / (s.Power(LF) + s.Power(HF)); })});
  c.push_back(
      {"CCVLF", Form::F4, [s, mean] { return Ratio(std::sqrt(s.Power(LF)) * 100, *mean); }});
  c.push_back(
      {"CCVHF", Form::F4, [s, mean] { return Ratio(std::sqrt(s.Power(HF)) * 100, *mean); }});
  return c;
}

// The spectral groups prefix their labels so that the same band names stay apart in one row, as
// "fft LF" and "ar LF".
const char* const kPrefixes[ExportGroups] = {"", "", "", "", "czf ", "lo ", "ar ", "fft "};
// Entry 0 is the label switch and never a column.
const char* const kInfoLabels[6] = {"", "File", "Duration", "Range", "Recorded", "Analysed"};

std::vector<ColumnDef> GroupColumns(int group) {
  switch (group) {
    case GroupStat:
      return StatColumns();
    case GroupHist:
      return HistColumns();
    case GroupScat:
      return ScatColumns();
    case GroupCzf:
      return CzfColumns();
    case GroupLo:
      return SpectralColumns(SpectrumSource::Of(LombResults));
    case GroupAr:
      return SpectralColumns(SpectrumSource::Of(ARResults));
    case GroupFft:
      return SpectralColumns(SpectrumSource::Of(FFTResults));
    default:
      return {};
  }
}

bool Selected(int group, int item) {
  // ExportItems keeps item k of the info group at [k], of the others at [k - 1].
  const int index = group == GroupInfo ? item : item - 1;
  return ExportItems[static_cast<size_t>(group)][static_cast<size_t>(index)];
}

bool BandColumnShown(int group, int item) {
  // Groups before GroupLo, and items past the 4 × BandCount band columns (totals and ratios), are
  // always shown; item 6 belongs to band 1.
  if (group < GroupLo || item > 4 * BandCount) return true;
  return BandEnabled[static_cast<size_t>((item - 1) / 4)];
}

std::string Number(double value, Form form, const TExportFormat& format) {
  // Infinite and NaN values give a single space, so the cell stays present but blank.
  if (!std::isfinite(value)) return " ";
  std::string text;
  if (form == Form::Int) {
    text = std::to_string(Round(value));
  } else {
    // D1 and D2 follow the settings' decimal counts, W2 uses D2's count in a width of 10, W4 four
    // decimals in that width, and F forms their own number.
    const int decimals = form == Form::D1                       ? Decimals1
                         : form == Form::D2 || form == Form::W2 ? Decimals2
                         : form == Form::W4                     ? 4
                                                                : static_cast<int>(form);
    text = FloatStr(value, form == Form::W2 || form == Form::W4 ? 10 : 0, decimals);
  }
  // The point is swapped last, so every form uses the format's decimal point.
  for (char& c : text)
    if (c == '.') c = format.DecimalPoint;
  return text;
}

std::string InfoCell(int item, const TExportFormat& format) {
  const TRangeTexts range = RangeTexts(WindowStart, WindowEnd);
  switch (item) {
    case 1:
      return ExportTextCell(DataFileTitle);
    case 2:
      return ExportTextCell(range.Tspan);
    case 3:
      return ExportTextCell(range.Tmin + " to " + range.Tmax);
    case 4:
      return ExportTextCell(HeaderDateText.empty() ? FileDateText : HeaderDateText);
    // Item 5, "Analysed", and any item not listed get today's text; every info text passes through
    // ExportTextCell.
    default:
      return ExportTextCell(format.Today);
  }
}

}  // namespace

int ExportGroupAnalysis(int group) {
  // The index into AnalysisDone for each group; the info group's 0 is never checked, since
  // ExportDataRow handles info cells first.
  static const int flags[ExportGroups] = {0, 1, 4, 5, 8, 9, 6, 7};
  return flags[group];
}

const char* ExportGroupAnalysisName(int group) {
  static const char* names[ExportGroups] = {"",
                                            "Statistics",
                                            "Histogram",
                                            "Poincare",
                                            "CZF",
                                            "Lomb",
                                            "Autoregressive Spectral",
                                            "FFT Spectral"};
  return names[group];
}

std::string ExportLabel(int group, int item) {
  if (group == GroupInfo) return kInfoLabels[item];
  // Info items index their label directly; the other items count from 1 into their group's
  // columns.
  return kPrefixes[group] + GroupColumns(group)[static_cast<size_t>(item - 1)].Label;
}

std::vector<TExportColumn> ExportColumns() {
  std::vector<TExportColumn> columns;
  for (int g = 0; g < ExportGroups; ++g) {
    // Item 0 of the info group is the label switch, not a column.
    const int last = ExportGroupDecoded[static_cast<size_t>(g)] - (g == GroupInfo ? 1 : 0);
    // The column list is built once for each group, not once for each item.
    const std::vector<ColumnDef> defs = GroupColumns(g);
    for (int item = 1; item <= last; ++item) {
      if (!Selected(g, item) || !BandColumnShown(g, item)) continue;
      columns.push_back({g, item,
                         g == GroupInfo
                             ? kInfoLabels[item]
                             : kPrefixes[g] + defs[static_cast<size_t>(item - 1)].Label});
    }
  }
  return columns;
}

std::string ExportLabelRow(const TExportFormat& format) {
  std::string row;
  // Every label, the last included, is followed by the separator, matching ExportDataRow cell for
  // cell.
  for (const auto& c : ExportColumns()) row += c.Label + format.Separator;
  return row;
}

std::string ExportDataRow(const TExportFormat& format) {
  std::string row;
  std::array<std::vector<ColumnDef>, ExportGroups> defs;
  // The columns of every group are built once, and each Value lambda then reads the results as
  // they stand when this row is written.
  for (int g = 0; g < ExportGroups; ++g) defs[static_cast<size_t>(g)] = GroupColumns(g);
  for (const auto& c : ExportColumns()) {
    const int flag = ExportGroupAnalysis(c.Group);
    std::string cell;
    if (c.Group == GroupInfo) {
      cell = InfoCell(c.Item, format);
    } else if (!AnalysisDone[static_cast<size_t>(flag)]) {
      cell = " ";
    } else if (c.Group == GroupCzf && c.Item >= 12 && !AnalysisDone[Analysis::FFT]) {
      cell = "no FFT an.";
    } else {
      const ColumnDef& d = defs[static_cast<size_t>(c.Group)][static_cast<size_t>(c.Item - 1)];
      cell = Number(d.Value(), d.Format, format);
    }
    row += cell + format.Separator;
  }
  return row;
}

std::string NotPerformedAnalyses() {
  // Names are listed in this order, not in group order; the info group is never checked.
  static const int order[] = {GroupStat, GroupHist, GroupScat, GroupAr,
                              GroupFft,  GroupCzf,  GroupLo};
  std::vector<std::string> names;
  for (int g : order) {
    bool any = false;
    // A group counts only when at least one of its items is ticked.
    for (int item = 1; item <= ExportGroupDecoded[static_cast<size_t>(g)]; ++item)
      any = any || Selected(g, item);
    if (any && !AnalysisDone[static_cast<size_t>(ExportGroupAnalysis(g))])
      names.push_back(ExportGroupAnalysisName(g));
  }
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    // Three names give "Histogram, Poincare and CZF"; one name stands alone.
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

std::string ExportTextCell(const std::string& text) {
  // Commas, semicolons and line breaks are removed so the text cannot split a cell or a row.
  std::string cell = StripChars(text, CharSet{',', ';', '\r', '\n'});
  // A leading =, +, -, @ or TAB gets a quote so a spreadsheet reads the cell as text rather than a
  // formula.
  if (!cell.empty() && CharInStr(cell.front(), "=+-@\t")) cell = "'" + cell;
  return cell;
}

bool ExportResultsToExcel(const TExportFormat& format) {
  using platform::PromptAnswer;
  using platform::PromptButtons;
  using platform::PromptKind;
  auto& prompt = platform::CurrentPrompt();
  // Nothing is exported without both a results file name and a current data file.
  if (ExportFileName.empty() || CurrentFileName.empty()) return false;
  if (!AnalysisDone[Analysis::Statistics]) CalcAllStatistics();

  const std::string missing = NotPerformedAnalyses();
  if (!missing.empty() &&
      prompt.Message(
          PromptKind::Confirmation,
          missing + " Analysis not performed.\r\n\r\nDo you wish to save incomplete results?",
          PromptButtons::YesNo) != PromptAnswer::Yes)
    return false;

  const fs::path file(ExportFileName);
  const std::string folder = file.parent_path().string();
  std::error_code ec;
  // A missing folder is created; an empty parent, a bare file name, counts as a failure.
  if (!fs::is_directory(folder, ec)) {
    if (folder.empty() || !platform::MakeFolder(folder)) {
      prompt.Error("Cannot create " + folder);
      return false;
    }
  }

  // An old file is copied a block at a time into the new one, never held in
  // memory: the results of a study may have grown large.
  const std::string unreadable =
      "The results file " + ExportFileName + " exists but cannot be read; nothing was exported.";
  bool append = false;
  if (fs::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    if (!in || fs::is_directory(file, ec)) {
      // Never replace a results file that could not be read: it holds a study.
      prompt.Error(unreadable);
      return false;
    }
    // An existing file can only be appended to: declining ends the export without touching it.
    if (prompt.Message(PromptKind::Confirmation,
                       "Do you want to APPEND the results to a file:\r\n\r\n" + ExportFileName,
                       PromptButtons::YesNo) != PromptAnswer::Yes)
      return false;
    append = true;
  } else if (prompt.Message(
                 PromptKind::Confirmation,
                 "Do you want to save the results to a NEW file:\r\n\r\n" + ExportFileName,
                 PromptButtons::YesNo) != PromptAnswer::Yes) {
    return false;
  }
  std::string error;
  platform::AtomicFileWriter out;
  if (!out.Open(file, &error)) {
    prompt.Error(error);
    return false;
  }
  // The old contents go into out before the new row, so the result is the old file plus one row.
  if (append) {
    const bool copied =
        ForEachFileBlock(ExportFileName, 0, [&](const uint8_t* bytes, std::size_t n, uint64_t) {
          return out.Write(std::string_view(reinterpret_cast<const char*>(bytes), n));
        });
    if (!copied) {
      out.Discard();
      prompt.Error(unreadable);
      return false;
    }
  } else if (ExportItems[GroupInfo][0]) {
    // A new file starts with the label row, but only when the label switch, info item 0, is on.
    out.Write(ExportLabelRow(format));
  }
  // Each row starts with CRLF, so it follows the labels or the copied file on a new line; a new
  // file without labels starts with an empty line.
  out.Write("\r\n" + ExportDataRow(format));
  if (!out.Commit(&error)) {
    prompt.Error(error);
    return false;
  }
  return true;
}

}  // namespace belvaro
