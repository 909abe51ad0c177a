#include "analysis/interchange/ImportFrame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>

#include "analysis/core/Help.h"
#include "analysis/core/RRIFile.h"
#include "analysis/core/SideFiles.h"
#include "analysis/core/Variable.h"
#include "platform/IniFile.h"
#include "platform/OutputFolder.h"
#include "platform/Prompt.h"
#include "shared/DigitPairs.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace fs = std::filesystem;

namespace {

struct KindRow {
  const char* formatName;  // nullptr: built from the Finometer extension
  const char *a, *b, *f, *g;
};
const std::array<KindRow, 21> kKindRows{{
    {"a Veltrasin\u2122 RRI format", "RRI-Veltrasin_example.RRI", "RRI-L_Veltrasin_example.RRI",
     "SARRI-Veltrasin_example.RRI", ""},
    {"a Biopac\u2122 Zephyr BioHarness\u2122 CSV format", "RRI-BioHarness_example.CSV",
     "RRI-L_BioHarness_example.CSV", "", ""},
    {"a BMEYE\u2122 Nexfin\u2122 CSV format", "RRI-Nexfin_example.CSV", "RRI-L_Nexfin_example.CSV",
     "", ""},
    {"a Burdick\u2122 TXB format", "RRI-Burdick_example.TXB", "RRI-L_Burdick_example.TXB", "", ""},
    {"a Del Mar Reynolds-Pathfinder\u2122 DAT format", "RRI-DelMarReynolds_example.DAT",
     "RRI-L_DelMarReynolds_example.DAT", "", ""},
    {"a Del Mar Reynolds-Pathfinder\u2122 TXT format", "RRI-DelMarReynolds_example.TXT",
     "RRI-L_DelMarReynolds_example.DAT", "", ""},
    {nullptr, "RRI-Finometer_example.OUT", "RRI-L_Finometer-Beatscope_example.OUT", "", ""},
    {"a Freeze-Framer\u2122 format", "RRI-FreezeFramer_example.DAT",
     "RRI-L_FreezeFramer_example.DAT", "", ""},
    {"a Marquette\u2122 MIB format", "RRI-Marquette_example.MIB", "RRI-L_Marquette_example.MIB", "",
     ""},
    {"a Marquette\u2122 QRS format", "RRI-Marquette_example.QRS", "RRI-L_Marquette_example.QRS", "",
     ""},
    {"a MiniAnalysis\u2122 format", "", "", "SARRI-MiniAnalysis_example.ASC", ""},
    {"a Mini Mitter\u2122 ML2000 format", "RRI-MiniMitter_example.HR_",
     "RRI-L_MiniMitter_example.HR_", "", ""},
    {"a Mortara\u2122 TXT format", "RRI-Mortara_example.TXT", "RRI-L_Mortara_example.TXT", "", ""},
    {"an MS-Excel\u2122 CSV format", "RRI-MS-Excel_example.CSV", "RRI-L_MS-Excel_example.CSV",
     "SARRI-MS-Excel_example.CSV", "SARRI-MS-Excel_example.CSV"},
    {"a Nerve-Express\u2122 format", "RRI-NerveExpress_example.HRV",
     "RRI-L_NerveExpress_example.HRV", "", ""},
    {"a Philips\u2122 Zymed\u2122 BEA format", "RRI-Philips-Zymed_example.BEA",
     "RRI-L_Philips-Zymed_example.BEA", "", ""},
    {"a Philips\u2122 Zymed\u2122 TXT format", "RRI-Philips-Zymed_example.TXT",
     "RRI-L_Philips-Zymed_example.zip", "", ""},
    {"a Polar\u2122 format", "RRI-Polar_example.HRM", "RRI-L_Polar_example.HRM", "", ""},
    {"a PowerLab\u2122 Chart TXT format", "RRI-PowerLab_example.TXT", "RRI-L_PowerLab_example.zip",
     "SARRI-PowerLab_example.TXT", "SARRI-PowerLab_example.zip"},
    {"a Suunto\u2122 format", "RRI-Suunto_example.SDF", "RRI-L_Suunto_example.SDF", "", ""},
    {"a TEXT format", "RRI-TEXT_example.TXT", "RRI-L_TEXT_example.TXT", "SARRI-TEXT_example.TXT",
     ""},
}};

constexpr std::array<std::uint64_t, 16> kPowersOfTen = [] {
  std::array<std::uint64_t, 16> powers{};
  std::uint64_t power = 1;
  for (auto& x : powers) {
    x = power;
    power *= 10;
  }
  return powers;
}();

// The number of decimal digits of `v` (below 10^15): from the number of its
// bits, corrected by one power.
int DigitCount(std::uint64_t v) {
  const int guess = std::bit_width(v | 1) * 1233 >> 12;
  return guess + ((v | 1) >= kPowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// The digits of `v`, which has `count` of them, into `p`; returns the end.
char* PutDigits(char* p, std::uint64_t v, int count) {
  char* e = p + count;
  while (v >= 100000000) {
    auto low = static_cast<std::uint32_t>(v % 100000000);
    v /= 100000000;
    for (int k = 0; k < 4; ++k, low /= 100) {
      e -= 2;
      std::memcpy(e, &kDigitPairs[2 * (low % 100)], 2);
    }
  }
  auto w = static_cast<std::uint32_t>(v);
  for (; w >= 100; w /= 100) {
    e -= 2;
    std::memcpy(e, &kDigitPairs[2 * (w % 100)], 2);
  }
  if (w >= 10)
    std::memcpy(e - 2, &kDigitPairs[2 * w], 2);
  else
    e[-1] = static_cast<char>('0' + w);
  return p + count;
}

// The real form into `p` (room for 32 characters); returns the end.
char* PutReal23(char* p, double x) {
  if (!std::isfinite(x)) {
    const std::string_view text = std::isnan(x) ? " Nan" : (x > 0 ? " +Inf" : " -Inf");
    return std::copy(text.begin(), text.end(), p);
  }
  *p++ = x < 0 ? '-' : ' ';
  // Whole numbers below 10^15, as the times of beat lists are, have all their
  // digits in the form: the digits, zeros after them, the exponent.
  const double a = std::fabs(x);
  if (const std::uint64_t whole = a < 1e15 ? static_cast<std::uint64_t>(a) : 0;
      a < 1e15 && static_cast<double>(whole) == a) {
    const int count = DigitCount(whole);
    // The digits go over zeros one place to the right, from p[1]; then the
    // first moves before the point. Narrow stores only, and no wide load of
    // them, which would wait for them.
    std::memcpy(p + 1, "0000000000000000", 16);
    PutDigits(p + 1, whole, count);
    p[0] = p[1];
    p[1] = '.';
    p += 16;
    const char exponent[6] = {'E',
                              '+',
                              '0',
                              '0',
                              static_cast<char>('0' + (count - 1) / 10),
                              static_cast<char>('0' + (count - 1) % 10)};
    std::memcpy(p, exponent, 6);
    return p + 6;
  }
  char sci[40];
  const auto r =
      std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific, 14);
  const char* e = std::find(sci, r.ptr, 'e');
  p = std::copy(static_cast<const char*>(sci), e, p);
  int exponent = 0;
  const char* digits = e + 1 < r.ptr && e[1] == '+' ? e + 2 : e + 1;
  std::from_chars(digits, r.ptr, exponent);
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  const int magnitude = std::min(std::abs(exponent), 9999);
  for (int div = 1000; div > 0; div /= 10) *p++ = static_cast<char>('0' + magnitude / div % 10);
  return p;
}

// Finite x with two decimals, the text of printf's "%.2f" (the exact binary
// value rounded half to even), for |x| below 2^53; returns the end, or
// nullptr for larger values. Exact integer arithmetic: x = m 2^q, so 100 x
// is m 100 2^q.
char* PutTwoDecimals(char* p, double x) {
  using U128 = unsigned __int128;
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t m =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (biased ? std::uint64_t{1} << 52 : 0);
  const int q = (biased ? biased : 1) - 1075;
  if (q > 0) return nullptr;     // 2^53 and above
  std::uint64_t hundredths = 0;  // 100 |x|, rounded
  const int shift = -q;
  if (shift < 100) {
    const U128 t = static_cast<U128>(m) * 100;
    const U128 whole = shift ? t >> shift : t;
    const U128 rest = shift ? t & ((U128{1} << shift) - 1) : 0;
    const U128 half = shift ? U128{1} << (shift - 1) : 1;
    hundredths = static_cast<std::uint64_t>(whole);
    if (rest > half || (rest == half && (hundredths & 1) != 0)) ++hundredths;
  }  // else 100 |x| < 2^-40: 0.00
  if (bits >> 63) *p++ = '-';
  p = std::to_chars(p, p + 24, hundredths / 100).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + hundredths / 10 % 10);
  *p++ = static_cast<char>('0' + hundredths % 10);
  return p;
}

// One number of a data line into `p` (room for 340 characters); returns the end.
char* PutNumber(char* p, double x, TRRINumberForm form) {
  switch (form) {
    case TRRINumberForm::Whole: {
      const std::int64_t whole = Round(x);
      // Intervals of a beat list, the usual case, without the general path.
      if (whole >= 0 && whole < 1000000000000000)
        return PutDigits(p, static_cast<std::uint64_t>(whole),
                         DigitCount(static_cast<std::uint64_t>(whole)));
      return std::to_chars(p, p + 32, whole).ptr;
    }
    case TRRINumberForm::Real23:
      return PutReal23(p, x);
    case TRRINumberForm::TwoDecimals:
      break;
  }
  if (!std::isfinite(x)) {
    const std::string text = FloatStr(x, 0, 2);
    return std::copy(text.begin(), text.end(), p);
  }
  if (char* end = PutTwoDecimals(p, x)) return end;
  return std::to_chars(p, p + 330, x, std::chars_format::fixed, 2).ptr;
}

// The interval text as the RRI reader reads it (a leading blank, '.' as the
// decimal point): true when it gives a positive number.
bool ReadsAsPositive(std::string_view text) {
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && value > 0;
}

}  // namespace

