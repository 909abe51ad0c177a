/*
 * Fuzz targets for the readers, hand-over files, settings files, R-wave detector, Lomb input and
 * importers, each a function that writes the fuzzer's bytes into a per-process scratch folder,
 * runs the code under test on that file and ends through Require or Broken when a stated invariant
 * fails. Most targets first strip up to four option bytes with TakeOptions and map them bit by bit
 * onto reader, detector or importer settings, so one input also picks its configuration. The
 * kTargets table binds each name to its entry, its option-byte count and its seed patterns.
 * FindFuzzTarget looks names up in that table, and SeedInputs turns the patterns into seed inputs
 * prefixed with that many zero option bytes. All entries share the one scratch folder and empty it
 * first, and the analysis program's global arrays are reset only once per process.
 */
#include "fuzz/FuzzTargets.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>

#include "analysis/core/RRIFile.h"
#include "analysis/core/Settings.h"
#include "analysis/core/SideFiles.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/BeatFiles.h"
#include "analysis/interchange/Burdick.h"
#include "analysis/interchange/ColumnText.h"
#include "analysis/interchange/CsvColumns.h"
#include "analysis/interchange/DelMarReynolds.h"
#include "analysis/interchange/ImportFrame.h"
#include "analysis/interchange/MiniMitter.h"
#include "analysis/interchange/Mortara.h"
#include "analysis/interchange/PolarHRM.h"
#include "analysis/interchange/PowerLabChart.h"
#include "analysis/interchange/SuuntoSDF.h"
#include "analysis/interchange/Zymed.h"
#include "platform/IniFile.h"
#include "platform/Prompt.h"
#include "prep/core/DetectionRun.h"
#include "prep/core/Repository.h"
#include "prep/core/Settings.h"
#include "prep/core/Variable.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/AcqFormat.h"
#include "prep/readers/AdcSeparator.h"
#include "prep/readers/BinFormat.h"
#include "prep/readers/CodasFormat.h"
#include "prep/readers/CsvFormat.h"
#include "prep/readers/DataquestFormat.h"
#include "prep/readers/DsiAsciiFormat.h"
#include "prep/readers/DsiFormat.h"
#include "prep/readers/EdfFormat.h"
#include "prep/readers/MedNaticFormat.h"
#include "prep/readers/MitReader.h"
#include "prep/readers/MortaraFormat.h"
#include "prep/readers/Poly5Format.h"
#include "prep/readers/RawFormat.h"
#include "prep/readers/SonFormat.h"
#include "prep/readers/TextFormat.h"
#include "prep/readers/UndescribedFormats.h"
#include "prep/readers/VagusFormat.h"
#include "prep/readers/VitaportFormat.h"
#include "prep/readers/WavFormat.h"
#include "programs/lomb/Lomb.h"
#include "shared/Numbers.h"

