/*
 * Parses the fixed header of an autonomic test battery recording into a VagusHeader, counts each
 * test's events from the companion event file, and streams the interleaved little-endian 16-bit
 * frames that start at kDataStart. Open fills header_, channels_ and eventFile_, and the preview,
 * streaming, marker and information methods all read that state, so Open must succeed first. Each
 * test's start is the sum of the sizes of the tests before it, in both the marker lines and the
 * information rows.
 */
#include "prep/readers/VagusFormat.h"

#include <algorithm>
#include <cstring>

#include "shared/Numbers.h"

namespace prep {

namespace {

// Bytes per event record; its first two bytes hold the test number.
constexpr int kEventRecord = 18;
// Bytes per channel entry from offset 320; the first 8 bytes are the channel name.
constexpr int kChannelEntry = 39;

struct NamedTest {
  int code;
  const char* name;
  // VagusTestName never shortens a name longer than this: "Handgrip Test" (13 characters, stored
  // 13) gets no blanks, while "Rest Quick Test" (15) is padded to 40.
  std::size_t stored;  // the name is padded with blanks to this length
};

constexpr NamedTest kTestNames[] = {
    {100, "Rest Quick Test", 40},
    {101, "Steady State", 40},
    {110, "Active Orthostatic Test", 35},
    {111, "Active Orthostatic Test, metronomic", 35},
    {112, "Passive Orthostatic Test", 35},
    {113, "Passive Orthostatic Test, metronomic", 36},
    {114, "Active Orthostatic Test, prolong", 35},
    {115, "Passive Orthostatic Test, prolong", 35},
    {116, "Postprandial Orthostatic Test", 35},
    {117, "Orthostatic Test after stress", 35},
    {118, "Squatting Test", 40},
    {119, "Quick Orthostatic Test", 35},
    {120, "Valsalva Manoeuvre", 35},
    {121, "Deep Inspiration Test", 35},
    {122, "Cough Test", 42},
    {123, "Hyperventilation Manoeuvre", 35},
    {125, "Deep Breathing 5c/min", 35},
    {126, "Deep Breathing 7c/min", 35},
    {127, "Deep Breathing 8,5c/min", 35},
    {128, "Deep Breathing 10c/min", 35},
    {129, "Deep Breathing 12 c/min", 35},
    {130, "Handgrip Test", 13},
    {131, "Cold Pressure Test", 19},
    {141, "PPG/SSR Test", 41},
    {150, "Clonidin Test", 41},
    {160, "Mentale Arithmetic Stress Test", 35},
    {180, "Carotid Sinus Massage", 38},
    {190, "Sympathetic Skin Response", 36},
    {191, "Skin Response + Capillary Pulse", 36},
};

// Little-endian signed 32-bit value; the top byte's high bit becomes the sign through the
// unsigned-to-signed cast.
std::int32_t I32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | std::uint32_t(p[1]) << 8 |
                                   std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}
// Little-endian 16-bit value; byte 1's high bit becomes the sign.
std::int16_t I16(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// Every NUL byte is dropped, wherever it lies, and all other bytes are kept, blanks included.
std::string Text(const unsigned char* p, std::size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
  return s;
}

std::string Name(const fs::path& file) { return file.filename().string(); }

}  // namespace

// A linear search of kTestNames; a code that is not in the table, such as 124, gives an empty
// string.
std::string VagusTestName(int code) {
  for (const NamedTest& t : kTestNames)
    if (t.code == code) {
      std::string s = t.name;
      s.resize(std::max(s.size(), t.stored), ' ');
      return s;
    }
  return {};
}

fs::path VagusEventFile(const fs::path& recording) {
  std::string s = recording.string();
  // "REC.cva" becomes "REC." and then "REC.evn"; a path shorter than three characters gives just
  // "evn".
  s.resize(s.size() >= 3 ? s.size() - 3 : 0);
  return s + "evn";
}

bool ReadVagusHeader(const fs::path& file, VagusHeader& h, std::string& error) {
  // Resetting first means a failed read leaves no partial header behind.
  h = {};
  TBlockReader in;
  if (!in.Open(file)) {
    error = "Cannot open file \"" + Name(file) + "\".";
    return false;
  }
  // The whole fixed header (629 bytes) is read at once; a shorter file fails here.
  std::vector<unsigned char> b(static_cast<std::size_t>(TVagusReader::kDataStart));
  if (!in.Read(b.data(), b.size())) {
    error = "The file \"" + Name(file) + "\" ends inside its header.";
    return false;
  }
  // Offset 1 is where Check finds "VAGMS210"; the 12 bytes are kept with any NULs in them.
  h.product = std::string(reinterpret_cast<const char*>(&b[1]), 12);
  h.patient = Text(&b[18], 26);
  std::replace(h.patient.begin(), h.patient.end(), '|', ' ');
  h.channelCount = b[114];
  h.battery = Text(&b[123], 50);
  // The test count is signed, so negative values are caught by the range check below.
  const std::int32_t tests = I32(&b[173]);
  // Codes of tests past the 16th would overlap the sizes at 241.
  if (h.channelCount < 1 || h.channelCount > TVagusReader::kMaxChannels) {
    error = "The file \"" + Name(file) + "\" gives " + std::to_string(h.channelCount) +
            " channels; a recording has 1 to 16.";
    return false;
  }
  if (tests < 0 || tests > TVagusReader::kMaxTests) {
    error = "The file \"" + Name(file) + "\" gives " + std::to_string(tests) +
            " tests; a recording has 0 to 16.";
    return false;
  }
  // Entries of 8 or more channels reach into the sample frames, where they
  // are read all the same.
  const std::int64_t entriesEnd = 320 + std::int64_t{kChannelEntry} * h.channelCount;
  if (entriesEnd > in.Size()) {
    error = "The file \"" + Name(file) + "\" ends inside its header.";
    return false;
  }
  // The size cannot overflow because the channel count has already been checked to lie in 1 to 16.
  std::vector<unsigned char> entries(static_cast<std::size_t>(kChannelEntry * h.channelCount));
  if (!in.Seek(320) || !in.Read(entries.data(), entries.size())) {
    error = "The file \"" + Name(file) + "\" cannot be read.";
    return false;
  }
  for (int c = 0; c < h.channelCount; ++c)
    h.channelNames.push_back(Text(&entries[static_cast<std::size_t>(c * kChannelEntry)], 8));
  for (int i = 0; i < tests; ++i) {
    VagusTest t;
    // Codes are stored with a stride of 4 bytes, and only their low two bytes are read; substr
    // keeps the first three characters, so 1234 becomes "123".
    const int code = I16(&b[static_cast<std::size_t>(177 + 4 * i)]);
    t.code = std::to_string(code).substr(0, 3);
    // Codes outside 100 to 200 keep an empty name even when they are in the table.
    if (code >= 100 && code <= 200) t.name = VagusTestName(code);
    // The stored size counts samples over all channels: with 4 channels, 1,024,000 gives 1,024,000
    // / (4 × 256) = 1000 s.
    t.sizeS = I32(&b[static_cast<std::size_t>(241 + 4 * i)]) /
              (static_cast<double>(h.channelCount) * TVagusReader::kRateHz);
    h.tests.push_back(t);
  }
  // The file is at least kDataStart long here. With 2 channels and 4001 data bytes: frameBytes 4,
  // frames 1000, partialFrame true.
  const std::int64_t data = in.Size() - TVagusReader::kDataStart;
  const std::int64_t frameBytes = 2 * std::int64_t{h.channelCount};
  h.frames = data / frameBytes;
  h.partialFrame = data % frameBytes != 0;
  return true;
}

// Traced: records numbered 1, 1, 2, 2, 2 with two tests give 2 to the first; the second gets 2 in
// the loop and 1 more at the end, so 3.
bool CountVagusEvents(const fs::path& eventFile, std::vector<VagusTest>& tests) {
  for (auto& t : tests) t.events = 0;
  TBlockReader in;
  if (!in.Open(eventFile)) return false;
  // Test k receives the length of the k-th run of equal test numbers; the
  // first record of a later run is not counted, and the last step adds it.
  std::int16_t current = 1;
  std::size_t k = 1;
  unsigned char r[kEventRecord];
  while (in.Read(r, sizeof r)) {
    const std::int16_t test = I16(r);
    if (test == current) {
      // Runs beyond the known tests only advance k.
      if (k <= tests.size()) ++tests[k - 1].events;
    } else {
      ++k;
    }
    current = test;
  }
  for (std::size_t i = 1; i < tests.size(); ++i) ++tests[i].events;
  return true;
}

// Byte 0 is skipped and bytes 1 to 8 must read "VAGMS210"; files shorter than 9 bytes fail.
TReaderCheck TVagusReader::Check(const fs::path& file) const {
  TReaderCheck c;
  const std::string start = ReadFileStart(file, 9);
  c.ok = start.size() == 9 && start.compare(1, 8, "VAGMS210") == 0;
  return c;
}

bool TVagusReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  if (!ReadVagusHeader(file, header_, error)) return false;
  // eventFile_ is true only when the event file opened; the counts are reset to 0 either way.
  eventFile_ = CountVagusEvents(VagusEventFile(file), header_.tests);
  for (int c = 0; c < header_.channelCount; ++c) {
    TReaderChannel ch;
    // After a successful header read, channelNames holds channelCount entries.
    ch.id = header_.channelNames[static_cast<std::size_t>(c)];
    ch.rateHz = kRateHz;
    ch.sampleCount = header_.frames;
    channels_.push_back(ch);
  }
  return true;
}