TKindExamples KindExamples(int kind) {
  kind = std::clamp(kind, 1, 21);
  const KindRow& row = kKindRows[static_cast<size_t>(kind - 1)];
  TKindExamples k;
  k.FormatName = row.formatName
                     ? row.formatName
                     : "a Finometer\u2122 " + ImportOptions.FinometerExtension + " format";
  k.Examples = {row.a, row.b, row.f, row.g, "", InputKindHelpSection(kind)};
  return k;
}

std::string ImportOutputName(const std::string& sourceFile) {
  fs::path path(sourceFile);
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  return (path.parent_path() / (stem + ".RRI")).string();
}

bool SameFile(const std::string& sourceFile, const std::string& outputFile) {
  std::error_code ec;
  if (fs::exists(outputFile, ec) && fs::equivalent(sourceFile, outputFile, ec)) return true;
  return fs::weakly_canonical(sourceFile, ec) == fs::weakly_canonical(outputFile, ec) && !ec;
}

std::string RealDefaultText(double x) {
  char buffer[40];
  return std::string(buffer, PutReal23(buffer, x));
}

bool TryReadNumber(std::string_view text, double& value) {
  return TryStrToFloatAnyDecimal(text, value);
}

std::string HeaderClockText(double msOfDay) {
  constexpr int64_t msPerDay = 86400000;
  int64_t ms = Round(msOfDay) % msPerDay;
  if (ms < 0) ms += msPerDay;
  return std::to_string(ms / 3600000) + ":" + std::to_string(ms / 60000 % 60) + ":" +
         std::to_string(ms / 1000 % 60);
}