namespace fuzz {

// Prints the broken invariant and flushes stderr before abort, since std::abort does not flush
// stdio streams; abort raises SIGABRT, which libFuzzer records as a crash together with the input
// that caused it.
[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

namespace {

// ---- Scratch folder --------------------------------------------------------------------
// Every input is written into one folder in RAM (BELVARO_FUZZ_DIR, else
// /dev/shm), emptied before each input.
void RemoveScratch();

// The lambda runs on the first call only (function-local static), so every input in the process
// shares one folder; create_directories throws a filesystem_error if the folder cannot be made.
const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    fs::path base;
    // An empty BELVARO_FUZZ_DIR counts as unset and falls through to /dev/shm, then to the system
    // temporary folder.
    if (const char* env = std::getenv("BELVARO_FUZZ_DIR"); env && *env)
      base = env;
    else if (fs::is_directory("/dev/shm"))
      base = "/dev/shm";
    else
      base = fs::temp_directory_path();
    // The process id keeps parallel jobs in the same base folder apart: pid 4242 with no variable
    // set gives /dev/shm/belvaro-fuzz-4242.
    fs::path f = base / ("belvaro-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  // Registered after the folder exists, so it runs while the folder's name
  // is still there: the folder is in RAM and goes when the process ends.
  static const bool cleanup = (std::atexit(RemoveScratch), true);
  (void)cleanup;
  return folder;
}

// Called at exit; the error_code overload keeps a failed removal from throwing while the process
// ends, and ScratchFolder here only hands back its already built static, since the handler is
// registered after the folder exists.
void RemoveScratch() {
  std::error_code ec;
  fs::remove_all(ScratchFolder(), ec);
}

// Removes the folder's contents but keeps the folder, so its path stays valid for every later
// input; removal errors go into ec and are ignored, so a file that cannot be removed stays and the
// entry runs anyway.
fs::path FreshScratch() {
  const fs::path& f = ScratchFolder();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(f, ec)) fs::remove_all(e.path(), ec);
  return f;
}

// Truncates any file of the same name left by an earlier input; a failed write becomes an
// invariant failure through Require, so no entry runs on a partial file.
void WriteBytes(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Require(static_cast<bool>(out), "the scratch file cannot be written");
}

// In one read: a character-wise read costs more than the entry under test.
std::string ReadBytes(const fs::path& path) {
  // Opens at the end (ate) to learn the size from tellg, sizes the string once, then reads from
  // the start; a missing or unopenable file gives an empty string.
  std::string bytes;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return bytes;
  // tellg returns -1 on failure; clamping to 0 keeps the cast to size_t from wrapping to a huge
  // size.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())));
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // gcount trims the string to the bytes actually read, which matters when the file is shorter
  // than tellg reported.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  return bytes;
}

// Holds file names only, sorted and unique by std::set; an unreadable folder gives an empty set.
std::set<std::string> FolderNames(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    names.insert(e.path().filename().string());
  return names;
}

// The option bytes in front of the file's bytes (zeros when the input is shorter).
struct TOptionBytes {
  // Four bytes at most, whatever count TakeOptions is asked for.
  std::uint8_t b[4] = {0, 0, 0, 0};
};
// Advances data and shrinks size by the bytes consumed, so the caller's view afterwards covers
// only the file's bytes. Example: size 2 and count 4 give b = {d0, d1, 0, 0}, take 2 bytes and
// leave size 0, an empty file to write.
TOptionBytes TakeOptions(const std::uint8_t*& data, std::size_t& size, std::size_t count) {
  TOptionBytes o;
  for (std::size_t i = 0; i < count && i < 4; ++i) o.b[i] = i < size ? data[i] : 0;
  const std::size_t taken = std::min(size, count);
  data += taken;
  size -= taken;
  return o;
}

// Answers every question with its first offer (OK, Yes), as a user pressing
// Continue would; records nothing.
class TAnsweringPrompt : public platform::ScriptedPrompt {
 public:
  // Answers each question at once with no user involved, so an importer that asks cannot block the
  // fuzzer; kind, text and caption are ignored and only the button set decides the answer.
  platform::PromptAnswer Message(platform::PromptKind, const std::string&,
                                 platform::PromptButtons buttons, const std::string&) override {
    switch (buttons) {
      case platform::PromptButtons::YesNo:
      case platform::PromptButtons::YesNoCancel:
        return platform::PromptAnswer::Yes;
      case platform::PromptButtons::Retry:
        return platform::PromptAnswer::Retry;
      default:
        return platform::PromptAnswer::Ok;
    }
  }
};

// ---- Readers ---------------------------------------------------------------------------
// Option byte 0: channel; byte 1: gain, inversion, filter, zero line; bytes 2
// and 3: the reader's own settings (Configure).
prep::TViewSettings ViewOf(std::uint8_t b) {
  // Bits 0–2 pick the gain, bit 3 inversion, bit 4 the filter and bits 5–6 the zero adjustment;
  // bit 7 is unused. Example: 0x6B (0110 1011) gives gains[3], invert true, filter false and
  // zeros[3].
  static constexpr double gains[] = {1, 4, 0.0001, 10000, 0.5, 2, 100, 0.01};
  prep::TViewSettings v;
  v.gain = gains[b & 7];
  v.invert = (b & 8) != 0;
  v.filter = (b & 16) != 0;
  static constexpr int zeros[] = {0, 50, -100, 100};
  v.zeroAdjust = zeros[(b >> 5) & 3];
  return v;
}

// Ties a conversion's result to the disk: a failure must leave no file, and a success must leave
// one whose trailer holds the reported sample count and exactly the reported rate.
void CheckSampleFile(const fs::path& target, const prep::TConversionResult& result) {
  std::error_code ec;
  const bool exists = fs::exists(target, ec);
  if (!result.ok) {
    Require(!exists, "a failed conversion left a sample file");
    return;
  }
  Require(exists, "a conversion reported success without a sample file");
  Require(result.samples >= 0 && result.clipped >= 0 && result.clipped <= result.samples,
          "conversion counts out of range");
  prep::SampleFileInfo info;
  std::string error;
  Require(prep::InspectSampleFile(target, info, error), "the sample file cannot be inspected");
  Require(info.hasTrailer, "the sample file has no trailer");
  Require(info.SampleCount() == static_cast<std::uint64_t>(result.samples),
          "the sample file holds another count than reported");
  Require(info.trailerRate == result.samplingRateHz, "the trailer's rate differs from the result");
}

// Drives a reader in the order the windows use it: check, open, information and scale rows,
// preview, conversion of the chosen channel to Temp1.tmp, then markers. A refusal at any step ends
// the input quietly, since rejecting bad bytes is not an invariant failure.
void RunReader(prep::TRecordingReader& reader, const fs::path& file, const TOptionBytes& o) {
  const prep::TReaderCheck check = reader.Check(file);
  if (!check.ok) return;
  std::string error;
  if (!reader.Open(file, error)) return;
  const int channels = reader.ChannelCount();
  Require(channels >= 0, "negative channel count");
  if (channels == 0) return;
  // The modulo spans 0..channels, one more than the channel count, so the result can also be 0:
  // with 3 channels, byte 9 gives 9 % 4 = 1, and byte 4 gives 0. The value passes through
  // CheckedChannel together with the count.
  const int channel = prep::CheckedChannel(o.b[0] % (channels + 1), channels);
  const prep::TViewSettings view = ViewOf(o.b[1]);
  // What the windows show: information rows and every channel's scale.
  (void)reader.Title();
  (void)reader.InfoCaption();
  (void)reader.InfoName();
  (void)reader.FileInfoRows();
  (void)reader.InfoComments();
  // Only the first eight channels are queried, which bounds the work for a file that declares many
  // channels.
  for (int ch = 1; ch <= std::min(channels, 8); ++ch) {
    (void)reader.ChannelInfoRows(ch);
    (void)reader.Scale(ch);
    (void)reader.OutputFactor(ch);
  }
  // The preview is read only when the reader reports enough data, and a preview may not hold more
  // channels than the reader opened.
  if (reader.LongEnough()) {
    std::vector<std::vector<double>> preview;
    if (reader.ReadPreview(preview, error)) {
      Require(preview.size() <= static_cast<std::size_t>(channels), "preview of more channels");
      if (static_cast<std::size_t>(channel) <= preview.size()) {
        const auto display = prep::DisplayBuffer(preview[channel - 1], reader.Channel(channel),
                                                 view.filter, 0.5, 40);
        const auto curve = prep::PreviewCurve(reader, channel, display, view);
        Require(curve.x.size() == curve.y.size(), "preview curve of unequal axes");
      }
    }
  }
  // The conversion target is Temp1.tmp beside the input, the same hand-over sample name that
  // SampleFileEntry and WavEntry use.
  const fs::path target = file.parent_path() / "Temp1.tmp";
  int lastPercent = -1;
  const prep::TConversionResult result =
      prep::ConvertChannel(reader, channel, view, target, [&](int percent) {
        Require(percent >= 0 && percent <= 100, "progress out of 0..100");
        lastPercent = percent;
      });
  CheckSampleFile(target, result);
  if (result.ok) {
    // Markers are written only after a successful conversion, at the converted rate; when the
    // reader names a marker file that now exists, it is read back so the marker parser also sees
    // reader-written markers.
    const std::string warning = reader.WriteMarkers(file.parent_path(), result.samplingRateHz);
    if (!reader.MarkerFileName().empty()) {
      const fs::path markers = file.parent_path() / reader.MarkerFileName();
      if (fs::exists(markers)) {
        prep::TMarkerList list;
        std::string w;
        prep::ReadMarkerFile(markers, list, w);
      }
    }
  }
}

// A reader target: the input (after its option bytes) as a file named `ext`.
template <typename R, void (*Configure)(R&, const TOptionBytes&)>
void ReaderEntry(const char* fileName, const std::uint8_t* data, std::size_t size) {
  // Configure runs after construction and before Check, so option bytes 2 and 3 are in place for
  // the whole run, while bytes 0 and 1 go on to RunReader for channel and view.
  const TOptionBytes o = TakeOptions(data, size, 4);
  const fs::path folder = FreshScratch();
  const fs::path file = folder / fileName;
  WriteBytes(file, data, size);
  R reader;
  Configure(reader, o);
  RunReader(reader, file, o);
}

// Default Configure for readers without settings; their option bytes 0 and 1 still choose the
// channel and the view.
template <typename R>
void NoSettings(R&, const TOptionBytes&) {}

// Only bits 0–2 select the rate, so callers that need other bits of the same byte shift it first,
// as DetectorEntry does with b >> 1 and b >> 5.
double RateOf(std::uint8_t b) {
  static constexpr double rates[] = {500, 1000, 250, 1, 32767, 0.5, 128, 100000};
  return rates[b & 7];
}
// Bit 0 clear means little-endian and bits 1–2 pick the offset, so 0x05 gives big-endian with
// offsets[2].
void ConfigureEdf(prep::TEdfReader& r, const TOptionBytes& o) {
  r.littleEndian = (o.b[2] & 1) == 0;
  static constexpr double offsets[] = {0, 1, 3725, 1e300};
  r.offsetS = offsets[(o.b[2] >> 1) & 3];
}
void ConfigureCsv(prep::TCsvReader& r, const TOptionBytes& o) { r.rateHz = RateOf(o.b[2]); }
// Byte 3 of 255 selects a very large sample offset; any other value steps by 37 samples, so 2
// gives 74.
void ConfigureBin(prep::TBinReader& r, const TOptionBytes& o) {
  r.rateHz = RateOf(o.b[2]);
  r.offsetSamples = o.b[3] == 255 ? INT64_MAX / 2 : o.b[3] * 37;
}
// Byte 2 serves twice: bits 0–2 give the rate through RateOf, and bits 3 and up give the channel
// count, 1 to 16. Example: 0x1A gives rate index 2 and 1 + 3 % 16 = 4 channels.
void ConfigureRaw(prep::TRawReader& r, const TOptionBytes& o) {
  r.headerBytes = o.b[3] * 3;
  r.channelCount = 1 + (o.b[2] >> 3) % 16;
  r.rateHz = RateOf(o.b[2]);
}
// Header lines take byte 3 whole, 0 to 255, and the rate comes from byte 2.
void ConfigureText(prep::TTextReader& r, const TOptionBytes& o) {
  r.headerLines = o.b[3];
  r.rateHz = RateOf(o.b[2]);
}
// Bits 0–1 pick the rate, bit 2 the bit divisor and byte 3 the offset in steps of 7; 0x06 gives
// rates[2] with divisor 16.
void ConfigureVitaport(prep::TVitaportReader& r, const TOptionBytes& o) {
  static constexpr int rates[] = {512, 256, 1024, 1};
  r.rateHz = rates[o.b[2] & 3];
  r.bitDivisor = (o.b[2] & 4) ? 16 : 1;
  r.offset = o.b[3] * 7;
}
// The Vitaport reader's flag is chosen at construction.
struct TEmblaReader : prep::TVitaportReader {
  // Passes true to the base constructor, the only difference from a plain Vitaport reader here;
  // its settings reuse ConfigureVitaport.
  TEmblaReader() : prep::TVitaportReader(true) {}
};
void ConfigureEmbla(TEmblaReader& r, const TOptionBytes& o) { ConfigureVitaport(r, o); }

// The file name is a template argument so that Run is a plain function with the (data, size)
// signature the target table stores; each instantiation fixes the reader type, its configuration
// and the name.
template <typename R, void (*Configure)(R&, const TOptionBytes&) = NoSettings<R>>
struct Reader {
  template <const char* Name>
  static void Run(const std::uint8_t* d, std::size_t n) {
    ReaderEntry<R, Configure>(Name, d, n);
  }
};

// Pointer template arguments need objects with static storage, hence these namespace-scope arrays;
// the extension is what the reader's Check sees, and kTxt and kNatic spell the same name but are
// distinct arguments.
constexpr char kEdf[] = "in.edf", kRec[] = "in.rec", kAcq[] = "in.acq", kCsv[] = "in.csv",
               kBin[] = "in.bin", kRaw[] = "in.raw", kTxt[] = "in.txt", kVpd[] = "in.vpd",
               kEbm[] = "in.ebm", kPoly5[] = "in.s00", kDyna[] = "in.dyn", kCusto[] = "in.ecg",
               kDsi[] = "in.dsi", kDsiAscii[] = "in.asc", kWdq[] = "in.wdq", kSmr[] = "in.smr",
               kXml[] = "in.xml", kDquest[] = "in.101", kNatic[] = "in.txt";

// An input of two files: the bytes before a separator line and, when there
// is one, those after it.
struct TSplit {
  std::string_view first;
  std::optional<std::string_view> second;
};
// Only the first separator splits, so a later one stays inside the second part:
// "a\n@DAT\nb\n@DAT\nc" gives "a" and "b\n@DAT\nc". The views point into the fuzzer's buffer and
// live only as long as it does.
TSplit SplitAt(const std::uint8_t* data, std::size_t size, std::string_view sep) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t at = all.find(sep);
  if (at == std::string_view::npos) return {all, std::nullopt};
  return {all.substr(0, at), all.substr(at + sep.size())};
}
void WriteView(const fs::path& path, std::string_view bytes) {
  WriteBytes(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// MIT: header text, the separator line "@DAT", then the data file's bytes,
// written under the (plain) file names the header gives.
void MitEntry(const std::uint8_t* data, std::size_t size) {
  const TOptionBytes o = TakeOptions(data, size, 4);
  const fs::path folder = FreshScratch();
  // Without the separator the body is empty, so each data file the header names is written empty.
  const TSplit split = SplitAt(data, size, "\n@DAT\n");
  const std::string_view header = split.first;
  const std::string_view body = split.second.value_or(std::string_view{});
  const fs::path hea = folder / "rec.hea";
  WriteView(hea, header);
  prep::MitHeader parsed;
  std::string error;
  // Data files are written only when the header parses, one per signal header, each holding the
  // same body bytes.
  if (prep::ParseMitHeader(header, parsed, error)) {
    for (const auto& s : parsed.signalHeaders) {
      const fs::path name = fs::path(s.fileName).filename();
      const std::string n = name.string();
      // Only a plain name that equals the header's own spelling is written, so names such as
      // "../x" or "dir/x" never leave the scratch folder and rec.hea is not overwritten; a name
      // given twice just rewrites the same file.
      if (n.empty() || n == "." || n == ".." || n == "rec.hea" || n != s.fileName) continue;
      // A name the file system refuses (too long) leaves the record without data.
      std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
      out.write(body.data(), static_cast<std::streamsize>(body.size()));
    }
  }
  prep::TMitReader reader;
  RunReader(reader, hea, o);
}

// VAGUS: the recording, then after a line "@EVN" the event file beside it
// (in.evn), which the reader counts the tests' events from.
void VagusEntry(const std::uint8_t* data, std::size_t size) {
  // Without the "@EVN" line no in.evn is written, and the reader runs on the recording alone.
  const TOptionBytes o = TakeOptions(data, size, 4);
  const fs::path folder = FreshScratch();
  const TSplit split = SplitAt(data, size, "\n@EVN\n");
  const fs::path file = folder / "in.cva";
  WriteView(file, split.first);
  if (split.second) WriteView(folder / "in.evn", *split.second);
  prep::TVagusReader reader;
  RunReader(reader, file, o);
}

// WAV: header check, preview of 11 s and the whole conversion with its beat file.
void WavEntry(const std::uint8_t* data, std::size_t size) {
  const TOptionBytes o = TakeOptions(data, size, 4);
  const fs::path folder = FreshScratch();
  const fs::path file = folder / "in.wav";
  WriteBytes(file, data, size);
  prep::TWavHeader header;
  // A non-zero return from ReadWavHeader refuses the file and ends the input.
  if (prep::ReadWavHeader(file, header) != 0) return;
  Require(header.samples >= 0 && header.dataStart >= 0, "negative WAV header values");
  const prep::TWavSearch search =
      prep::TWavSearch::FromSettings(o.b[0] % 40, o.b[1] * 8, o.b[2] * 4, o.b[3] * 2);
  prep::TWavPreview preview;
  std::string error;
  (void)prep::ReadWavPreview(file, header, search, preview, error);
  const fs::path samples = folder / "Temp1.tmp", beats = folder / "Temp.$$$";
  // The conversion runs whatever the preview returned, with the envelope written to Temp1.tmp and
  // the beats to Temp.$$$.
  const prep::TWavConversion c = prep::ConvertWav(file, header, search, samples, beats, {});
  Require(c.ok == fs::exists(samples), "WAV sample file present after a failure or missing");
  Require(c.ok == fs::exists(beats), "WAV beat file present after a failure or missing");
  // On success the envelope file holds two bytes per reported sample, so 1,000 samples give a
  // 2,000-byte file.
  if (c.ok) {
    Require(fs::file_size(samples) == static_cast<std::uintmax_t>(c.envelopeSamples) * 2,
            "WAV envelope file of another length than reported");
  }
}

// ADC separator: the channel count comes from the name's last character.
void AdcEntry(const std::uint8_t* data, std::size_t size) {
  const TOptionBytes o = TakeOptions(data, size, 4);
  const fs::path folder = FreshScratch();
  // The count is written into the extension, so byte 2 gives in.ch3 whenever kAdcMaxChannels is
  // above 2.
  const int channels = 1 + o.b[0] % prep::kAdcMaxChannels;
  const fs::path file = folder / ("in.ch" + std::to_string(channels));
  WriteBytes(file, data, size);
  // Indexed from 1 like the channels, with slot 0 unused; every possible channel gets a path even
  // when fewer are separated.
  std::array<fs::path, prep::kAdcMaxChannels + 1> targets;
  for (int c = 1; c <= prep::kAdcMaxChannels; ++c)
    targets[c] = folder / ("out" + std::to_string(c) + ".tmp");
  // The count passed is the one AdcChannelCount reads from the file name; byte 1 picks a channel
  // in 1..channels and bit 0 of byte 2 sets the flag.
  const prep::TAdcSplitResult r = prep::SeparateAdcFile(file, targets, prep::AdcChannelCount(file),
                                                        1 + o.b[1] % channels, o.b[2] & 1, {});
  // Only the first `channels` targets are checked: each must exist exactly when the split
  // succeeded and hold two bytes per frame.
  for (int c = 1; c <= channels; ++c) {
    Require(r.ok == fs::exists(targets[c]), "ADC channel file present after a failure or missing");
    if (r.ok)
      Require(fs::file_size(targets[c]) == static_cast<std::uintmax_t>(r.frames) * 2,
              "ADC channel file of another length than reported");
  }
}

// ---- Tessina's hand-over, marker and settings files --------------------------------------
void SampleFileEntry(const std::uint8_t* data, std::size_t size) {
  // The whole input is the sample file, with no option bytes taken; a file that fails inspection
  // is simply refused.
  const fs::path file = FreshScratch() / "Temp1.tmp";
  WriteBytes(file, data, size);
  prep::SampleFileInfo info;
  std::string error;
  if (!prep::InspectSampleFile(file, info, error)) return;
  // The word count is the byte count halved, so a last odd byte is no word: 7 bytes give 3 words.
  Require(info.words == size / 2, "sample file word count");
  Require(info.SampleCount() <= info.words, "more samples than words");
  // Any trailer that passed inspection must give a finite rate factor, here with 1 as the second
  // argument.
  const double factor = prep::RateFactorFromTrailer(info, 1);
  Require(std::isfinite(factor), "rate factor not finite");
}

// Reads the file twice, once with skip false and once with skip true, and checks each successful
// read for its line count and its format round trip.
void RRTempEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path file = FreshScratch() / "Temp.$$$";
  WriteBytes(file, data, size);
  for (bool skip : {false, true}) {
    prep::RRFileContent content;
    std::string error;
    if (!prep::ReadRRTempFile(file, skip, content, error)) continue;
    // Each line takes at least one byte, so more lines than input bytes would mean lines the
    // reader made up.
    Require(content.lines.size() <= size, "more RR lines than bytes");
    // What was read is written back as the detection writes it and reads the same.
    std::string text;
    for (const auto& l : content.lines) text += prep::FormatRRLine(l);
    for (const auto& l : content.lines) {
      prep::RRLine back;
      // Only lines whose two values are finite and below 1e15 in size are round-tripped; the
      // formatted line is cut at its first carriage return so the parser sees it without its line
      // ending.
      if (std::isfinite(l.timeMs) && std::isfinite(l.rrMs) && std::fabs(l.timeMs) < 1e15 &&
          std::fabs(l.rrMs) < 1e15)
        Require(prep::ParseRRLine(prep::FormatRRLine(l).substr(0, prep::FormatRRLine(l).find('\r')),
                                  back),
                "a formatted RR line does not read back");
    }
  }
}

// The load's outcome does not decide pass or fail here: whatever was read must keep its count in
// 0..MaxMarkers, two arrays of equal length that reach the count, and labels of allowed characters
// only.
void TessinaMarkerEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path file = FreshScratch() / "Temp.ema";
  WriteBytes(file, data, size);
  prep::TMarkerList list;
  std::string warning;
  prep::ReadMarkerFile(file, list, warning);
  Require(list.MarkerCount >= 0 && list.MarkerCount <= prep::MaxMarkers, "marker count");
  Require(list.MarkerTimes.size() == list.MarkerLabels.size(), "marker arrays differ");
  Require(static_cast<std::size_t>(list.MarkerCount) <= list.MarkerTimes.size(),
          "marker count beyond the list");
  for (const auto& l : list.MarkerLabels)
    for (char c : l)
      Require(prep::IsMarkerLabelChar(c), "a marker label keeps a foreign character");
}

// Resets the preparation globals and points the work folder at the scratch folder before the
// settings file is written under the name the loader looks up, so the loader reads the fuzzed
// bytes.
void TessinaSettingsEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = FreshScratch();
  prep::ResetVariables();
  prep::WorkFolder = folder.string();
  WriteBytes(folder / prep::SystemSettingsFileName(false), data, size);
  // The INI object filled by the load is rendered back to text, so both the parsing and the
  // writing run on fuzzed content.
  platform::TBiggerIniFile ini;
  (void)prep::LoadSystemSettings(ini);
  (void)ini.Text();
}

