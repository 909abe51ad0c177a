#include "analysis/interchange/Mortara.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "analysis/core/SideFiles.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/EctopicCorrection.h"
#include "platform/IniFile.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

const char* const kSection = "Mortara Format";
constexpr int kFirstDemographicLine = 6, kLastDemographicLine = 22;
// Intervals of this many ms and more are dropped.
constexpr double kMaxInterval = 2000;
// Matched against the line with its blanks compacted.
const char* const kTableHead = "Num Time label Fail";

// A beat-table row: the beat number, the time in samples, the label.
struct TRow {
  bool HasTime = false;
  double Time = 0;
  std::string Label;
};
// After blanks are compacted, word 1 is the beat number (skipped), word 2 the time and word 3 the
// label: "12  3456 0" gives time 3456 and label "0". HasTime is false when word 2 is no number.
TRow ReadRow(const std::string& line) {
  const std::string text = CompactChar(line, ' ');
  const std::string after1 = StrAfter(" ", text);
  TRow row;
  row.HasTime = TryReadNumber(StrBefore(" ", after1), row.Time);
  row.Label = StrBefore(" ", StrAfter(" ", after1));
  return row;
}

std::string ValueOf(const std::string& line) { return CompactChar(StrAfter(":", line), ' '); }

}  // namespace

TMortaraOptions MortaraOptions() {
  const auto& io = ImportOptions;
  return {io.MortaraSamplingRate, io.MortaraRemoveEct, io.MortaraMaxDRRI, io.MortaraNrRRI};
}

void SetMortaraOptions(const TMortaraOptions& o) {
  auto& io = ImportOptions;
  // Each value is clamped into the 16-bit range of its stored field.
  io.MortaraSamplingRate = static_cast<uint16_t>(std::clamp(o.SamplingRate, 0, 65535));
  io.MortaraRemoveEct = o.RemoveEct;
  io.MortaraMaxDRRI = static_cast<uint16_t>(std::clamp(o.MaxDRRI, 0, 65535));
  io.MortaraNrRRI = static_cast<uint16_t>(std::clamp(o.NrRRI, 0, 65535));
}

bool MortaraSignature(const std::string& source) {
  const std::vector<std::string> lines = ReadFirstLines(source, 4);
  // A file of fewer than four lines never matches.
  return lines.size() == 4 && lines[3] == "Patient demographics";
}

TMortaraHeader MortaraHeader(const std::string& source) {
  TMortaraHeader h;
  const std::vector<std::string> lines = ReadFirstLines(source, kLastDemographicLine);
  auto line = [&](int number) {
    // Lines are counted from 1; a number past the lines read gives "", so a short file leaves
    // fields empty.
    return number <= static_cast<int>(lines.size()) ? lines[static_cast<size_t>(number - 1)]
                                                    : std::string();
  };
  std::string name;
  for (int n = kFirstDemographicLine; n <= kLastDemographicLine && n <= int(lines.size()); ++n) {
    const std::string label = CompactChar(StrBefore(":", line(n)), ' ');
    const std::string value = ValueOf(line(n));
    h.Labels.push_back(label + ":");
    h.Values.push_back(value);
    if (label == "Patient Name") name = value;
    // The date is appended to whatever name has been read so far, so the name's place follows the
    // order of the block.
    if (label == "Record Date") {
      name += " ; " + value;
      h.RecordDate = value;
    }
    if (label == "Start Time") h.StartTime = value;
  }
  static const CharSet slashes = CharSet::Of("/\\");
  static const CharSet kept = CharSet::Of(" -;") | CharSet::Range('0', '9') |
                              CharSet::Range('A', 'Z') | CharSet::Range('a', 'z');
  // Slashes become dashes, then only blanks, dashes, semicolons, ASCII letters and digits stay:
  // "X, Y ; 12/25/2003" gives "X Y ; 12-25-2003".
  h.Name = KeepChars(ReplaceChars(name, slashes, '-'), kept);

  // The record's line n sits at [n - 1].
  auto record = [&](int n) -> std::string& { return h.PatientRecord[static_cast<size_t>(n - 1)]; };
  // The record is taken from fixed line positions, whatever their labels say.
  record(PatientLine::Name) = ValueOf(line(6));
  record(PatientLine::ID) = ValueOf(line(7));
  record(PatientLine::Sex) = ValueOf(line(9));
  record(PatientLine::DateOfBirth) = ValueOf(line(10));
  record(PatientLine::Physician) = ValueOf(line(11));
  for (int k = 0; k < PatientLine::NoteLines; ++k)
    record(PatientLine::FirstNote + k) = "  " + CompactChar(line(12 + k), ' ');
  record(PatientLine::Assistant) = ValueOf(line(17)) + ", " + ValueOf(line(18));
  return h;
}

