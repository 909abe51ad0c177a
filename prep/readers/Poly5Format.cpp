/*
 * Reads Poly5 and TMS32 sample files. ReadPoly5Header decodes the fixed header and every signal
 * description from little-endian bytes and refuses values it cannot use, and TPoly5Reader::Open
 * turns the descriptions into channels with a linear calibration. ForEachPeriod walks the data
 * blocks, skipping each block's header, and hands the decoded values of each period to a visitor;
 * ReadPreview and StreamChannel are both built on it. The other reader methods use the header and
 * path stored by a successful Open. In TMS32 mode two descriptions make one channel, and the
 * second of each pair, the "(Hi)" one, supplies its calibration, name and unit.
 */
#include "prep/readers/Poly5Format.h"

#include <cmath>
#include <cstring>

#include "prep/core/Variable.h"

namespace prep {

namespace {

constexpr int kIdLength = 31;
constexpr int kFirstDescription = 217;
constexpr int kDescriptionSize = 136;
constexpr int kBlockHeader = 86;
constexpr int kMaxSignals = 32;

// Bytes 0x34, 0x12 give 0x1234; I16 reads the same bits as signed, so 0xFF, 0xFF gives -1.
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t I16(const unsigned char* p) { return static_cast<std::int16_t>(U16(p)); }
std::int32_t I32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | std::uint32_t(p[1]) << 8 |
                                   std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}
// The bits are copied with memcpy rather than cast through a pointer, which keeps the
// reinterpretation defined.
float F32(const unsigned char* p) {
  const auto bits = static_cast<std::uint32_t>(I32(p));
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
// A text of a length byte and up to `max` characters.
std::string ShortString(const unsigned char* p, int max) {
  // The length byte is capped at `max`, so a length byte of 50 with a max of 40 yields 40
  // characters.
  const int n = std::min<int>(p[0], max);
  return std::string(reinterpret_cast<const char*>(p + 1), static_cast<std::size_t>(n));
}

std::string Identification(const fs::path& file) { return ReadFileStart(file, kIdLength); }

// "(Hi) " and what stands before it are not part of a TMS32 channel's name.
std::string PairName(const std::string& name) {
  // The offset of 5 skips the five characters of "(Hi) " itself; a name without it is kept whole.
  const auto at = name.find("(Hi) ");
  return at == std::string::npos ? name : name.substr(at + 5);
}

}  // namespace

bool CheckPoly5Identification(const fs::path& file) {
  const std::string id = Identification(file);
  // When the identification holds no blank, find gives npos and the whole text is compared.
  return id.substr(0, id.find(' ')) == "POLY";
}

bool ReadPoly5Header(const fs::path& file, Poly5Header& h, std::string& error) {
  h = {};
  TBlockReader in;
  if (!in.Open(file)) {
    error = "Cannot open file \"" + file.filename().string() + "\".";
    return false;
  }
  const auto cut = [&] {
    error = "The file \"" + file.filename().string() + "\" ends inside its header.";
    return false;
  };
  unsigned char id[kIdLength];
  if (!in.Read(id, sizeof id)) return cut();
  std::string digits;
  for (unsigned char c : id)
    if (c >= '0' && c <= '9') digits.push_back(static_cast<char>(c));
  // The shift moves every later header offset, the signal descriptions and the data start by one
  // byte.
  h.shift = digits == "204" ? 1 : 0;
  unsigned char f[kFirstDescription - kIdLength];
  if (!in.Seek(kIdLength + h.shift) || !in.Read(f, sizeof f - 1)) return cut();
  // Offsets are those of an unshifted header and the seek already applied the shift: offset 114
  // reads f[83].
  const auto at = [&](int offset) { return f + (offset - kIdLength); };
  h.version = at(31)[0];
  h.rateHz = U16(at(114));
  h.signalCount = U16(at(119));
  h.periods = I32(at(121));
  h.year = I16(at(129));
  h.month = I16(at(131));
  h.day = I16(at(133));
  h.hour = I16(at(137));
  h.minute = I16(at(139));
  h.second = I16(at(141));
  h.blocks = I32(at(143));
  h.periodsPerBlock = U16(at(147));
  h.bytesPerBlock = U16(at(149));
  const auto bad = [&](const std::string& what) {
    error = "The file \"" + file.filename().string() + "\" has " + what + ".";
    return false;
  };
  if (h.signalCount < 1 || h.signalCount > kMaxSignals)
    return bad("an unusable number of signals (" + std::to_string(h.signalCount) + ")");
  if (h.rateHz < 1 || h.rateHz > 32767)
    return bad("an unusable sampling rate (" + std::to_string(h.rateHz) + " Hz)");
  // One period of every signal at 2 bytes must fit in a block: 10 periods × 8 signals × 2 = 160
  // bytes needs bytesPerBlock of at least 160. A TMS32 float pair also takes 4 bytes, so the same
  // test holds there.
  if (h.periods < 0 || h.blocks < 0 || h.periodsPerBlock < 1 ||
      static_cast<std::int64_t>(h.periodsPerBlock) * h.signalCount * 2 > h.bytesPerBlock)
    return bad("inconsistent data block sizes");
  // For 8 signals and no shift the data starts at 217 + 8 × 136 = 1305.
  h.dataStart = kFirstDescription + h.shift + std::int64_t{h.signalCount} * kDescriptionSize;
  // Testing the size first reports a header cut short before any description is read.
  if (h.dataStart > in.Size()) return cut();
  for (int s = 0; s < h.signalCount; ++s) {
    unsigned char d[kDescriptionSize];
    if (!in.Seek(kFirstDescription + h.shift + std::int64_t{s} * kDescriptionSize) ||
        !in.Read(d, sizeof d))
      return cut();
    Poly5Signal sig;
    sig.name = ShortString(d, 40);
    sig.unit = ShortString(d + 45, 10);
    sig.unitLow = F32(d + 56);
    sig.unitHigh = F32(d + 60);
    sig.adcLow = F32(d + 64);
    sig.adcHigh = F32(d + 68);
    sig.index = I16(d + 72);
    h.signalDescs.push_back(sig);
  }
  const std::string& first = h.signalDescs[0].name;
  // With mode 2, ChannelCount halves signalCount, so a single "(Lo)" signal gives 0 channels and
  // is refused below.
  h.mode = first.substr(0, first.find(')')) == "(Lo" ? 2 : 1;
  if (h.ChannelCount() < 1) return bad("no complete (Lo)/(Hi) signal pair");
  return true;
}

TReaderCheck TPoly5Reader::Check(const fs::path& file) const {
  TReaderCheck c;
  c.ok = CheckPoly5Identification(file);
  return c;
}

const Poly5Signal& TPoly5Reader::Desc(int channel) const {
  // The channel's own description; for a TMS32 pair the "(Hi)" one.
  const auto i = (Index(channel) + 1) * static_cast<std::size_t>(header_.mode) - 1;
  return header_.signalDescs.at(i);
}

bool TPoly5Reader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  Poly5Header h;
  if (!ReadPoly5Header(file, h, error)) return false;
  header_ = h;
  for (int c = 1; c <= h.ChannelCount(); ++c) {
    const Poly5Signal& d = h.signalDescs[static_cast<std::size_t>(c * h.mode - 1)];
    const double adcRange = double{d.adcHigh} - d.adcLow;
    const double unitRange = double{d.unitHigh} - d.unitLow;
    // m is the value at ADC 32768, the same as AxisMax; a zero m would make Scale's full scale
    // zero and OutputFactor divide by it.
    const double m = (32768.0 - d.adcLow) * unitRange / adcRange + d.unitLow;
    if (!(adcRange != 0) || !std::isfinite(unitRange) || !std::isfinite(m) || m == 0) {
      error = "Channel " + std::to_string(c) + " of \"" + file.filename().string() +
              "\" has an unusable calibration.";
      channels_.clear();
      return false;
    }
    TReaderChannel ch;
    // A TMS32 channel with index 3 gets the id "6 + 7", naming both signals of its pair.
    ch.id = h.mode == 1 ? std::to_string(d.index)
                        : std::to_string(2 * d.index) + " + " + std::to_string(2 * d.index + 1);
    ch.comment = h.mode == 2 ? PairName(d.name) : d.name;
    ch.units = d.unit;
    ch.rateHz = h.rateHz;
    ch.sampleCount = h.periods;
    // value = raw × scale + offset maps adcLow to unitLow and adcHigh to unitHigh: ADC 0..100 over
    // 0..10 units gives scale 0.1 and offset 0.
    ch.scale = unitRange / adcRange;
    ch.offset = d.unitLow - d.adcLow * ch.scale;
    channels_.push_back(ch);
  }
  // These strings come from the header's fields, without zero padding.
  RecordingDate = DateText();
  RecordingStartTime = TimeText();
  return true;
}