// Unlike the settings entry, this one resets no globals; only the work folder is set before the
// preset file is loaded with 1 as the second argument.
void TessinaPreferenceEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = FreshScratch();
  prep::WorkFolder = folder.string();
  const std::string name = prep::CustomPresetFileName(false);
  WriteBytes(folder / name, data, size);
  (void)prep::LoadSettingsTable(name, 1);
}

// The repository's open path: an entry of the bytes before a line "@RPD"
// (.rpr), those up to a line "@RPE" (.rpd) and, when there is one, the rest
// (.rpe) replaces the hand-over files, which are then read as after an open.
// What follows a line "@SWAP" is the entry's swap mark.
void RepositoryOpenEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path work = FreshScratch();
  const fs::path folder = prep::RepositoryFolder(work);
  fs::create_directories(folder);
  // The swap split comes first, so the mark is everything after "@SWAP", and "@RPD" and "@RPE"
  // split what comes before it. Example: "A\n@RPD\nB\n@SWAP\nM" gives rpr "A", rpd "B", no rpe and
  // mark "M".
  const TSplit swap = SplitAt(data, size, "\n@SWAP\n");
  const TSplit first = SplitAt(reinterpret_cast<const std::uint8_t*>(swap.first.data()),
                               swap.first.size(), "\n@RPD\n");
  const std::string_view rpr = first.first;
  std::string_view rpd, rpe;
  bool hasRpd = false, hasRpe = false;
  if (first.second) {
    hasRpd = true;
    const TSplit second = SplitAt(reinterpret_cast<const std::uint8_t*>(first.second->data()),
                                  first.second->size(), "\n@RPE\n");
    rpd = second.first;
    if (second.second) {
      hasRpe = true;
      rpe = *second.second;
    }
  }
  // The entry's paths come from the repository folder under the fixed name EXAM01, and the mark's
  // name below follows that name.
  const prep::TRepositoryEntry entry = prep::RepositoryEntryFiles(folder, "EXAM01");
  WriteView(entry.rpr, rpr);
  if (hasRpd) WriteView(entry.rpd, rpd);
  if (hasRpe) WriteView(entry.rpe, rpe);
  const fs::path mark = folder / ".EXAM01.swap";
  if (swap.second) WriteView(mark, *swap.second);
  // The hand-over files of the recording shown before the open.
  const std::string before = "before";
  for (const fs::path& f :
       {prep::RRTempFile(work), prep::ECGTempFile(work), prep::EventMarkerFile(work)})
    WriteView(f, before);
  prep::TRepositoryOpenResult opened;
  std::string error;
  const bool ok = prep::OpenRepositoryEntry(work, entry, opened, error);
  if (swap.second) {
    // An entry opens only once its mark was completed, or set aside whole and
    // reported.
    Require(!ok || !fs::exists(fs::symlink_status(mark)), "an entry opened with its swap mark");
    const fs::path aside = folder / ".EXAM01.swap.void";
    // symlink_status counts a mark that is a dangling symlink as present, where exists on the
    // target would not.
    const bool setAside = fs::exists(fs::symlink_status(aside));
    if (setAside)
      Require(ReadBytes(aside) == *swap.second && !opened.warning.empty(),
              "a swap mark set aside was changed or not reported");
    // No temporary of a save lies beside the entry: a mark followed can only
    // remove the markers, as a save does; one set aside changes nothing.
    auto kept = [](const fs::path& file, bool had, std::string_view bytes) {
      return fs::exists(fs::symlink_status(file)) == had && (!had || ReadBytes(file) == bytes);
    };
    Require(kept(entry.rpr, true, rpr) && kept(entry.rpd, hasRpd, rpd),
            "a swap mark removed or changed the beats or the samples");
    if (setAside)
      Require(kept(entry.rpe, hasRpe, rpe), "a swap mark set aside changed the markers");
  }
  // A failed open must come with a message, leave the three hand-over files as written, and leave
  // the work folder holding exactly four names.
  if (!ok) {
    Require(!error.empty(), "a failed repository open gives no message");
    for (const fs::path& f :
         {prep::RRTempFile(work), prep::ECGTempFile(work), prep::EventMarkerFile(work)})
      Require(ReadBytes(f) == before, "a failed repository open changed a hand-over file");
    Require(FolderNames(work).size() == 4, "a failed repository open left a file behind");
    return;
  }
  // An open that succeeds although no .rpd part was written is an invariant failure.
  Require(hasRpd, "an entry without its sample file opened");
  // A completed swap mark's removals may have changed the entry before it opened.
  if (!swap.second)
    Require(ReadBytes(entry.rpr) == rpr && ReadBytes(entry.rpd) == rpd &&
                fs::exists(entry.rpe) == hasRpe,
            "the open changed the entry");
  // After a successful open the RR and sample hand-over files must be byte copies of the entry's
  // .rpr and .rpd, and the marker file must be present exactly when the entry has an .rpe.
  Require(ReadBytes(prep::RRTempFile(work)) == ReadBytes(entry.rpr),
          "the RR temp file is not the entry's");
  Require(ReadBytes(prep::ECGTempFile(work)) == ReadBytes(entry.rpd),
          "the sample file is not the entry's");
  Require(opened.markersPresent == fs::exists(entry.rpe), "markers present differs from the entry");
  Require(fs::exists(prep::EventMarkerFile(work)) == opened.markersPresent,
          "marker file differs from the entry");
  Require(std::isfinite(opened.rateFactor) && opened.rateFactor > 0,
          "the opened entry's rate factor is not positive");
  prep::TMarkerList markers;
  std::string warning;
  // The copied marker file and RR series are loaded as after any open; the RR load may refuse the
  // bytes, but any series it loads must fit the beat arrays.
  prep::ReadMarkerFile(prep::EventMarkerFile(work), markers, warning);
  Require(markers.MarkerCount <= prep::MaxMarkers, "marker count");
  const prep::RRLoadResult loaded = prep::LoadRRSeries(prep::RRTempFile(work), false);
  if (loaded.ok)
    Require(loaded.beatCount >= 0 && loaded.beatCount <= prep::MaxBeatIndex + 1,
            "beat count beyond the arrays");
}