std::string MortaraOutputName(const std::string& source) {
  const std::filesystem::path path(source);
  std::string name = MortaraHeader(source).Name;
  // A name without a letter or digit would make a file of blanks and dashes.
  if (std::none_of(name.begin(), name.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    name = path.stem().string();
  return (path.parent_path() / (name + ".RRI")).string();
}

// A trailing "AM" or "PM" (any case) is split off, and the rest is cut at ":". For example,
// "09:05:03 PM" gives hour 9 % 12 + 12 = 21 and (21·60+5)·60+3 = 75903 s, so 75903000 ms; "12 AM"
// gives 0.
bool ReadClockTime(const std::string& text, double& msOfDay) {
  std::string t = CompactChar(text, ' ');
  int shift = -1;  // -1: 24-hour clock, 0: AM, 12: PM
  if (t.size() >= 2) {
    std::string tail = t.substr(t.size() - 2);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return std::toupper(static_cast<unsigned char>(c)); });
    if (tail == "AM" || tail == "PM") {
      shift = tail == "AM" ? 0 : 12;
      t = CompactChar(t.substr(0, t.size() - 2), ' ');
    }
  }
  const std::vector<std::string> parts = [&] {
    std::vector<std::string> v;
    std::string rest = t;
    for (;;) {
      v.push_back(StrBefore(":", rest));
      if (!CharInStr(':', rest)) break;
      rest = StrAfter(":", rest);
    }
    return v;
  }();
  // More than three parts, as in "1:2:3:4", is no time.
  if (parts.size() > 3) return false;
  double value[3] = {0, 0, 0};
  for (size_t k = 0; k < parts.size(); ++k) {
    int32_t whole = 0;
    // Only the seconds may carry a fraction.
    if (k < 2 ? !TryStrToInt(parts[k], whole) : !TryReadNumber(parts[k], value[k])) return false;
    if (k < 2) value[k] = whole;
    if (value[k] < 0) return false;
  }
  double hours = value[0];
  if (shift >= 0) {
    // With AM or PM the hour must be 1 to 12.
    if (hours < 1 || hours > 12) return false;
    hours = static_cast<int>(hours) % 12 + shift;  // 12 AM is hour 0, 12 PM hour 12
  }
  if (hours > 23 || value[1] > 59 || value[2] >= 60) return false;
  msOfDay = ((hours * 60 + value[1]) * 60 + value[2]) * 1000;
  return true;
}

