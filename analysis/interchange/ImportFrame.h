#pragma once
// What every importer shares: the format names and example files of the input
// kinds, the output naming, the RRI writer in the forms the importers use, a
// line reader, and the course of one import from the signature test to the
// finished RRI file. An importer itself is only a signature test and a
// conversion (and, where it has options, a dialog in the window half).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/ExMessage.h"
#include "platform/AtomicFile.h"
#include "platform/TextLines.h"

namespace platform {
class TBiggerIniFile;
}

namespace belvaro {

// ---- Input kinds -------------------------------------------------------------------
// The format name and the example files that the information box names when a
// file is not of kind `kind` (1..21).
struct TKindExamples {
  std::string FormatName;
  TExampleFiles Examples;
};
TKindExamples KindExamples(int kind);

// ---- Output naming ------------------------------------------------------------------
// The RRI file of a source: the extension of the file-name part replaced by
// "RRI" (appended when the name has none); folders with dots keep them.
std::string ImportOutputName(const std::string& sourceFile);
// True when writing `outputFile` would replace `sourceFile` itself.
bool SameFile(const std::string& sourceFile, const std::string& outputFile);

// ---- Numbers -----------------------------------------------------------------------
// The 23-character real form some importers write: a blank or '-', one digit,
// '.', 14 digits, 'E', the exponent's sign and 4 digits (812 gives
// " 8.12000000000000E+0002").
std::string RealDefaultText(double x);
// The whole of `text` read as a number with '.' or ',' as the decimal point,
// whatever the locale; false for anything else.
bool TryReadNumber(std::string_view text, double& value);
// A time of day from ms since midnight (days past are dropped), as hours,
// minutes and seconds without leading zeros: 36000000 gives "10:0:0".
std::string HeaderClockText(double msOfDay);

// ---- RRI writer ----------------------------------------------------------------------
enum class TRRINumberForm {
  TwoDecimals,  // 812.00
  Whole,        // 812
  Real23,       //  8.12000000000000E+0002
};
struct TRRILineForm {
  TRRINumberForm Time = TRRINumberForm::TwoDecimals;
  TRRINumberForm RR = TRRINumberForm::TwoDecimals;
  char Separator = '\t';
};

// Beats an RRI file can bring into the program (indices 0..MaxBeats).
inline constexpr int64_t RRIBeatCapacity = 1000001;

// Writes an RRI file whole or not at all: lines go to a temporary that
// replaces the target only on Commit. Beats past the program's capacity are
// refused (WriteBeat returns false) so that a conversion can stop.
class TRRIWriter {
 public:
  TRRIWriter();
  ~TRRIWriter();
  bool Open(const std::string& fileName, const TRRILineForm& form, std::string* error);
  // A format whose layouts write different forms sets its own before the
  // first line.
  void SetForm(const TRRILineForm& form);
  // The first line "date TAB time". A line whose time would not read back as
  // a time of day is left out (false), since the reader would take it for a
  // beat.
  bool WriteHeader(const std::string& dateText, const std::string& timeText);
  // One data line: cumulative time and RR interval, both in ms.
  bool WriteBeat(double timeMs, double rrMs);
  int64_t BeatCount() const { return beats_; }
  // True once a line holds an interval that the RRI reader reads as positive:
  // the reader drops the lines before the first one, so a file without one
  // would not load (an interval written as "0.00" or "0" is not one).
  bool Loadable() const { return loadable_; }
  // True when the positive interval `rrMs` would be written as a text that
  // reads as 0 ("0.00" below 0.005 ms, "0" below 0.5 ms in whole numbers).
  bool WritesAsZero(double rrMs) const;
  bool CapacityReached() const { return full_; }
  bool Commit(std::string* error);
  void Discard();

  const std::string& FileName() const { return fileName_; }