// The detection run on arbitrary sample data: the band-pass filter (option
// byte 0) and the R-wave detector with the settings of option byte 1.
void DetectorEntry(const std::uint8_t* data, std::size_t size) {
  const TOptionBytes o = TakeOptions(data, size, 4);
  const fs::path work = FreshScratch();
  const fs::path sample = prep::ECGTempFile(work), rr = prep::RRTempFile(work);
  WriteBytes(sample, data, size);
  prep::SampleFileInfo info;
  std::string error;
  // Bytes that do not make a valid sample file end the input before any filtering.
  if (!prep::InspectSampleFile(sample, info, error)) return;
  // Bit 0 of byte 2 selects input format 1 or 5, and bits 1–3 pick a rate whose ratio to 500 is
  // passed on; 0x05 gives format 1 and RateOf(2) / 500.
  const int inputFormat = (o.b[2] & 1) ? 1 : 5;
  const double rateFactor = prep::RunRateFactor(info, inputFormat, RateOf(o.b[2] >> 1) / 500);
  // Bit 0 of byte 0 switches the band-pass filter on; bits 1–2 pick the low edge, bits 3–4 the
  // high edge and bits 5–7 the rate.
  if (o.b[0] & 1) {
    static constexpr double lows[] = {0.5, 5, 0, 100}, highs[] = {40, 100, 0.1, 1e6};
    const prep::FilterStatus st =
        prep::FilterSampleFile(work, lows[(o.b[0] >> 1) & 3], highs[(o.b[0] >> 3) & 3],
                               static_cast<int>(RateOf(o.b[0] >> 5)));
    Require(fs::exists(sample), "the sample file is gone after filtering");
    Require(!fs::exists(prep::UnfilteredECGFile(work)), "the filter's work copy stays");
    // The file is read in whole words: a last odd byte is no sample.
    const std::size_t whole = size & ~std::size_t{1};
    // A 1,001-byte input must leave a 1,000-byte file after filtering.
    Require(fs::file_size(sample) == whole, "filtering changed the sample file's length");
    // When the filter reports that it did not run, the file must still hold the input's whole
    // words unchanged.
    if (!st.Filtered)
      Require(ReadBytes(sample) == std::string(reinterpret_cast<const char*>(data), whole),
              "an unfiltered sample file changed");
  }
  prep::DetectionOptions options;
  // Byte 1: bit 0 picks the detector defaults, bit 1 the small variant of the standard one, bits
  // 2–3 the scale, bit 4 the system-gain switch and bits 5–6 the gain, taken from the same table
  // as the scale.
  const bool small = (o.b[1] & 2) != 0;
  options.settings =
      (o.b[1] & 1) ? prep::DefaultMedNaticDetector() : prep::DefaultStandardDetector(small);
  static constexpr double scales[] = {1, 0.0625, 16, 1e-9};
  options.settings.scale = scales[(o.b[1] >> 2) & 3];
  options.conditioning.applySystemGain = (o.b[1] & 16) != 0;
  options.conditioning.systemECGGain = scales[(o.b[1] >> 5) & 3];
  // A factor of zero or below from RunRateFactor is replaced by 1.
  options.rateFactor = rateFactor > 0 ? rateFactor : 1.0;
  // Bit 0 of byte 3 adds a header with a fixed date and time, and LoadRRSeries below is given the
  // same flag.
  options.writeHeader = (o.b[3] & 1) != 0;
  options.headerDate = "01.02.2003";
  options.headerTime = "10:11:12";
  const prep::DetectionResult r = prep::Data2RR(sample, rr, options);
  if (!r.ok) {
    Require(!fs::exists(rr), "a failed detection left an RR file");
    return;
  }
  // At most one RR line more than samples; the loaded beats may be fewer than the lines written
  // but never more.
  Require(r.lines <= r.samples + 1, "more RR lines than samples");
  const prep::RRLoadResult loaded = prep::LoadRRSeries(rr, options.writeHeader);
  Require(loaded.ok, "the detector's RR file does not load");
  Require(loaded.beatCount >= 0 && static_cast<std::size_t>(loaded.beatCount) <= r.lines,
          "more beats loaded than lines written");
}