TConversion ConvertMortara(const std::string& source, const TMortaraOptions& options,
                           TRRIWriter& out, const TProgress& progress) {
  // Both settings are checked before the file is opened.
  if (options.SamplingRate <= 0)
    return FailedConversion(
        "The sampling rate of Mortara files ([Mortara Format] \"sampling rate\") is " +
        std::to_string(options.SamplingRate) +
        "; nothing was converted.\r\nSet it in the settings file.");
  if (options.NrRRI <= 0)
    return FailedConversion(
        "The number of intervals of the first reference ([Mortara Format] \"nr. "
        "RRI\") is " +
        std::to_string(options.NrRRI) + "; nothing was converted.\r\nSet it in the settings file.");
  const TMortaraHeader header = MortaraHeader(source);
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return UnreadableSource(source);
  std::string line;
  bool table = false;
  while (!table && in.Next(line)) table = CompactChar(line, ' ') == kTableHead;
  if (in.Failed()) return UnreadableSource(source);
  if (!table)
    return FailedConversion("The file " + source + " holds no beat table (the line \"" +
                            kTableHead + "\"); nothing was converted.");
  // The line right after the head is skipped without being read as a row.
  in.Next(line);

  // The first beat, then the reference: the mean of the next intervals. Their
  // rows are kept to be converted with the rest.
  const double rate = options.SamplingRate;
  bool haveT0 = false;
  double t0 = 0;
  // Rows without a number as their time are passed over until the first timed one.
  while (!haveT0 && in.Next(line)) {
    const TRow row = ReadRow(line);
    haveT0 = row.HasTime;
    t0 = row.Time;
  }
  std::vector<TRow> kept;
  double sumRef = 0, last = t0;
  while (static_cast<int>(kept.size()) < options.NrRRI && in.Next(line)) {
    const TRow row = ReadRow(line);
    if (!row.HasTime) continue;
    // Each interval is (time − previous time) · 1000 / rate: at 180 Hz, samples 0 and 144 give 800
    // ms.
    sumRef += (row.Time - last) * 1000 / rate;
    last = row.Time;
    kept.push_back(row);
  }
  if (in.Failed()) return UnreadableSource(source);
  // Too few timed rows for the reference fail the whole conversion.
  if (static_cast<int>(kept.size()) < options.NrRRI)
    return FailedConversion("The beat table of the file " + source + " ends before the " +
                            std::to_string(options.NrRRI) +
                            " intervals of the first reference; nothing was converted.");
  double ref = sumRef / options.NrRRI;

  TConversion result;
  // Options are stored only once the reference could be built.
  result.StoreOptions = true;
  for (const auto& p : header.PatientRecord) result.PatientFileText += p + "\r\n";
  double startMs = 0;
  // The raw texts are tried first; only when the writer refuses them and the start time reads as a
  // clock time is the header retried with HeaderClockText.
  if (!out.WriteHeader(header.RecordDate, header.StartTime) &&
      ReadClockTime(header.StartTime, startMs))
    out.WriteHeader(header.RecordDate, HeaderClockText(startMs));

  double sum = 0;
  bool prevAbnormal = false, full = false;
  auto convert = [&](const TRow& row) {
    // t0 advances even when the interval is dropped below, so a dropped pause is not merged into
    // the next interval.
    double x = (row.Time - t0) * 1000 / rate;
    t0 = row.Time;
    // After an abnormal beat the measured interval is replaced by the reference before any check.
    if (prevAbnormal) x = ref;
    // Pauses of two seconds and more, and beats out of order, give no interval.
    if (x >= kMaxInterval || !(x > 0)) return;
    // Any label other than "0", an empty one included, counts as abnormal.
    const bool abnormal = row.Label != "0";
    // The band is rebuilt for each row from the current reference.
    const TDeviationBand band = DeviationBand(ref, options.MaxDRRI);
    if (options.RemoveEct && abnormal && !band.Holds(x)) {
      x = ref;
      sum += x;
      full = !out.WriteBeat(sum, x);
    } else {
      // A normal interval outside the band stays in the running time only.
      sum += x;
      if (!options.RemoveEct || band.HoldsStrictly(x)) full = !out.WriteBeat(sum, x);
    }
    // The reference follows every interval that got this far, written or not: with ref 800 and x
    // 780, the next ref is 780.
    ref = x;
    prevAbnormal = abnormal;
  };
  // The buffered reference rows go first, in file order, then the rest of the table.
  for (const TRow& row : kept)
    if (!full) convert(row);
  while (!full && in.Next(line)) {
    if (progress) progress(in.Percent());
    const TRow row = ReadRow(line);
    if (row.HasTime) convert(row);
  }
  if (in.Failed()) return UnreadableSource(source);
  return result;
}

TImporter MortaraImporter() {
  TImporter importer;
  importer.Kind = 13;
  // Beat times and intervals are written with two decimals, separated by a TAB.
  importer.Form = {TRRINumberForm::TwoDecimals, TRRINumberForm::TwoDecimals, '\t'};
  importer.Signature = MortaraSignature;
  importer.OutputName = MortaraOutputName;
  importer.Convert = [](const std::string& source, TRRIWriter& out, const TProgress& progress) {
    return ConvertMortara(source, MortaraOptions(), out, progress);
  };
  // The sampling rate is not written; it is read only from the settings file.
  importer.StoreOptions = [](platform::TBiggerIniFile& ini) {
    const TMortaraOptions o = MortaraOptions();
    ini.WriteBool(kSection, "remove ect", o.RemoveEct);
    ini.WriteInteger(kSection, "max. dRRI", o.MaxDRRI);
    ini.WriteInteger(kSection, "nr. RRI", o.NrRRI);
  };
  return importer;
}

}  // namespace belvaro