// Channel 0 streams every sample in frame order, and ch deals them round-robin: value c of each
// frame goes to preview[c], and ch is back at 0 at each frame start.
bool TVagusReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  preview.assign(channels_.size(), {});
  // A recording shorter than the preview shows the frames it has.
  const std::int64_t frames = std::min<std::int64_t>(PreviewLength(), header_.frames);
  std::int64_t total = 0;
  std::size_t ch = 0;
  return StreamChannel(
      0, total,
      [&](double v) {
        preview[ch].push_back(v);
        ch = (ch + 1) % preview.size();
      },
      error, frames);
}

bool TVagusReader::StreamChannel(int channel, std::int64_t& total,
                                 const std::function<void(double)>& sink, std::string& error) {
  if (!StreamChannel(channel, total, sink, error, header_.frames)) return false;
  if (header_.partialFrame)
    streamWarning_ = "The file ends inside a frame: the " + std::to_string(header_.frames) +
                     " whole frames before it were converted.";
  return true;
}

bool TVagusReader::StreamChannel(int channel, std::int64_t& total,
                                 const std::function<void(double)>& sink, std::string& error,
                                 std::int64_t frames) {
  // total is set to the requested frame count before any frame is read.
  total = frames;
  TBlockReader in;
  if (!in.Open(file_) || !in.Seek(kDataStart)) {
    error = "Cannot open file \"" + Name(file_) + "\".";
    return false;
  }
  const auto n = static_cast<std::size_t>(header_.channelCount);
  // Channel 0 streams every sample of the frame.
  const std::size_t only = channel == 0 ? n : Index(channel);
  std::vector<unsigned char> frame(2 * n);
  // The loop ends after `frames` frames or at the first incomplete read.
  for (std::int64_t f = 0; f < frames && in.Read(frame.data(), frame.size()); ++f)
    for (std::size_t c = 0; c < n; ++c)
      if (only == n || c == only) sink(I16(&frame[2 * c]));
  return true;
}