// The text reader's first window: the first lines and the proposed header
// lines, then the handler's check with the header lines and the channel of
// the option bytes.
void TextFirstLinesEntry(const std::uint8_t* data, std::size_t size) {
  const TOptionBytes o = TakeOptions(data, size, 4);
  const fs::path file = FreshScratch() / "in.txt";
  WriteBytes(file, data, size);
  std::vector<std::string> lines;
  std::string error;
  // A negative proposal means the file could not be read, and that must come with a message and no
  // lines.
  const int proposed = prep::ProposedTextHeaderLines(file, lines, error);
  if (proposed < 0) {
    Require(!error.empty() && lines.empty(), "an unreadable first window without a message");
    return;
  }
  // At most 101 lines are shown, each cut to kShownTextLineLength, and the proposal cannot exceed
  // the number of lines shown.
  Require(lines.size() <= 101, "more than 101 first lines");
  Require(static_cast<std::size_t>(proposed) <= lines.size(), "more header lines than lines");
  for (const auto& l : lines)
    Require(l.size() <= prep::kShownTextLineLength, "a shown line beyond its cut");
  // Bit 0 of byte 0 takes the proposed count; otherwise bytes 1 and 2 form a 16-bit value reduced
  // into 0..kTextMaxHeaderLines, so bytes 0x10 and 0x01 give 272 before the modulo.
  const int header =
      (o.b[0] & 1) ? proposed : (o.b[1] | (o.b[2] << 8)) % (prep::kTextMaxHeaderLines + 1);
  int channel = 1 + o.b[3] % prep::kTextMaxColumns;
  // The check receives the channel by reference and may lower it; asked keeps the request, and the
  // result must lie between 1 and the lesser of the request and the columns found.
  const int asked = channel;
  prep::TTextLayout layout;
  const prep::TextCheck c = prep::CheckTextFile(file, header, channel, layout, &error);
  if (c == prep::TextCheck::Unreadable)
    Require(!error.empty(), "an unreadable file without a message");
  // Only an Ok check leaves a layout worth checking.
  if (c != prep::TextCheck::Ok) return;
  Require(layout.columnCount >= 1 && layout.columnCount <= prep::kTextMaxColumns,
          "column count out of range");
  Require(layout.separatorKind == prep::kTextTab || layout.separatorKind == prep::kTextBlank ||
              layout.separatorKind == prep::kTextNone,
          "separator kind out of range");
  Require(channel >= 1 && channel <= std::min(asked, layout.columnCount),
          "channel not lowered to the column count");
}

// ---- Belvaro's RRI, side, settings and preference files -----------------------------------
void ResetBelvaro(const fs::path& folder) {
  // Once: the reset clears the million-beat arrays, which would dominate each
  // input's time; every entry sets the globals it depends on itself.
  static const bool reset = (belvaro::ResetVariables(), true);
  (void)reset;
  // Unlike the arrays, the edition code and the program folder are set on every call, the folder
  // to this input's scratch folder.
  belvaro::EditionCode = 'a';
  belvaro::ProgramFolder = folder.string();
}

void RRIEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path file = FreshScratch() / "in.rri";
  WriteBytes(file, data, size);
  (void)belvaro::LooksLikeRRIFile(file.string());
  // One recording reused, as the program reloads into the same arrays.
  static belvaro::RRIRecording rec;
  // An accepted recording must start with a positive interval at time 0, hold one time per
  // interval and fit the beat arrays of MaxBeats + 1 entries.
  const belvaro::FileStatus s = belvaro::ReadRRIFile(file.string(), rec);
  if (!s.ok) return;
  Require(!rec.rrIntervals.empty() && rec.rrIntervals[0] > 0, "first interval not positive");
  Require(rec.rrIntervals.size() == rec.beatTimes.size(), "intervals and times differ in count");
  Require(rec.rrIntervals.size() <= std::size_t(belvaro::MaxBeats) + 1, "beats past capacity");
  Require(rec.beatTimes[0] == 0, "first beat time not 0");
}

void BelvaroMarkerEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path file = FreshScratch() / "in.ema";
  WriteBytes(file, data, size);
  // The count is zeroed first, so a failed load can be checked to hold no markers whatever an
  // earlier input left.
  belvaro::MarkerCount = 0;
  const belvaro::FileStatus s = belvaro::LoadMarkerFile(file.string());
  Require(belvaro::MarkerCount >= 0 && belvaro::MarkerCount <= belvaro::MaxMarkers,
          "marker count out of range");
  if (!s.ok) Require(belvaro::MarkerCount == 0, "a failed marker load holds markers");
  // Marker texts are indexed from 1 to MarkerCount, and each must be cut to 80 characters.
  for (int i = 1; i <= belvaro::MarkerCount; ++i)
    Require(belvaro::MarkerTexts[i].size() <= 80, "a marker text over 80 characters");
}

// The load's result is dropped: this target checks only that the load returns.
void PatientRecordEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path file = FreshScratch() / "in.rec";
  WriteBytes(file, data, size);
  (void)belvaro::LoadPatientRecord(file.string());
}

// The same bytes go through two readers, the line reader and then the key reader on an INI file
// opened on the same path; messages are collected and ignored.
void BelvaroSettingsEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = FreshScratch();
  ResetBelvaro(folder);
  const fs::path file = folder / "settings.ini";
  WriteBytes(file, data, size);
  belvaro::SettingsMessages messages;
  (void)belvaro::ReadSettingsLines(file.string(), messages);
  platform::TBiggerIniFile ini(file);
  belvaro::ReadSettingsKeys(ini, messages);
}

// The preference bytes are parsed twice: loaded from custom.cfg in the scratch folder, and parsed
// straight from memory into a zeroed table.
void BelvaroPreferenceEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = FreshScratch();
  ResetBelvaro(folder);
  const std::string name = "custom.cfg";
  WriteBytes(folder / name, data, size);
  belvaro::SettingsMessages messages;
  (void)belvaro::LoadSettingsTable(name, 1, messages);
  belvaro::PreferenceTable table{};
  (void)belvaro::ParsePreferenceTable(std::string(reinterpret_cast<const char*>(data), size),
                                      table);
}

// ---- Lomb input --------------------------------------------------------------------------
constexpr std::size_t kLombFuzzGridLines = 1 << 13;

void LombEntry(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = FreshScratch();
  const fs::path file = folder / "templ.$$$";
  WriteBytes(file, data, size);
  lomb::LombSeries series;
  std::string error;
  // A refused input ends the run; an accepted series needs at least 3 beats with one time per
  // interval.
  if (!lomb::ReadLombInputFile(file.string(), &series, &error)) return;
  Require(series.timeMs.size() == series.rrMs.size() && series.timeMs.size() >= 3,
          "Lomb series accepted with fewer than 3 beats");
  // The grid is chosen from the beat count and the span (as the computation
  // chooses it); a grid of up to a million lines runs the same code as one of
  // a few thousand at hundreds of times the cost, so the periodogram is
  // computed for the smaller grids only.
  const double spanS = series.timeMs.back() / 1000.0 - series.timeMs.front() / 1000.0;
  // The grid must hold 2..kMaxLines lines with a finite positive step before any periodogram is
  // computed.
  const lomb::LombGrid grid = lomb::ChooseLombGrid(series.timeMs.size(), spanS);
  Require(grid.count >= 2 && grid.count <= lomb::kMaxLines && grid.stepHz > 0 &&
              std::isfinite(grid.stepHz),
          "Lomb grid out of its bounds");
  // Grids above 8,192 lines (1 << 13) stop after the bound check.
  if (grid.count > kLombFuzzGridLines) return;
  // ComputeLomb is called with default options, so the check on its output repeats the bound
  // kMaxLines rather than comparing with the grid above.
  const lomb::LombSpectrum s = lomb::ComputeLomb(series, {});
  if (!s.valid) return;
  Require(s.frequencyHz.size() == s.value.size() && s.value.size() <= lomb::kMaxLines,
          "Lomb grid beyond its bound");
  for (double v : s.value) Require(std::isfinite(v), "Lomb output not finite");
  // Writing must succeed for every valid spectrum; the file goes to kOutputName in the scratch
  // folder.
  Require(lomb::WriteLombOutput((folder / lomb::kOutputName).string(), s, &error),
          "Lomb output not written");
}