// ---- TRRIWriter ----------------------------------------------------------------------------

namespace {
// The lines of an RRI file go to the disk in blocks of this size, each one
// write and one request that the disk start on it. Measured on a day's beat
// list, the import's CPU falls as the block grows, up to about 1 MiB.
constexpr std::size_t kWriteBlock = std::size_t{1} << 20;
// The longest data line: two numbers of at most 330 characters, the
// separator, CR LF.
constexpr std::size_t kMaxLine = 720;
// The block holds a line more than it writes at once.
constexpr std::size_t kBlockRoom = kWriteBlock + kMaxLine;

// One data line into `p`; returns the end.
char* PutBeatLine(char* p, double timeMs, double rrMs, const TRRILineForm& form) {
  p = PutNumber(p, timeMs, form.Time);
  *p++ = form.Separator;
  p = PutNumber(p, rrMs, form.RR);
  *p++ = '\r';
  *p++ = '\n';
  return p;
}
}  // namespace

TRRIWriter::TRRIWriter() : block_(std::make_unique_for_overwrite<char[]>(kBlockRoom)) {}
TRRIWriter::~TRRIWriter() = default;

bool TRRIWriter::Put(std::string_view text) {
  if (text.size() > kBlockRoom - blockUsed_) {
    if (!WriteBlock()) return false;
    if (text.size() > kBlockRoom) return file_.Write(text);
  }
  std::memcpy(block_.get() + blockUsed_, text.data(), text.size());
  blockUsed_ += text.size();
  return blockUsed_ < kWriteBlock || WriteBlock();
}