std::string TPoly5Reader::DateText() const {
  return std::to_string(header_.month) + "-" + std::to_string(header_.day) + "-" +
         std::to_string(header_.year);
}

std::string TPoly5Reader::TimeText() const {
  return std::to_string(header_.hour) + ":" + std::to_string(header_.minute) + ":" +
         std::to_string(header_.second);
}

double TPoly5Reader::AxisMax(int channel) const {
  const Poly5Signal& d = Desc(channel);
  return (32768.0 - d.adcLow) * (double{d.unitHigh} - d.unitLow) / (double{d.adcHigh} - d.adcLow) +
         d.unitLow;
}

TPreviewScale TPoly5Reader::Scale(int channel) const {
  const double m = std::abs(AxisMax(channel));
  // The axis is symmetric: a maximum of −5 gives −5..5 with a full scale of 10.
  return {-m, m, 2 * m};
}

// A full scale of 10 gives a factor of 409.6.
double TPoly5Reader::OutputFactor(int channel) const { return 4096.0 / Scale(channel).fullScale; }

bool TPoly5Reader::ForEachPeriod(std::int64_t limit,
                                 const std::function<bool(const std::vector<double>&)>& visit,
                                 std::string& error, bool* cut) const {
  TBlockReader in;
  if (!in.Open(file_)) {
    error = "Cannot open file \"" + file_.filename().string() + "\".";
    return false;
  }
  const int channels = header_.ChannelCount();
  const int bytes = header_.SampleBytes();
  std::vector<unsigned char> period(static_cast<std::size_t>(channels * bytes));
  std::vector<double> values(static_cast<std::size_t>(channels));
  std::int64_t done = 0;
  for (std::int64_t b = 0; b < header_.blocks && done < limit; ++b) {
    // Block b starts at dataStart + b × (bytesPerBlock + 86) and its samples follow its 86-byte
    // header: dataStart 1305, 160-byte blocks, b = 1 gives 1305 + 246 + 86 = 1637.
    const std::int64_t start =
        header_.dataStart + b * (std::int64_t{header_.bytesPerBlock} + kBlockHeader) + kBlockHeader;
    // A block the header counts but the file lacks ends the data without an error.
    if (start >= in.Size() || !in.Seek(start)) {
      if (cut) *cut = true;
      break;
    }
    for (int p = 0; p < header_.periodsPerBlock && done < limit; ++p) {
      // A period cut by the file's end is not delivered.
      if (!in.Read(period.data(), period.size())) {
        if (cut) *cut = true;
        // Returning here ends all later blocks too; the periods already delivered remain, so the
        // result is still true.
        return true;
      }
      for (int c = 0; c < channels; ++c) {
        const unsigned char* s = period.data() + c * bytes;
        // TMS32 holds one float per channel, Poly5 one signed 16-bit value, both uncalibrated.
        values[static_cast<std::size_t>(c)] =
            bytes == 4 ? static_cast<double>(F32(s)) : static_cast<double>(I16(s));
      }
      ++done;
      // A visitor that returns false stops the walk early without an error.
      if (!visit(values)) return true;
    }
  }
  return true;
}