 private:
  // Adds text to the lines not yet written; they go to the file in large
  // blocks. False once a write has failed.
  bool Put(std::string_view text);
  // Writes the block. False once a write has failed.
  bool WriteBlock();
  platform::AtomicFileWriter file_;
  // The text and lines not yet written: the lines are formed in it as the
  // beats come, and it goes to the file when full.
  std::unique_ptr<char[]> block_;
  std::size_t blockUsed_ = 0;
  TRRILineForm form_;
  std::string fileName_;
  int64_t beats_ = 0;
  bool full_ = false;
  bool unstorable_ = false;  // an interval the RRI reader could not hold
  bool loadable_ = false;
};

// True when the RRI reader takes "dateText TAB timeText" as the header line.
bool HeaderReadsBack(const std::string& dateText, const std::string& timeText);

// ---- Line reading --------------------------------------------------------------------
// The line rules of every importer: CR LF, LF and a lone CR end a line; a
// line longer than 1 MiB keeps its first 1 MiB.
inline constexpr platform::TextLineRules ImportLineRules{true, true, std::size_t{1} << 20};

// Opens `in` on an import source with ImportLineRules; false when the file
// cannot be opened.
bool OpenImportSource(platform::TextLineReader& in, const std::string& source);
// The same, then passes over the first `offset` lines.
bool OpenAfterOffset(platform::TextLineReader& in, const std::string& source, int64_t offset);

// The first `count` lines of a file (fewer when it is shorter), as they stand.
std::vector<std::string> ReadFirstLines(const std::string& fileName, int count);

// ---- Option dialogs ------------------------------------------------------------------
// The text of an invalid numeric entry in an option dialog; the limits are
// written as whole numbers ("Invalid GAIN entry!\r\n(GAIN must be in the
// range of 0 to 100000)").
std::string InvalidEntryText(const std::string& name, double minimum, double maximum);

// ---- One import ------------------------------------------------------------------------
using TProgress = std::function<void(int percent)>;

// What a conversion reports back to the frame.
struct TConversion {
  enum class Outcome { Converted, NotCompatible, Failed };
  Outcome Result = Outcome::Converted;
  std::string Message;          // Failed: the error text; NotCompatible: the box's remark
  bool StoreOptions = false;    // the kind's settings section is to be written
  std::string MarkerFileText;   // an event-marker file beside the output, when not empty
  std::string PatientFileText;  // a patient-record file beside the output, when not empty
  std::vector<std::string> Warnings;
  // An older marker file beside the output goes, also when none is written.
  bool ReplaceMarkerFile = false;
};

// A conversion that failed with `message`.
TConversion FailedConversion(std::string message);
// A conversion that failed reading its source.
TConversion UnreadableSource(const std::string& source);

// An importer: the test of the file's layout and the conversion into the
// writer the frame opened. The frame owns everything else.
struct TImporter {
  int Kind = 0;
  TRRILineForm Form;
  // The RRI file of a source; empty: ImportOutputName.
  std::function<std::string(const std::string& source)> OutputName;
  // True when the file has the layout of the kind.
  std::function<bool(const std::string& source)> Signature;
  // Refuses a file of the kind's layout that holds no beats in any reading,
  // before its options are asked: an empty text passes; otherwise the text
  // is shown, nothing is written and the open dialog comes again.
  std::function<std::string(const std::string& source)> CheckSource;
  std::function<TConversion(const std::string& source, TRRIWriter& out, const TProgress& progress)>
      Convert;
  // Writes the kind's settings section (after the options were confirmed).
  std::function<void(platform::TBiggerIniFile& settings)> StoreOptions;
  // Tries the confirmed options on the file before anything is written: an
  // empty text passes and the settings section is written; otherwise the
  // text is shown and the options step runs again.
  std::function<std::string(const std::string& source)> CheckOptions;
};

// A data line that cannot be read: the failure naming the file and the line
// (counted from 1).
TConversion BadLineFailure(const std::string& source, int64_t lineNumber,
                           const std::string& what = "is not a number");

// The first pass of a column importer: `in` is opened on `source` and passes
// over `offset` lines; the next line (empty when none) goes to `layout`, which
// takes the file's columns from it; then up to `probeLines` further lines (-1:
// all) go to `probe` until one holds a value. When one does, `in` is opened
// again and stands after the offset lines, ready for the conversion, and the
// result is a conversion that stores its options; when none does, the file is
// not compatible ("or the parameters were set incorrectly."); when it cannot
// be read, `unreadable`.
TConversion ProbeColumns(platform::TextLineReader& in, const std::string& source, int64_t offset,
                         int probeLines,
                         const std::function<void(const std::string& first)>& layout,
                         const std::function<bool(const std::string& line)>& probe,
                         const TConversion& unreadable);

// What the program around the import provides.
struct TImportHost {
  // The information box for a file that is not of the kind.
  std::function<void(bool isPlaceholder, const std::string& formatName, const std::string& remark,
                     const TExampleFiles& examples)>
      ShowExMessage;
  // The options dialog of the kind; false when the user went back. Empty for
  // a kind without options.
  std::function<bool(const std::string& source)> AskOptions;
  // Conversion under way (busy cursor, progress bar) and its end.
  std::function<void(bool busy)> Busy;
  TProgress Progress;
  platform::TBiggerIniFile* Settings = nullptr;
  // Replaces the read-only-folder test of the output redirection (tests).
  std::function<bool(const std::filesystem::path&)> ReadOnlyFolder;
};

// The whole import of CurrentFileName by `importer`. Returns true when the
// open dialog is to be shown again (file refused, Back, an error); false when
// the RRI file is written and CurrentFileName names it. Errors reach the user
// through the current prompt; nothing is left behind on a failure.
bool RunImport(const TImporter& importer, TImportHost& host);

}  // namespace belvaro