bool TRRIWriter::WriteBlock() {
  const bool ok = file_.Write(std::string_view(block_.get(), blockUsed_));
  blockUsed_ = 0;
  return ok;
}

void TRRIWriter::SetForm(const TRRILineForm& form) {
  // The lines given so far are formed already and keep their form.
  form_ = form;
}

void TRRIWriter::Discard() {
  blockUsed_ = 0;
  file_.Discard();
}

bool TRRIWriter::Open(const std::string& fileName, const TRRILineForm& form, std::string* error) {
  blockUsed_ = 0;
  form_ = form;
  fileName_ = fileName;
  beats_ = 0;
  full_ = false;
  unstorable_ = false;
  loadable_ = false;
  return file_.Open(fileName, error);
}

bool TRRIWriter::WriteHeader(const std::string& dateText, const std::string& timeText) {
  if (!HeaderReadsBack(dateText, timeText)) return false;
  return Put(dateText + "\t" + timeText + "\r\n");
}

bool HeaderReadsBack(const std::string& dateText, const std::string& timeText) {
  // The reader's own test: the blank-compacted line, cut at its one TAB.
  const std::string line = CompactChar(dateText + "\t" + timeText, ' ');
  if (std::count(line.begin(), line.end(), '\t') != 1 ||
      line.find_first_of("\r\n") != std::string::npos)
    return false;
  const std::string time = StrAfter("\t", line);
  double days = 0;
  return PassesHeaderTimeTest(time) && ParseTimeOfDay(NormaliseHeaderTime(time), days);
}

bool TRRIWriter::WriteBeat(double timeMs, double rrMs) {
  if (beats_ >= RRIBeatCapacity) {
    full_ = true;
    return false;
  }
  // The RRI reader holds intervals in single precision: one beyond its range
  // would load as another value, so the conversion stops and the file is not
  // written.
  if (!(std::fabs(rrMs) <= std::numeric_limits<float>::max())) {
    unstorable_ = true;
    return false;
  }
  ++beats_;
  if (!loadable_) loadable_ = rrMs > 0 && !WritesAsZero(rrMs);
  blockUsed_ = static_cast<std::size_t>(
      PutBeatLine(block_.get() + blockUsed_, timeMs, rrMs, form_) - block_.get());
  return blockUsed_ < kWriteBlock || WriteBlock();
}