double TVagusReader::OutputValue(double raw, int channel, const TViewSettings& view) const {
  // Inversion and gain act on the raw value, and zeroAdjust is a percentage of the channel's full
  // scale: raw 100, gain 2 and zeroAdjust 10 give 200 + fullScale / 10.
  return (view.invert ? -raw : raw) * view.gain + view.zeroAdjust * Scale(channel).fullScale / 100;
}

// Tests of 12.5 s and 30 s give markers at 0 ms and 12500 ms.
std::vector<MarkerLine> TVagusReader::MarkerLines() const {
  std::vector<MarkerLine> lines;
  double t = 0;
  for (const VagusTest& test : header_.tests) {
    lines.push_back(
        {std::to_string(Round(t * 1000)),
         "AFT" + test.code + "  " + test.name + "\tSize= " + FloatStr(test.sizeS, 5, 3) + " s"});
    t += test.sizeS;
  }
  return lines;
}

std::string TVagusReader::MarkerFileName() const { return std::string(VagusMarkerFileName); }

// The deletion errors come first and any write error replaces them; only the last message is
// returned. The rate argument is not used.
std::string TVagusReader::WriteMarkers(const fs::path& workFolder, int) {
  std::string warning;
  for (auto name : {VagusMarkerFileName, VagusMarkerCopyName})
    if (auto e = DeleteHandOverFile(workFolder / name); !e.empty()) warning = e;
  for (auto name : {VagusMarkerFileName, VagusMarkerCopyName}) {
    // Each file counts the events again, as the information window does.
    eventFile_ = CountVagusEvents(VagusEventFile(file_), header_.tests);
    const auto lines = MarkerLines();
    std::string error;
    if (!WriteMarkerFile(workFolder / name, lines, error)) warning = error;
  }
  return warning;
}

