/*
 * Reads Polar HRM text files into beats and event markers. ReadPolarHead scans the lines up to
 * "[HRData]" for the date, start time and interval. PolarSampledDataRefusal turns an interval
 * other than the R-R value into a refusal text. ConvertPolar opens the file again, collects lap
 * times and notes from "[IntTimes]" and "[IntNotes]", then writes one beat for each positive value
 * in the data to the TRRIWriter. Lap times, less the start delay, become the marker text of the
 * result. The format option sits in a common preference slot that PolarImporter reads at each
 * conversion.
 */
#include "analysis/interchange/PolarHRM.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/MonitorText.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

const char* const kDataSection = "[HRData]";
constexpr int kPreviewLines = 10;

// "20040315" becomes "2004/03/15"; a value with separators, or one too short
// for the eight-digit form, stays as it is.
std::string DateText(const std::string& value) {
  // A value holding '/' or '-' counts as already formatted, and a short one is returned unchanged,
  // so the slicing only runs on eight characters or more: "20040315" gives "2004/03/15".
  if (CharInStr('/', value) || CharInStr('-', value) || value.size() < 8) return value;
  return value.substr(0, 4) + "/" + value.substr(4, 2) + "/" + value.substr(6, 2);
}

// A lap time h:mm:ss.s (the text before the first TAB) in ms.
double LapMs(const std::string& line) {
  const std::string t = StrBefore("\t", line);
  const double seconds = StrToFloatAnyDecimal(StrAfterLast(":", t));
  const double hours = StrToFloatAnyDecimal(StrBefore(":", t));
  const double minutes = StrToFloatAnyDecimal(StrAfter(":", StrBeforeLast(":", t)));
  // For "1:02:03.5", hours come from the text before the first ':' (1), minutes from between the
  // first and last ':' (2), seconds from after the last (3.5), giving (3600 + 120 + 3.5) * 1000 =
  // 3723500 ms.
  return (hours * 3600 + minutes * 60 + seconds) * 1000;
}

}  // namespace

// The slot being on selects format 1 (heart rate in bpm); off selects 0 (RR intervals in ms).
int PolarDataFormat() { return SlotOn(Common::Import::PolarDataFormat) ? 1 : 0; }

// Any value other than 1 is stored as 0, so an unknown format falls back to RR intervals.
void SetPolarDataFormat(int format) { Slot(Common::Import::PolarDataFormat) = format == 1 ? 1 : 0; }

TPolarHead ReadPolarHead(const std::string& source) {
  TPolarHead head;
  platform::TextLineReader in;
  // An unreadable source gives the default head, so HasData stays false and the signature test
  // rejects the file.
  if (!OpenImportSource(in, source)) return head;
  std::string raw;
  while (in.Next(raw)) {
    const std::string line = MonitorLine(raw);
    const std::string key = LineKey(line);
    if (key == "Date") head.DateText = DateText(LineValue(line));
    // The start time is cut at the first '.', dropping fractions of a second.
    if (key == "StartTime") head.StartTimeText = StrBefore(".", LineValue(line));
    if (key == "Interval") head.IntervalText = LineValue(line);
    // The scan stops at the data section, so keys after it are never read and the beat lines are
    // never scanned here.
    if (line == kDataSection) {
      head.HasData = true;
      break;
    }
  }
  return head;
}

std::string PolarSampledDataRefusal(const std::string& source, const TPolarHead& head) {
  // A missing interval, or the R-R value, means beat data, and the empty text lets the conversion
  // go on.
  if (head.IntervalText.empty() || head.IntervalText == PolarRRInterval) return {};
  const std::string interval = "(Interval=" + head.IntervalText + ")";
  double seconds = 0;
  // A value that is no positive number (NaN too fails the test) gives the "no beat-by-beat data"
  // text; a positive one is a sampling period, so "Interval=5" reports samples taken every 5 s.
  if (!TryStrToFloat(head.IntervalText, seconds) || !(seconds > 0))
    return "The file " + source + " holds no beat-by-beat data " + interval +
           ". Nothing was converted.";
  return "The file " + source + " holds heart-rate samples taken every " + head.IntervalText +
         " s " + interval +
         ", not beats: read as RR intervals or as heart rates, they would make up beats that "
         "never were. Nothing was converted.";
}

std::vector<std::string> PolarPreview(const std::string& source) {
  std::vector<std::string> lines;
  platform::TextLineReader in;
  std::string line;
  if (OpenImportSource(in, source))
    while (in.Next(line))
      if (MonitorLine(line) == kDataSection) break;
  // The preview always begins with the section name and ends with the "etc." line, even when fewer
  // than kPreviewLines lines follow; those lines are shown as read, without MonitorLine.
  lines.push_back(kDataSection);
  for (int k = 0; k < kPreviewLines && in.Next(line); ++k) lines.push_back(line);
  lines.push_back("... etc. ...");
  return lines;
}