bool TRRIWriter::WritesAsZero(double rrMs) const {
  if (!(rrMs > 0) || !std::isfinite(rrMs)) return false;
  char text[340];
  const char* end = PutNumber(text, rrMs, form_.RR);
  return !ReadsAsPositive(std::string_view(text, static_cast<size_t>(end - text)));
}

bool TRRIWriter::Commit(std::string* error) {
  if (unstorable_) {
    Discard();
    if (error)
      *error = "The file " + fileName_ + " holds an RR interval beyond what an RRI file can hold.";
    return false;
  }
  WriteBlock();  // a failed write is reported by Commit
  return file_.Commit(error);
}

// ---- Line reading ------------------------------------------------------------------------------

bool OpenImportSource(platform::TextLineReader& in, const std::string& source) {
  in.SetRules(ImportLineRules);
  std::string error;
  return in.Open(source, error);
}

std::vector<std::string> ReadFirstLines(const std::string& fileName, int count) {
  std::vector<std::string> lines;
  platform::TextLineReader reader;
  if (!OpenImportSource(reader, fileName)) return lines;
  std::string_view line;
  while (static_cast<int>(lines.size()) < count && reader.Next(line)) lines.emplace_back(line);
  return lines;
}

bool OpenAfterOffset(platform::TextLineReader& in, const std::string& source, int64_t offset) {
  if (!OpenImportSource(in, source)) return false;
  std::string_view line;
  for (int64_t k = 0; k < offset && in.Next(line); ++k) {
  }
  return true;
}

TConversion ProbeColumns(platform::TextLineReader& in, const std::string& source, int64_t offset,
                         int probeLines,
                         const std::function<void(const std::string& first)>& layout,
                         const std::function<bool(const std::string& line)>& probe,
                         const TConversion& unreadable) {
  if (!OpenAfterOffset(in, source, offset)) return unreadable;
  std::string line;
  if (!in.Next(line) && in.Failed()) return unreadable;
  layout(line);
  bool found = false;
  for (int tried = 0; (probeLines < 0 || tried < probeLines) && !found && in.Next(line); ++tried)
    found = probe(line);
  if (in.Failed()) return unreadable;
  TConversion result;
  if (!found) {
    result.Result = TConversion::Outcome::NotCompatible;
    result.Message = "or the parameters were set incorrectly.";
    return result;
  }
  result.StoreOptions = true;
  if (!OpenAfterOffset(in, source, offset)) return unreadable;
  return result;
}

std::string InvalidEntryText(const std::string& name, double minimum, double maximum) {
  return "Invalid " + name + " entry!\r\n(" + name + " must be in the range of " +
         std::to_string(Trunc(minimum)) + " to " + std::to_string(Trunc(maximum)) + ")";
}

TConversion FailedConversion(std::string message) {
  TConversion result;
  result.Result = TConversion::Outcome::Failed;
  result.Message = std::move(message);
  return result;
}

TConversion UnreadableSource(const std::string& source) {
  return FailedConversion("Cannot read file " + source + ".");
}

// ---- RunImport ----------------------------------------------------------------------------------

namespace {

// Ends the busy state however the import leaves.
struct BusyScope {
  explicit BusyScope(TImportHost& host) : host_(host) {
    if (host_.Busy) host_.Busy(true);
  }
  ~BusyScope() {
    if (host_.Busy) host_.Busy(false);
  }
  TImportHost& host_;
};

bool Refuse(const TImporter& importer, TImportHost& host, const std::string& remark) {
  const TKindExamples k = KindExamples(importer.Kind);
  if (host.ShowExMessage)
    host.ShowExMessage(IsExamplePlaceholder(CurrentFileName), k.FormatName, remark, k.Examples);
  return true;
}

bool Fail(const std::string& message) {
  platform::CurrentPrompt().Error(message);
  return true;
}

}  // namespace