// ---- Importers ---------------------------------------------------------------------------
using belvaro::TImporter;

// The intervals a written RRI file holds, read independently of the RRI reader:
// the last field of each of the last `beats` lines, leading values <= 0
// dropped, a final 0 dropped.
std::vector<float> WrittenIntervals(std::string_view text, std::int64_t beats, char separator) {
  // Splits on '\n' and drops one trailing '\r' per line, so CRLF and LF files give the same lines;
  // a final newline ends the loop without an empty last line, as in "a\nb\n" giving two lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  // The file must hold exactly the beats written, or one more line for a header: 5 beats allow 5
  // or 6 lines.
  Require(static_cast<std::int64_t>(lines.size()) == beats ||
              static_cast<std::int64_t>(lines.size()) == beats + 1,
          "the RRI file holds other lines than the beats written and a header");
  std::vector<float> rr;
  // Only the last `beats` lines are data, so starting at lines.size() - beats skips the header
  // when there is one.
  for (std::size_t i = lines.size() - static_cast<std::size_t>(beats); i < lines.size(); ++i) {
    const std::string_view l = lines[i];
    // The value is the field after the last separator, or the whole line when there is none.
    const std::size_t cut = l.rfind(separator);
    const std::string_view field = cut == std::string_view::npos ? l : l.substr(cut + 1);
    // The writer puts '.' as the decimal point whatever the locale.
    double v = 0;
    Require(TryStrToFloat(field, v), "an RRI data line without a number");
    // Leading values that are not positive, NaN included since !(NaN > 0) holds, are skipped until
    // the first positive one; later zeros and negatives are kept.
    if (rr.empty() && !(v > 0)) continue;
    rr.push_back(static_cast<float>(v));
  }
  // A final zero is dropped only after at least one other interval, so {812, 0} becomes {812}.
  if (rr.size() > 1 && rr.back() == 0) rr.pop_back();
  return rr;
}

void ImporterEntry(TImporter importer, void (*options)(const TOptionBytes&), const char* fileName,
                   const std::uint8_t* data, std::size_t size) {
  const TOptionBytes o = TakeOptions(data, size, 4);
  const fs::path folder = FreshScratch();
  ResetBelvaro(folder);
  const fs::path source = folder / fileName;
  WriteBytes(source, data, size);
  const std::string original(reinterpret_cast<const char*>(data), size);
  // The importer's options are set through its setter before the run, from the four option bytes.
  if (options) options(o);

  // The conversion is watched: how it ended and how many beats it wrote.
  bool converted = false;
  std::int64_t beats = 0;
  // Wraps the importer's Convert so the entry learns whether the conversion ended Converted and
  // how many beats the writer holds; the wrapper returns the original result unchanged.
  const auto convert = importer.Convert;
  importer.Convert = [&](const std::string& s, belvaro::TRRIWriter& out,
                         const belvaro::TProgress& p) {
    belvaro::TConversion c = convert(s, out, p);
    converted = c.Result == belvaro::TConversion::Outcome::Converted;
    beats = out.BeatCount();
    return c;
  };
  TAnsweringPrompt prompt;
  platform::ScopedPrompt scope(prompt);
  platform::TBiggerIniFile settings;
  belvaro::TImportHost host;
  // The host's callbacks stand in for the windows: messages are swallowed, progress must stay in
  // 0..100, busy is ignored, no folder is read-only, and settings go to a default-constructed INI
  // object.
  host.ShowExMessage = [](bool, const std::string&, const std::string&,
                          const belvaro::TExampleFiles&) {};
  // Continue once; when the options are refused and asked again, Back (a
  // user who always pressed Continue would loop for ever).
  int asked = 0;
  host.AskOptions = [&asked](const std::string&) { return ++asked == 1; };
  host.Progress = [](int p) { Require(p >= 0 && p <= 100, "import progress out of 0..100"); };
  host.Busy = [](bool) {};
  host.Settings = &settings;
  host.ReadOnlyFolder = [](const fs::path&) { return false; };
  // The import reads its source through CurrentFileName, and on success the name of the written
  // RRI file is read back from it below.
  belvaro::CurrentFileName = source.string();
  // A true result means a refused or failed import, so no file may remain beside the source.
  const bool again = belvaro::RunImport(importer, host);

  // The source is compared byte for byte with the input: an import may not change the file it
  // reads.
  Require(ReadBytes(source) == original, "the import changed its source");
  std::set<std::string> names = FolderNames(folder);
  names.erase(source.filename().string());
  if (again) {
    Require(names.empty(), "a refused or failed import left files behind");
    return;
  }
  Require(converted, "an import finished without a conversion");
  const std::string output = belvaro::CurrentFileName;
  Require(fs::path(output).parent_path() == folder, "the RRI file is not beside its source");
  const std::string outName = fs::path(output).filename().string();
  // erase returns 1 only if the reported file is in the folder; its .ema and .rec side files may
  // stay, and any other name counts as left over.
  Require(names.erase(outName) == 1, "the import reported an RRI file that is not there");
  names.erase(belvaro::SideFileName(outName, "ema"));
  names.erase(belvaro::SideFileName(outName, "rec"));
  Require(names.empty(), "the import left a temporary or foreign file");

  // One recording object is kept across inputs, as in RRIEntry; the written file is read both by
  // the RRI reader and separately by WrittenIntervals, and the two must agree beat by beat.
  static belvaro::RRIRecording rec;
  const belvaro::FileStatus s = belvaro::ReadRRIFile(output, rec);
  Require(s.ok, "the written RRI file does not load");
  const std::vector<float> written =
      WrittenIntervals(ReadBytes(output), beats, importer.Form.Separator);
  Require(written.size() == rec.rrIntervals.size(), "the RRI reader loads another beat count");
  // NaN never equals NaN, so a NaN pair counts as equal; any other difference ends with the beat
  // number and both values.
  for (std::size_t i = 0; i < written.size(); ++i)
    if (!(written[i] == rec.rrIntervals[i] ||
          (std::isnan(written[i]) && std::isnan(rec.rrIntervals[i]))))
      Broken("the RRI reader loads another interval: beat " + std::to_string(i) + " written " +
             std::to_string(written[i]) + ", loaded " + std::to_string(rec.rrIntervals[i]));
}