bool TPoly5Reader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  // One vector per channel, filled with at most PreviewLength periods or the header's period
  // count, whichever is less.
  preview.assign(static_cast<std::size_t>(ChannelCount()), {});
  return ForEachPeriod(
      std::min<std::int64_t>(PreviewLength(), header_.periods),
      [&](const std::vector<double>& v) {
        for (std::size_t c = 0; c < v.size(); ++c) preview[c].push_back(v[c]);
        return true;
      },
      error);
}

bool TPoly5Reader::StreamChannel(int channel, std::int64_t& total,
                                 const std::function<void(double)>& sink, std::string& error) {
  total = header_.periods;
  const std::size_t c = Index(channel);
  std::int64_t done = 0;
  bool cut = false;
  const bool ok = ForEachPeriod(
      header_.periods,
      [&](const std::vector<double>& v) {
        // Non-finite float samples are streamed as 0 so the sink always gets a number.
        sink(std::isfinite(v[c]) ? v[c] : 0.0);
        ++done;
        return true;
      },
      error, &cut);
  // The warning gets the periods actually delivered and the count the header promised.
  if (cut) streamWarning_ = CutDataWarning(file_, done, header_.periods);
  return ok;
}

std::vector<TInfoRow> TPoly5Reader::FileInfoRows() const {
  std::string date, time;
  // The created date and time are the file's own stamps, not the header's recording start.
  FileStampText(file_, date, time);
  return {{"Created (date)", date},
          {"Created (time)", time},
          {"File version", std::to_string(header_.version)},
          {"Number of channels", std::to_string(ChannelCount())},
          {"Sampling frequency", NumberText(header_.rateHz) + " Hz"}};
}

std::vector<TInfoRow> TPoly5Reader::ChannelInfoRows(int channel) const {
  const TReaderChannel& c = Channel(channel);
  // The duration divides the sample count by the rate, which the header check keeps at 1 Hz or
  // more.
  return {{"Channel ID", c.id},
          {"Comment text", c.comment},
          {"Units text", c.units},
          {"Number of samples", std::to_string(c.sampleCount)},
          {"Data type", header_.mode == 1 ? "Poly5 (16 bit)" : "TMS32 (32 bit)"},
          {"Duration (h:m:s)", DurationText(static_cast<double>(c.sampleCount) / header_.rateHz)}};
}

}  // namespace prep
