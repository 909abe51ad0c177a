/*
 * Recognises and converts PowerLab Chart text exports. ReadChartHead reads the first
 * ChartHeadLines lines, finds the line where the data begin, and accepts the file only when the
 * times from there on rise in an even step; the Offset it finds is proposed as an option.
 * ConvertChart lets ProbeColumns check the file and fix the field count, then writes an interval
 * each time the chosen column's text changes, as an RR value times Gain or as a heart rate turned
 * into ms. The options live in the shared ImportOptions, which SetChartOptions clamps.
 */
#include "analysis/interchange/PowerLabChart.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/Variable.h"
#include "platform/IniFile.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

// Data must begin by this line, counted from 1, for the head test to pass.
constexpr int kLastStartLine = 29;

// The first field (before the first TAB) as a number, "," read as ".".
bool FirstFieldNumber(const std::string& line, double& value) {
  // "0,25\tx" reads as 0.25; a line without a number in its first field gives false.
  return TryStrToFloat(StrReplaceAll(",", ".", StrBefore("\t", line)), value);
}

}  // namespace

TChartOptions ChartOptions() {
  const auto& io = ImportOptions;
  return {io.ChartOffset, io.ChartRRIColumn, io.ChartGain, io.ChartECGFormat};
}

void SetChartOptions(const TChartOptions& o) {
  auto& io = ImportOptions;
  // A negative offset becomes 0, and the column and value kind are clamped into their ranges
  // before the narrowing casts, so a wide value is never cut to its low byte.
  io.ChartOffset = std::max(o.Offset, 0);
  io.ChartRRIColumn = static_cast<uint8_t>(std::clamp(o.Column, 0, 255));
  io.ChartGain = o.Gain;
  io.ChartECGFormat = static_cast<uint8_t>(std::clamp(o.ValueKind, 0, 1));
}

std::vector<std::string> ChartFields(const std::string& line, int count) {
  const std::string text = CompactChar(line, ' ');
  std::vector<std::string> fields(static_cast<size_t>(std::max(count, 1)));
  size_t start = 0;
  for (size_t k = 0; k < fields.size() && start != std::string::npos; ++k) {
    // Only the last field skips the TAB search, so it keeps any TABs left; once no TAB is found
    // start becomes npos and the remaining fields stay empty.
    const size_t next = k + 1 < fields.size() ? text.find('\t', start) : std::string::npos;
    fields[k] = text.substr(start, next == std::string::npos ? next : next - start);
    // "1,5\t2,5\t3" with count 2 gives {"1,5", "2.5\t3"}: the first field keeps its comma.
    if (k > 0) fields[k] = StrReplaceAll(",", ".", fields[k]);
    start = next == std::string::npos ? next : next + 1;
  }
  return fields;
}

TChartHead ReadChartHead(const std::string& source) {
  TChartHead head;
  head.Lines = ReadFirstLines(source, ChartHeadLines);
  auto& lines = head.Lines;
  if (lines.empty()) return head;
  // A first line with a TAB loses its blanks; every later line is blank-compacted as ChartFields
  // does it.
  if (CharInStr('\t', lines[0])) lines[0] = StripChar(lines[0], ' ');
  for (size_t k = 1; k < lines.size(); ++k) lines[k] = CompactChar(lines[k], ' ');

  // The reference line R (counted from 1): line 2 when it is data, else the
  // line after the first data line.
  const int count = static_cast<int>(lines.size());
  double value = 0;
  int r = 0;
  if (count >= 2 && FirstFieldNumber(lines[1], value)) {
    r = 2;
  } else {
    for (int k = 3; k <= std::min(count, kLastStartLine - 1) && r == 0; ++k)
      if (FirstFieldNumber(lines[static_cast<size_t>(k - 1)], value)) r = k + 1;
  }
  if (r == 0 || r > kLastStartLine || r > count ||
      !CharInStr('\t', lines[static_cast<size_t>(r - 1)]))
    return head;
  head.Offset = r - 2;

  // Evenly stepped times (in 0.1 ms) from line R on.
  int64_t previous = 0, step = 0;
  for (int k = r; k <= count; ++k) {
    // Seconds times 10000 are whole units of 0.1 ms, so steps of 0.001 s compare exactly as 0, 10,
    // 20 ...
    const int64_t t =
        Round(StrToFloatAnyDecimal(StrBefore("\t", lines[static_cast<size_t>(k - 1)])) * 10000);
    // The first difference sets the step; each later one must equal it, or the file is refused.
    if (k > r + 1 && t - previous != step) return head;
    if (k > r) step = t - previous;
    previous = t;
  }
  head.Valid = true;
  return head;
}