std::string TVagusReader::InfoCaption() const { return "CVA File Information - " + Name(file_); }

std::vector<TInfoRow> TVagusReader::FileInfoRows() const {
  std::string date, time;
  FileStampText(file_, date, time);
  std::error_code ec;
  // On error the size is not used: seconds becomes 0. Example: 2 channels and 629 + 1,024,000
  // bytes give 1,024,000 / 1024 = 1000 s.
  const auto size = static_cast<double>(fs::file_size(file_, ec));
  const double seconds =
      ec ? 0 : (size - kDataStart) / (double{kRateHz} * 2 * header_.channelCount);
  return {{"Patient ID", header_.patient},
          {"Created (Date/Time)", date + "       " + time},
          {"Duration (h:m:s)", DurationText(seconds)},
          {"Product ID", header_.product},
          {"Name of Testbattery", header_.battery},
          {"Sampling Frequency", std::to_string(kRateHz) + " Hz"},
          {"Number of Channels", std::to_string(header_.channelCount)},
          {"Number of Tests", std::to_string(header_.tests.size())},
          {"Event Markers File",
           eventFile_ ? VagusEventFile(file_).filename().string() : "Not Exists!"}};
}

std::vector<TInfoRow> TVagusReader::ChannelInfoRows(int channel) const {
  return {{"Channel ID", Channel(channel).id}};
}

// One row per test with running start and end times; without an event file the event column shows
// "-".
std::vector<std::string> TVagusReader::InfoComments() const {
  std::vector<std::string> lines{
      "No.\t    Test\t\t        Start [s]\t\tEnd [s]\t\t     Size [s]\t  Marker abs.\tName"};
  double t = 0;
  int i = 0;
  for (const VagusTest& test : header_.tests) {
    std::string line = " ";
    line += std::to_string(++i) + "\tAFT" + test.code + "\t\t" + FloatStr(t, 0, 2) + "\t\t" +
            FloatStr(t + test.sizeS, 5, 2) + "\t\t" + FloatStr(test.sizeS, 5, 2) + "\t\t" +
            (eventFile_ ? std::to_string(test.events) : "-") + "\t" + test.name;
    lines.push_back(line);
    t += test.sizeS;
  }
  return lines;
}

}  // namespace prep