// Shared by the importer options: bits 0–2 choose among eight gains, including 0 and a negative
// one, and the callers use bits 3 and up of the same byte for the value kind.
double GainOf(std::uint8_t b) {
  static constexpr double gains[] = {1, 1000, 0.001, 100000, 0, -1, 1e-300, 60000};
  return gains[b & 7];
}
void ColumnOptions(const TOptionBytes& o) {
  belvaro::TColumnTextOptions c;
  // Offset takes byte 0 whole, the column is byte 1 modulo 33 (0..32), and byte 2 gives both gain
  // and kind: 0x13 gives gains[3] and kind 2 % 3 = 2.
  c.Offset = o.b[0];
  c.Column = o.b[1] % 33;
  c.Gain = GainOf(o.b[2]);
  c.ValueKind = (o.b[2] >> 3) % 3;
  belvaro::SetColumnTextOptions(c);
}
void ChartOptions(const TOptionBytes& o) {
  belvaro::TChartOptions c;
  // Offset in steps of 4, column 0..16, and the kind from bit 3 of byte 2 alone.
  c.Offset = o.b[0] * 4;
  c.Column = o.b[1] % 17;
  c.Gain = GainOf(o.b[2]);
  c.ValueKind = (o.b[2] >> 3) % 2;
  belvaro::SetChartOptions(c);
}
template <int Kind>
void CsvOptions(const TOptionBytes& o) {
  // Kind is passed to the setter, one instantiation per CSV importer; columns start at 1 here, so
  // byte 31 gives 1 + 31 % 32 = 32, and bit 7 of byte 3 sets ShowMarkers.
  belvaro::TCsvColumnOptions c;
  c.Offset = o.b[0];
  c.Column = 1 + o.b[1] % 32;
  c.Gain = GainOf(o.b[2]);
  c.ValueKind = (o.b[2] >> 3) % 3;
  c.MarkerColumn = 1 + o.b[3] % 32;
  c.ShowMarkers = (o.b[3] & 0x80) != 0;
  belvaro::SetCsvColumnOptions(Kind, c);
}
void BurdickOptions(const TOptionBytes& o) {
  belvaro::TBurdickOptions c;
  // Offset 1..64, bit 3 of byte 2 for ECGFormat, bit 0 of byte 3 for RemoveEct and its upper bits
  // for MaxDRRI in 1..100.
  c.Offset = 1 + o.b[0] % 64;
  c.Column = 2 + (o.b[1] % 8) - 2;
  c.Gain = GainOf(o.b[2]);
  c.ECGFormat = (o.b[2] >> 3) & 1;
  c.RemoveEct = (o.b[3] & 1) != 0;
  c.MaxDRRI = 1 + (o.b[3] >> 1) % 100;
  belvaro::SetBurdickOptions(c);
}
void ReynoldsOptions(const TOptionBytes& o) {
  belvaro::TReynoldsOptions c;
  // Four independent flags from bits 0–3 of byte 0: byte 5 sets Aberrant and Paced.
  c.Aberrant = o.b[0] & 1;
  c.Inhibited = o.b[0] & 2;
  c.Paced = o.b[0] & 4;
  c.Hrvexc = o.b[0] & 8;
  belvaro::SetReynoldsOptions(c);
}
void MiniMitterOptions(const TOptionBytes& o) {
  belvaro::TMiniMitterOptions c;
  // Offset in steps of 4 wrapped into 0..MiniMitterMaxOffset, and the column 0..8.
  c.Offset = (o.b[0] * 4) % (belvaro::MiniMitterMaxOffset + 1);
  c.Column = o.b[1] % 9;
  belvaro::SetMiniMitterOptions(c);
}
void MortaraOptions(const TOptionBytes& o) {
  belvaro::TMortaraOptions c;
  // Bits 0–1 of byte 0 pick the rate, with MaxDRRI in 1..100 and NrRRI in 1..50.
  static constexpr int rates[] = {180, 1, 1000, 32767};
  c.SamplingRate = rates[o.b[0] & 3];
  c.RemoveEct = o.b[1] & 1;
  c.MaxDRRI = 1 + o.b[2] % 100;
  c.NrRRI = 1 + o.b[3] % 50;
  belvaro::SetMortaraOptions(c);
}
void ZymedOptions(const TOptionBytes& o) {
  belvaro::TZymedOptions c;
  // Six flags from bits 0–5 of byte 0, and MaxDRRI in 5..100 from byte 1.
  c.ECGFormatOne = o.b[0] & 1;
  c.APC = o.b[0] & 2;
  c.SUBTYPE = o.b[0] & 4;
  c.ARFCT = o.b[0] & 8;
  c.AESC = o.b[0] & 16;
  c.RemoveEct = o.b[0] & 32;
  c.MaxDRRI = 5 + o.b[1] % 96;
  belvaro::SetZymedOptions(c);
}
// Only bit 0 of byte 0 is used.
void PolarOptions(const TOptionBytes& o) { belvaro::SetPolarDataFormat(o.b[0] & 1); }

// Make builds a fresh importer for every input, so the Convert wrapper added in ImporterEntry
// never wraps an earlier wrapper.
template <TImporter (*Make)(), void (*Options)(const TOptionBytes&), const char* Name>
void Importer(const std::uint8_t* d, std::size_t n) {
  ImporterEntry(Make(), Options, Name, d, n);
}
// Argument-free wrappers, so that the three CSV column importers fit Make's signature.
TImporter NexfinImp() { return belvaro::CsvColumnImporter(belvaro::NexfinKind); }
TImporter FinometerImp() { return belvaro::CsvColumnImporter(belvaro::FinometerKind); }
TImporter SpreadsheetImp() { return belvaro::CsvColumnImporter(belvaro::SpreadsheetCsvKind); }

constexpr char kInTxt[] = "in.txt", kInCsv[] = "in.csv", kInDat[] = "in.dat", kInQrs[] = "in.qrs",
               kInMib[] = "in.mib", kInHrv[] = "in.hrv", kInAsc[] = "in.asc", kInHrm[] = "in.hrm",
               kInSdf[] = "in.sdf", kInHr[] = "in.hr_", kInTxb[] = "in.txb", kInBea[] = "in.bea";

// Seed patterns shared by several rows.
constexpr const char* kImportFixtures =
    "tests/analysis/interchange/beats/*;tests/analysis/interchange/csv/*.csv;"
    "tests/analysis/interchange/devices/*;tests/analysis/interchange/holter/*";
// Patterns are separated by ';'; a "shared:" prefix resolves against the shared folder and the
// rest against the source folder.
constexpr const char* kRRFiles = "shared:rr/*;data/RRIsamples/*.RRI;tests/analysis/core/rr_*.txt";

// A row's option-byte count must match what its entry takes with TakeOptions, since SeedInputs
// puts that many zero bytes in front of every seed; "zeros:N" makes one all-zero seed instead of
// reading files.
const TFuzzTarget kTargets[] = {
    // Tessina readers: checks, preview, conversion into a scratch sample file.
    {"reader_edf", Reader<prep::TEdfReader, ConfigureEdf>::Run<kEdf>, 4, "shared:edf/*.edf", "edf"},
    {"reader_rec", Reader<prep::TEdfReader, ConfigureEdf>::Run<kRec>, 4, "shared:edf/*.edf", "edf"},
    {"reader_acq", Reader<prep::TAcqReader>::Run<kAcq>, 4, "shared:acq/*.acq", "acq"},
    {"reader_mit", MitEntry, 4, "shared:mitdb/*.hea;shared:ltdb/*.hea", "mit"},
    {"reader_csv", Reader<prep::TCsvReader, ConfigureCsv>::Run<kCsv>, 4, "tests/prep/readers/*.csv",
     "text"},
    {"reader_bin", Reader<prep::TBinReader, ConfigureBin>::Run<kBin>, 4, "tests/prep/readers/*.bin",
     ""},
    {"reader_raw", Reader<prep::TRawReader, ConfigureRaw>::Run<kRaw>, 4, "tests/prep/readers/*.raw",
     ""},
    {"reader_text", Reader<prep::TTextReader, ConfigureText>::Run<kTxt>, 4,
     "tests/prep/readers/*.txt", "text"},
    {"reader_vitaport", Reader<prep::TVitaportReader, ConfigureVitaport>::Run<kVpd>, 4, "", ""},
    {"reader_embla", Reader<TEmblaReader, ConfigureEmbla>::Run<kEbm>, 4, "", ""},
    {"reader_poly5", Reader<prep::TPoly5Reader>::Run<kPoly5>, 4, "tests/prep/readers/poly5/*",
     "poly5"},
    {"reader_dynavision", Reader<prep::TDynaVisionReader>::Run<kDyna>, 4, "", "dynavision"},
    // Custo med records are at least 540,000 units of 4 bytes (2 MiB).
    {"reader_customed", Reader<prep::TCustoMedReader>::Run<kCusto>, 4, "zeros:2160000", "", 64, 10,
     std::size_t{4} << 20},
    {"reader_dsi", Reader<prep::TDsiReader>::Run<kDsi>, 4, "tests/prep/readers/dsi/*.raw", "dsi"},
    {"reader_dsi_ascii", Reader<prep::TDsiAsciiReader>::Run<kDsiAscii>, 4,
     "tests/prep/readers/dsi/*.ascii", "dsi"},
    {"reader_codas", Reader<prep::TCodasReader>::Run<kWdq>, 4, "tests/prep/readers/codas/*.wdq",
     "codas"},
    {"reader_son", Reader<prep::TSonReader>::Run<kSmr>, 4, "tests/prep/readers/son/*.smr", "son"},
    {"reader_mortara", Reader<prep::TMortaraReader>::Run<kXml>, 4,
     "tests/prep/readers/mortara/*.xml", "mortara"},
    {"reader_vagus", VagusEntry, 4, "tests/prep/readers/vagus/*.cva", "vagus"},
    {"reader_dataquest", Reader<prep::TDquestReader>::Run<kDquest>, 4,
     "tests/prep/readers/dataquest/*.101", "dataquest"},
    {"reader_mednatic", Reader<prep::TMedNaticReader>::Run<kNatic>, 4,
     "tests/prep/readers/mednatic/rec*.txt;tests/prep/readers/mednatic/short.txt", "mednatic"},
    {"reader_wav", WavEntry, 4, "tests/prep/readers/wav/*.wav", "wav"},
    {"reader_adc", AdcEntry, 4, "", ""},
    // Tessina's hand-over, marker and settings files.
    {"handover_sample", SampleFileEntry, 0, "", ""},
    {"handover_rr", RRTempEntry, 0, "shared:rr/*", "rri"},
    {"handover_markers", TessinaMarkerEntry, 0, "tests/analysis/interchange/beats/*.ema",
     "markers"},
    {"tessina_settings", TessinaSettingsEntry, 0, "data/DIrizuru.cfg;data/saRRsys.cfg", "settings"},
    {"tessina_preferences", TessinaPreferenceEntry, 0, "data/RR*.cfg;data/saRR*.cfg", ""},
    {"repository_open", RepositoryOpenEntry, 0, "", "rri"},
    {"detector", DetectorEntry, 4, "tests/prep/readers/wav/beats.wav;shared:mitdb/*.dat", ""},
    {"text_first_lines", TextFirstLinesEntry, 4, "tests/prep/readers/mednatic/rec*.txt", "text"},
    // Belvaro's own files.
    {"rri", RRIEntry, 0, kRRFiles, "rri", 64, 10, kMaxInputBytes, kTextSeedBytes},
    {"belvaro_markers", BelvaroMarkerEntry, 0,
     "tests/analysis/interchange/beats/*.ema;tests/analysis/interchange/csv/*.ema", "markers"},
    {"patient_record", PatientRecordEntry, 0, "data/RRIsamples/*.rec", ""},
    {"belvaro_settings", BelvaroSettingsEntry, 0, "data/DUDAraziv.cfg;data/sKorvSys.cfg",
     "settings"},
    {"belvaro_preferences", BelvaroPreferenceEntry, 0,
     "data/custom.cfg;data/standard.cfg;data/presenta.cfg;data/common.cfg;data/ad*.cfg", ""},
    // The Lomb program's input; the periodogram for grids of up to 8,192 lines.
    {"lomb_input", LombEntry, 0, "tests/programs/lomb_real_input.txt", "rri"},
    // Belvaro's importers: options from the first four bytes, answered Continue.
    // Each line costs a conversion, a written beat and its reading back: seeds
    // of a few hundred lines (4 KiB) reach every path of the column reader.
    {"import_column_text", Importer<belvaro::ColumnTextImporter, ColumnOptions, kInTxt>, 4,
     kRRFiles, "rri", 64, 10, kMaxInputBytes, kTextSeedBytes / 2},
    {"import_nexfin", Importer<NexfinImp, CsvOptions<belvaro::NexfinKind>, kInCsv>, 4,
     kImportFixtures, "csv"},
    {"import_finometer", Importer<FinometerImp, CsvOptions<belvaro::FinometerKind>, kInCsv>, 4,
     kImportFixtures, "csv"},
    {"import_spreadsheet",
     Importer<SpreadsheetImp, CsvOptions<belvaro::SpreadsheetCsvKind>, kInCsv>, 4, kImportFixtures,
     "csv"},
    {"import_zephyr", Importer<belvaro::ZephyrImporter, nullptr, kInCsv>, 4, kImportFixtures,
     "csv"},
    {"import_reynolds_dat", Importer<belvaro::ReynoldsDatImporter, ReynoldsOptions, kInDat>, 4,
     kImportFixtures, "beats"},
    {"import_reynolds_text", Importer<belvaro::ReynoldsTextImporter, ReynoldsOptions, kInTxt>, 4,
     kImportFixtures, "beats"},
    {"import_freeze_framer", Importer<belvaro::FreezeFramerImporter, nullptr, kInDat>, 4,
     kImportFixtures, "beats"},
    {"import_marquette_mib", Importer<belvaro::MarquetteMibImporter, nullptr, kInMib>, 4,
     kImportFixtures, "beats"},
    {"import_marquette_qrs", Importer<belvaro::MarquetteQrsImporter, nullptr, kInQrs>, 4,
     kImportFixtures, "beats"},
    {"import_mini_analysis", Importer<belvaro::MiniAnalysisImporter, nullptr, kInAsc>, 4,
     kImportFixtures, "beats"},
    {"import_nerve_express", Importer<belvaro::NerveExpressImporter, nullptr, kInHrv>, 4,
     kImportFixtures, "beats"},
    {"import_polar", Importer<belvaro::PolarImporter, PolarOptions, kInHrm>, 4,
     "shared:hrm/*;tests/analysis/interchange/devices/*", "hrm"},
    {"import_suunto", Importer<belvaro::SuuntoImporter, nullptr, kInSdf>, 4, kImportFixtures,
     "devices"},
    {"import_mini_mitter", Importer<belvaro::MiniMitterImporter, MiniMitterOptions, kInHr>, 4,
     kImportFixtures, "devices"},
    {"import_chart", Importer<belvaro::ChartImporter, ChartOptions, kInTxt>, 4, kImportFixtures,
     "devices"},
    {"import_burdick", Importer<belvaro::BurdickImporter, BurdickOptions, kInTxb>, 4,
     kImportFixtures, "holter"},
    {"import_mortara", Importer<belvaro::MortaraImporter, MortaraOptions, kInTxt>, 4,
     kImportFixtures, "holter"},
    {"import_zymed_txt", Importer<belvaro::ZymedTxtImporter, ZymedOptions, kInTxt>, 4,
     kImportFixtures, "holter"},
    {"import_zymed_bea", Importer<belvaro::ZymedBeaImporter, ZymedOptions, kInBea>, 4,
     kImportFixtures, "holter"},
};