TConversion BadLineFailure(const std::string& source, int64_t lineNumber, const std::string& what) {
  TConversion result;
  result.Result = TConversion::Outcome::Failed;
  result.Message = "Line " + std::to_string(lineNumber) + " of the file " + source + " " + what +
                   "; nothing was converted.";
  return result;
}

bool RunImport(const TImporter& importer, TImportHost& host) {
  const std::string source = CurrentFileName;
  if (!FileCanBeOpened(source)) return Fail("Cannot open file " + source + ".");
  if (importer.Signature && !importer.Signature(source)) return Refuse(importer, host, "");
  if (importer.CheckSource)
    if (const std::string refusal = importer.CheckSource(source); !refusal.empty())
      return Fail(refusal);
  for (;;) {
    if (host.AskOptions && !host.AskOptions(source)) return true;
    if (!importer.CheckOptions) break;
    const std::string refusal = importer.CheckOptions(source);
    if (refusal.empty()) {
      if (importer.StoreOptions && host.Settings) importer.StoreOptions(*host.Settings);
      break;
    }
    // Without a dialog the same options would be refused again.
    if (!host.AskOptions) return Fail(refusal);
    platform::CurrentPrompt().Error(refusal);
  }

  const std::string planned =
      importer.OutputName ? importer.OutputName(source) : ImportOutputName(source);
  if (SameFile(source, planned))
    return Fail("The converted file would replace its own source:\r\n\r\n" + source +
                "\r\n\r\nRename the source file or give it another extension.");
  const std::string output = platform::JeCD(planned, true, ResultsFolder, host.ReadOnlyFolder);
  if (SameFile(source, output))
    return Fail("The converted file would replace its own source:\r\n\r\n" + source);

  BusyScope busy(host);
  TRRIWriter writer;
  std::string error;
  if (!writer.Open(output, importer.Form, &error)) return Fail(error);
  int shown = -1;
  const TProgress progress = [&](int percent) {
    if (percent > shown && host.Progress) host.Progress(percent);
    shown = std::max(shown, percent);
  };
  // The lines are formed and written on this thread as the source is
  // converted: a second thread's hand-over cost more than it saved, whatever
  // the size, since the disk sets the pace.
  TConversion result = importer.Convert(source, writer, progress);
  if (result.StoreOptions && importer.StoreOptions && host.Settings)
    importer.StoreOptions(*host.Settings);
  switch (result.Result) {
    case TConversion::Outcome::NotCompatible:
      writer.Discard();
      return Refuse(importer, host, result.Message);
    case TConversion::Outcome::Failed:
      writer.Discard();
      return Fail(result.Message);
    case TConversion::Outcome::Converted:
      break;
  }
  if (!writer.Loadable()) {
    writer.Discard();
    return Fail("The file " + source + " holds no RR intervals; nothing was converted.");
  }
  if (!writer.Commit(&error)) return Fail(error);
  auto side = [&](const std::string& text, const char* extension) {
    if (text.empty()) return;
    const std::string name = SideFileName(output, extension);
    std::string sideError;
    if (!platform::WriteFileAtomically(name, text, &sideError))
      result.Warnings.push_back(sideError);
  };
  side(result.MarkerFileText, "ema");
  if (result.ReplaceMarkerFile && result.MarkerFileText.empty()) {
    const std::string name = SideFileName(output, "ema");
    std::error_code ec;
    if (!fs::remove(name, ec) && ec) result.Warnings.push_back("Cannot delete " + name + ".");
  }
  side(result.PatientFileText, "rec");
  if (writer.CapacityReached())
    result.Warnings.push_back(
        "The file holds more beats than the program can take; only the first " +
        std::to_string(RRIBeatCapacity) + " were converted.");
  for (const auto& w : result.Warnings) {
    platform::CurrentPrompt().Beep();
    platform::CurrentPrompt().Message(platform::PromptKind::Warning, w);
  }
  CurrentFileName = output;
  return false;
}

}  // namespace belvaro