TConversion ConvertChart(const std::string& source, TChartOptions& options, TRRIWriter& out,
                         const TProgress& progress) {
  TConversion result;
  auto readFailed = [&] { return BadLineFailure(source, 1, "cannot be read"); };
  // fields is set from the first data line by ProbeColumns' first callback, and every later line
  // is split into that many fields.
  int fields = 1;
  auto valueOf = [&](const std::string& l, std::string& text, double& value) {
    // The index stays inside the vector only because Column was moved within the first line's
    // field count.
    text = ChartFields(l, fields)[static_cast<size_t>(options.Column)];
    return TryStrToFloat(text, value);
  };
  std::string text;
  double value = 0;
  platform::TextLineReader in;
  // Anything other than Converted from ProbeColumns ends the conversion with its result.
  result = ProbeColumns(
      in, source, options.Offset, -1,
      [&](const std::string& line) {
        const std::string first = CompactChar(line, ' ');
        // The field count is the TAB count plus one on the blank-compacted line; a chosen column
        // past it moves to the last field.
        fields = static_cast<int>(std::count(first.begin(), first.end(), '\t')) + 1;
        options.Column = std::min(options.Column, fields - 1);
      },
      [&](const std::string& line) { return valueOf(line, text, value); }, readFailed());
  if (result.Result != TConversion::Outcome::Converted) return result;
  std::string line;
  double cumulative = 0;
  std::string previous;
  while (in.Next(line)) {
    // The channel holds its value until the next beat, so only a change of text marks a beat; an
    // unreadable cell still becomes previous, so the next readable cell counts as a change.
    if (valueOf(line, text, value) && text != previous) {
      if (options.ValueKind == ValueHeartRate) {
        // 75 bpm gives 800 ms; a rate of 0 or less gives 0, which is skipped below.
        value = value > 0 ? 60000 / value : 0;
      } else {
        value *= options.Gain;
        // A negative interval after the gain is written as 1.0 ms.
        if (value < 0) value = 1.0;
      }
      // A heart rate of 0 or a zero gain gives no interval, nor does an
      // overflow, nor a value too small to be written as more than 0.00.
      if (value > 0 && std::isfinite(value) && !out.WritesAsZero(value)) {
        cumulative += value;
        if (!out.WriteBeat(cumulative, value)) break;
      }
    }
    previous = text;
    if (progress) progress(in.Percent());
  }
  if (in.Failed()) return readFailed();
  // No interval at all: the column or the gain is wrong for this file.
  if (out.BeatCount() == 0) {
    result.Result = TConversion::Outcome::NotCompatible;
    result.Message = "or the parameters were set incorrectly.";
  }
  return result;
}

TImporter ChartImporter() {
  // Kind 19 joins the head test, the options of the section "Chart Format" and ConvertChart into
  // the shared column importer.
  return ColumnImporter(
      19, {TRRINumberForm::TwoDecimals, TRRINumberForm::TwoDecimals, ' '},
      [](const std::string& source) { return ReadChartHead(source).Valid; }, "Chart Format",
      ChartOptions, SetChartOptions, ConvertChart);
}

}  // namespace belvaro