// Only the first '*' splits the pattern, and the size test keeps head and tail from overlapping:
// "rec*.txt" matches "rec.txt" and "rec12.txt", and "ab*ba" does not match "aba".
bool Matches(std::string_view pattern, std::string_view name) {
  // '*' only: enough for the seed patterns.
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  const std::string_view head = pattern.substr(0, star), tail = pattern.substr(star + 1);
  return name.size() >= head.size() + tail.size() && name.substr(0, head.size()) == head &&
         name.substr(name.size() - tail.size()) == tail;
}

}  // namespace

std::span<const TFuzzTarget> FuzzTargets() { return kTargets; }

// Linear search by exact name; returns nullptr for a name no row has, the empty name included.
const TFuzzTarget* FindFuzzTarget(std::string_view name) {
  for (const auto& t : kTargets)
    if (name == t.name) return &t;
  return nullptr;
}

// Walks the patterns in order, keeps those of the requested origin, makes zero seeds for "zeros:N"
// and gathers matching regular files, then builds one seed per file with zero option bytes in
// front, MIT data attached and a length cut.
std::vector<TSeed> SeedInputs(const TFuzzTarget& target, const fs::path& sourceDir,
                              const fs::path& sharedDir, SeedOrigin origin,
                              std::vector<std::string>* unmatched) {
  std::vector<fs::path> files;
  std::vector<TSeed> generated;
  std::string_view all = target.seeds;
  while (!all.empty()) {
    const std::size_t semi = all.find(';');
    std::string_view p = all.substr(0, semi);
    all = semi == std::string_view::npos ? std::string_view{} : all.substr(semi + 1);
    // With origin Shared only "shared:" patterns remain, and with the other non-All origin only
    // the rest; "zeros:" patterns count as not shared.
    if (origin != SeedOrigin::All && p.starts_with("shared:") != (origin == SeedOrigin::Shared))
      continue;
    const std::string pattern(p);
    if (p.starts_with("zeros:")) {
      // stoul throws on a non-number after "zeros:"; the seed is optionBytes + N zero bytes, so 4
      // + 2,160,000 for the custo med row.
      const std::size_t n = std::stoul(std::string(p.substr(6)));
      generated.push_back(
          {"zeros_" + std::to_string(n), std::string(target.optionBytes + n, '\0')});
      continue;
    }
    fs::path base = sourceDir;
    if (p.starts_with("shared:")) {
      base = sharedDir;
      p.remove_prefix(7);
    }
    const fs::path rel(p);
    const fs::path folder = base / rel.parent_path();
    const std::string name = rel.filename().string();
    std::error_code ec;
    const std::size_t before = files.size();
    if (fs::is_directory(folder, ec))
      for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && Matches(name, e.path().filename().string()))
          files.push_back(e.path());
    // A pattern that added no file is reported when the caller asks, a missing folder included;
    // "zeros:" patterns are never reported.
    if (unmatched && files.size() == before) unmatched->push_back(pattern);
  }
  // A file matched by two patterns is kept once, and the seed order no longer depends on the order
  // of directory iteration.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  // The generated zero seeds come first, then the files in path order.
  std::vector<TSeed> seeds = std::move(generated);
  for (const fs::path& f : files) {
    std::string bytes(target.optionBytes, '\0');
    bytes += ReadBytes(f);
    // A header seed gets the separator MitEntry splits on and the first signal's data file, so the
    // seed rebuilds both files; a missing data file adds an empty body.
    if (f.extension() == ".hea") {
      prep::MitHeader h;
      std::string error;
      const std::string text = ReadBytes(f);
      if (prep::ParseMitHeader(text, h, error) && !h.signalHeaders.empty()) {
        std::string body = ReadBytes(f.parent_path() / h.signalHeaders[0].fileName);
        bytes += "\n@DAT\n" + body;
      }
    }
    // A seed over seedBytes is cut; below kMaxSeedBytes the cut moves back to just after the last
    // newline before it, unless that newline lies inside the option bytes. Example: seedBytes 100
    // with the last earlier newline at 80 keeps 81 bytes.
    if (bytes.size() > target.seedBytes) {
      std::size_t cut = target.seedBytes;
      if (target.seedBytes < kMaxSeedBytes) {
        // A text seed ends with a whole line.
        const std::size_t end = bytes.rfind('\n', cut - 1);
        if (end != std::string::npos && end >= target.optionBytes) cut = end + 1;
      }
      bytes.resize(cut);
    }
    // The seed name joins the parent folder and the file name, so equal names from different
    // folders stay apart, as in "wav_beats.wav".
    seeds.push_back(
        {f.parent_path().filename().string() + "_" + f.filename().string(), std::move(bytes)});
  }
  return seeds;
}

}  // namespace fuzz