TConversion ConvertPolar(const std::string& source, int format, TRRIWriter& out,
                         const TProgress& progress) {
  TConversion result;
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return BadLineFailure(source, 1, "cannot be read");
  const TPolarHead head = ReadPolarHead(source);
  if (std::string refusal = PolarSampledDataRefusal(source, head); !refusal.empty())
    return FailedConversion(std::move(refusal));
  // The header is written only after the refusal check, so a refused file leaves the writer
  // untouched.
  out.WriteHeader(head.DateText, head.StartTimeText);

  std::vector<double> lapMs;
  std::vector<std::string> notes;  // by lap number - 1
  bool tooManyLaps = false;
  double startDelay = 0;
  int64_t lineNumber = 0;
  std::string raw, line;
  // next keeps lineNumber equal to the count of lines read so far, so each failure names the line
  // just read.
  auto next = [&] {
    if (!in.Next(raw)) return false;
    ++lineNumber;
    line = MonitorLine(raw);
    return true;
  };
  bool inData = false;
  // A lap or note section ends at an empty line; it never swallows the data.
  auto sectionLine = [&] { return next() && !line.empty() && line != kDataSection; };
  // Before the data, only StartDelay, lap times and notes are taken; lines of other sections are
  // skipped until inData is set.
  while (!inData && next()) {
    if (line == kDataSection) {
      inData = true;
    } else if (LineKey(line) == "StartDelay") {
      // StartDelay is subtracted only from laps read after it, so it shifts the laps only when it
      // comes before "[IntTimes]".
      if (!TryStrToFloat(LineValue(line), startDelay))
        return BadLineFailure(source, lineNumber, "holds no number of ms after \"StartDelay=\"");
    } else if (line == "[IntTimes]") {
      while (sectionLine()) {
        // Lines without ':' are not lap times and are skipped.
        if (!CharInStr(':', line)) continue;
        // Laps past MaxMarkers only raise the warning, and the loop keeps reading so the whole
        // section is used up.
        if (static_cast<int>(lapMs.size()) == MaxMarkers) {
          tooManyLaps = true;
          continue;
        }
        lapMs.push_back(LapMs(line) - startDelay);
      }
      // sectionLine may have stopped on "[HRData]" itself; without this check the outer loop would
      // read past that line and the data would be taken as a stray section.
      inData = line == kDataSection;
    } else if (line == "[IntNotes]") {
      while (sectionLine()) {
        int32_t lap = 0;
        // A note line whose first field is no whole number fails the whole conversion.
        if (!TryStrToInt(StrBefore("\t", line), lap))
          return BadLineFailure(source, lineNumber, "holds no lap number before its note");
        // A note of a lap that is not in the file has no marker.
        if (lap < 1 || lap > MaxMarkers) continue;
        // notes grows to the highest lap seen and gaps stay empty: a note for lap 3 alone gives
        // {"", "", text}.
        if (static_cast<int>(notes.size()) < lap) notes.resize(static_cast<size_t>(lap));
        notes[static_cast<size_t>(lap - 1)] = StrAfter("\t", line).substr(0, MarkerTextLength);
      }
      inData = line == kDataSection;
    }
  }

  // sum is the beat time in ms: each beat's interval is added before that beat is written.
  double sum = 0;
  while (next()) {
    if (BlankLine(line)) continue;
    double x = 0;
    if (!FirstNumber(line, x)) return BadLineFailure(source, lineNumber);
    // Format 1 turns a heart rate into an interval: 75 bpm gives 60000 / 75 = 800 ms.
    if (format == 1 && x > 0) x = 60000 / x;
    // A zero is no beat; nothing at or below zero is an interval.
    if (x <= 0 || !std::isfinite(x)) continue;
    sum += x;
    // A false return from WriteBeat ends the data loop; the laps are still turned into markers
    // below.
    if (!out.WriteBeat(sum, x)) break;
    if (progress) progress(in.Percent());
  }
  // A read error is reported at the line after the last one read successfully.
  if (in.Failed()) return BadLineFailure(source, lineNumber + 1, "cannot be read");

  // Each marker line is the lap time rounded to whole ms, a TAB, the lap's note or nothing, and
  // CRLF: 3723500 with the note "top" gives "3723500\ttop\r\n".
  for (size_t k = 0; k < lapMs.size(); ++k)
    result.MarkerFileText += std::to_string(Round(lapMs[k])) + "\t" +
                             (k < notes.size() ? notes[k] : std::string()) + "\r\n";
  if (tooManyLaps)
    result.Warnings.push_back("The file " + source + " holds more than " +
                              std::to_string(MaxMarkers) + " lap times; the laps after the first " +
                              std::to_string(MaxMarkers) + " have no marker.");
  return result;
}

TImporter PolarImporter() {
  TImporter importer;
  importer.Kind = 18;
  // A file is taken as kind 18 when its head holds a "[HRData]" line.
  importer.Signature = [](const std::string& source) { return ReadPolarHead(source).HasData; };
  importer.Convert = [](const std::string& source, TRRIWriter& out, const TProgress& progress) {
    // The format is read at call time, so a changed option applies to the next conversion.
    return ConvertPolar(source, PolarDataFormat(), out, progress);
  };
  importer.CheckSource = [](const std::string& source) {
    // CheckSource gives the same refusal text ConvertPolar fails with, without converting
    // anything.
    return PolarSampledDataRefusal(source, ReadPolarHead(source));
  };
  return importer;
}

}  // namespace belvaro
