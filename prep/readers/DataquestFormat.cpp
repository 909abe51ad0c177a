/*
 * Reads single-channel block recordings. ReadDataquestHeader parses the little-endian header
 * fields through TFieldReader, then reads the first data block's head for the rate, samples per
 * block and scale, refusing any value that points outside the file. Open stores that header and
 * builds one channel whose sample count is the number of whole blocks that fit in the file.
 * ForEachSample walks the blocks from dataStart in steps of BlockBytes, ending at a block of
 * another type or at one cut by the file's end. The preview and the stream both take raw 16-bit
 * values from that walk, and the channel scale 1/s turns them into physical values.
 */
#include "prep/readers/DataquestFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "prep/core/Variable.h"
#include "shared/StrCon.h"

namespace prep {

namespace {

// Little-endian fields read one after another from a file.
class TFieldReader {
 public:
  // Each call moves the shared reader forward; when bytes run out it returns false and leaves v
  // unchanged.
  explicit TFieldReader(TBlockReader& in) : in_(in) {}
  bool U8(int& v) {
    unsigned char b = 0;
    if (!in_.Read(&b, 1)) return false;
    v = b;
    return true;
  }
  bool U16(int& v) {
    unsigned char b[2];
    if (!in_.Read(b, 2)) return false;
    // Two bytes 0x34 and 0x12 give 0x1234, which is 4660.
    v = b[0] | b[1] << 8;
    return true;
  }
  bool U32(std::uint32_t& v) {
    unsigned char b[4];
    if (!in_.Read(b, 4)) return false;
    v = static_cast<std::uint32_t>(b[0]) | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
        std::uint32_t{b[3]} << 24;
    return true;
  }
  bool I32(std::int64_t& v) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    // The cast takes the sign from the 32 bits, so 0xFFFFFFFF becomes -1.
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool F32(float& v) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    // The four bytes' bit pattern is copied straight into the float.
    std::memcpy(&v, &u, sizeof v);
    return true;
  }
  // A length byte and that many characters; NULs trimmed at both ends and
  // inner runs of them made one.
  bool Text(std::string& s) {
    int n = 0;
    if (!U8(n)) return false;
    s.assign(static_cast<std::size_t>(n), '\0');
    if (n > 0 && !in_.Read(s.data(), s.size())) return false;
    s = CompactChar(s, '\0');
    return true;
  }
  // The position is checked against the file size first, so a skip past the end fails and counts
  // as a cut header.
  bool Skip(std::int64_t n) { return in_.Position() + n <= in_.Size() && in_.Skip(n); }

 private:
  TBlockReader& in_;
};

// A header text as the window shows it: the NUL that may stay between its
// words is drawn as a blank.
std::string Shown(std::string text) {
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

}  // namespace

std::string DataquestStartTime(std::int64_t seconds) {
  // The double modulo keeps negative inputs in 0..86399: -1 gives "23:59:59", and 90 gives
  // "0:1:30".
  const std::int64_t s = ((seconds % 86400) + 86400) % 86400;
  return std::to_string(s / 3600) + ":" + std::to_string(s / 60 % 60) + ":" +
         std::to_string(s % 60);
}

bool ReadDataquestHeader(const fs::path& file, DataquestHeader& h, std::string& error) {
  h = {};
  TBlockReader in;
  if (!in.Open(file)) {
    error = "Cannot open file " + QuotedName(file) + ".";
    return false;
  }
  // refuse always returns false, so each check can end with return refuse(...).
  const auto refuse = [&](const std::string& why) {
    error = "The file " + QuotedName(file) + " " + why;
    return false;
  };
  const auto cut = [&] { return refuse("ends inside its header."); };
  TFieldReader f(in);
  char signature[2];
  std::uint32_t mask = 0;
  // The first part of the header holds 2 signature bytes, the version, the generator and the
  // header length H.
  if (!in.Read(signature, 2) || !f.U16(h.version) || !f.U16(h.generator) || !f.I32(h.headerLength))
    return cut();
  // The second part starts at H + 1, which must lie inside the file: H = 100 needs at least 101
  // bytes.
  if (h.headerLength < 0 || h.headerLength + 1 > in.Size())
    return refuse("has a header length (" + std::to_string(h.headerLength) + ") beyond its end.");
  if (!in.Seek(h.headerLength + 1) || !f.I32(h.recordSize) || !f.Skip(2) ||
      !f.I32(h.startSeconds) || !f.Skip(4) || !f.Text(h.id) || !f.Text(h.location) ||
      !f.U8(h.bins) || !f.U32(mask) || !f.Text(h.dataType) || !f.Text(h.dataUnit))
    return cut();
  h.channelMask = mask;
  // The first data block starts right after the data unit text.
  h.dataStart = in.Position();
  int type = 0;
  // The 8 unused bytes are skipped, then the block type byte is read, matching the layout that
  // kBlockHead describes.
  if (!f.Skip(8) || !f.U8(type)) return refuse("holds no data block.");
  if (type != DataquestHeader::kSampleBlockType)
    return refuse("does not start its data with a sample block (type " + std::to_string(type) +
                  " instead of 31).");
  // 10 skipped bytes plus burst state (1), rate (2), burst length (4), samples per block (4),
  // compression (1) and scale (4) make the 26 block-field bytes in kBlockHead = 35.
  if (!f.Skip(10) || !f.U8(h.burstState) || !f.U16(h.rateHz) || !f.I32(h.burstLength) ||
      !f.I32(h.samplesPerBlock) || !f.U8(h.compression) || !f.F32(h.scale))
    return refuse("ends inside its first data block.");
  if (h.rateHz < 1 || h.rateHz > 32767)
    return refuse("has an unusable sampling rate (" + std::to_string(h.rateHz) + " Hz).");
  if (h.samplesPerBlock < 1)
    return refuse("has an unusable number of samples per block (" +
                  std::to_string(h.samplesPerBlock) + ").");
  // A scale of zero, NaN or infinity is refused, because the channel scale is 1/s.
  if (!(h.scale != 0) || !std::isfinite(h.scale))
    return refuse("has an unusable scale (" + NumberText(h.scale) + ").");
  // The whole first block must fit: n = 1000 needs 35 + 2000 = 2035 bytes from dataStart.
  if (h.dataStart + h.BlockBytes() > in.Size())
    return refuse("ends inside its first data block (" + std::to_string(h.samplesPerBlock) +
                  " samples per block).");
  return true;
}

TReaderCheck TDquestReader::Check(const fs::path& file) const {
  TReaderCheck c;
  // Only the first two bytes are compared.
  c.ok = ReadFileStart(file, 2) == "WD";
  return c;
}

bool TDquestReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  DataquestHeader h;
  if (!ReadDataquestHeader(file, h, error)) return false;
  header_ = h;
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(fs::file_size(file, ec));
  TReaderChannel ch;
  ch.id = h.id;
  ch.comment = h.location;
  ch.units = h.dataUnit;
  ch.rateHz = h.rateHz;
  // At most: the whole blocks the file can hold.
  ch.sampleCount = ec ? 0 : (size - h.dataStart) / h.BlockBytes() * h.samplesPerBlock;
  ch.scale = 1.0 / h.scale;
  channels_.push_back(ch);
  RecordingStartTime = DataquestStartTime(h.startSeconds);
  return true;
}

TPreviewScale TDquestReader::Scale(int) const {
  // Before Open, the header scale is 0, so 1 is used instead.
  const double s = header_.scale != 0 ? header_.scale : 1;
  const double lo = -32768 / s, hi = 32767 / s;
  // A negative s swaps lo and hi, hence the min and max. With s = 2 the range is -16384..16383.5
  // and the full scale is 16384.
  return {std::min(lo, hi), std::max(lo, hi), 32768 / s};
}

std::string TDquestReader::AxisTitle() const {
  return Shown(header_.dataType) + "  [" + Shown(header_.dataUnit) + "]";
}

bool TDquestReader::ForEachSample(const std::function<bool(std::int16_t)>& visit, bool& cut,
                                  std::string& error) const {
  cut = false;
  TBlockReader in;
  if (!in.Open(file_)) {
    error = "Cannot open file " + QuotedName(file_) + ".";
    return false;
  }
  constexpr std::int64_t kChunk = 4096;
  std::vector<unsigned char> bytes(2 * kChunk);
  for (std::int64_t block = header_.dataStart; block < in.Size(); block += header_.BlockBytes()) {
    unsigned char type = 0;
    // With fewer than 9 bytes left, the type byte cannot be read, so the data counts as cut.
    if (block + 9 > in.Size()) {
      cut = true;
      return true;
    }
    if (!in.Seek(block + 8) || !in.Read(&type, 1)) return true;
    // A block of another type ends the data without marking it cut.
    if (type != DataquestHeader::kSampleBlockType) return true;
    // A block cut by the file's end is left out whole.
    if (block + header_.BlockBytes() > in.Size()) {
      cut = true;
      return true;
    }
    if (!in.Seek(block + DataquestHeader::kBlockHead)) return true;
    for (std::int64_t done = 0; done < header_.samplesPerBlock;) {
      // Samples are read in chunks of at most 4096, which keeps the buffer at 8192 bytes: n =
      // 10000 is read as 4096, 4096 and 1808.
      const std::int64_t n = std::min(kChunk, header_.samplesPerBlock - done);
      if (!in.Read(bytes.data(), static_cast<std::size_t>(2 * n))) return true;
      for (std::int64_t i = 0; i < n; ++i) {
        // Each sample is two little-endian bytes read as a signed 16-bit value.
        const auto u = static_cast<std::uint16_t>(bytes[static_cast<std::size_t>(2 * i)] |
                                                  bytes[static_cast<std::size_t>(2 * i + 1)] << 8);
        // When visit returns false, the walk ends and still reports success.
        if (!visit(static_cast<std::int16_t>(u))) return true;
      }
      done += n;
    }
  }
  return true;
}

bool TDquestReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  preview.assign(1, {});
  std::vector<double>& p = preview[0];
  const std::int64_t n = header_.samplesPerBlock;
  bool cut = false;
  // Whole blocks while fewer than 4000 samples are stored, within the capacity.
  return ForEachSample(
      [&](std::int16_t raw) {
        const auto stored = static_cast<std::int64_t>(p.size());
        // Once 4000 samples are stored, the preview stops only at a block boundary, or at the
        // capacity of 10000. With n = 1500 it stops at 4500; with n = 7000 it stops partway into
        // the second block, at 10000.
        if (stored >= kPreviewCapacity || (stored % n == 0 && stored >= kPreviewSamples))
          return false;
        p.push_back(raw);
        return true;
      },
      cut, error);
}

bool TDquestReader::StreamChannel(int, std::int64_t& total, const std::function<void(double)>& sink,
                                  std::string& error) {
  // Before Open there is no channel, so the total is 0.
  total = ChannelCount() > 0 ? Channel(1).sampleCount : 0;
  std::int64_t samples = 0;
  bool cut = false;
  if (!ForEachSample(
          [&](std::int16_t raw) {
            sink(raw);
            ++samples;
            return true;
          },
          cut, error))
    return false;
  // The warning counts the samples actually handed to sink before the cut block.
  if (cut)
    streamWarning_ = "The file " + QuotedName(file_) + " ends inside a data block: the " +
                     std::to_string(samples) +
                     " samples of its complete blocks were converted, the cut block was left out.";
  return true;
}

std::vector<TInfoRow> TDquestReader::HeaderFacts(int) const {
  const DataquestHeader& h = header_;
  // The rate row stays empty until a file is open.
  const bool open = ChannelCount() > 0;
  return {{"ID:", Shown(h.id)},
          {"Location:", Shown(h.location)},
          {"Data Type:", Shown(h.dataType)},
          {"Units:", Shown(h.dataUnit)},
          {"Samp. rate:", open ? std::to_string(h.rateHz) + " Hz" : std::string()}};
}

std::vector<TInfoRow> TDquestReader::FileInfoRows() const {
  const DataquestHeader& h = header_;
  std::string date, time;
  FileStampText(file_, date, time);
  std::error_code ec;
  const auto size = fs::file_size(file_, ec);
  // The memo's labels and values as the information window lists them.
  const std::vector<TInfoRow> rows{
      {"Created (date)", date},
      {"(time)", time},
      {"File Size", (ec ? std::string("0") : std::to_string(size)) + " bytes"},
      {"", ""},
      {"File Signature", "WD"},
      {"Version", std::to_string(h.version)},
      {"Generator", std::to_string(h.generator)},
      {"ID", Shown(h.id)},
      {"Location", Shown(h.location)},
      {"Start Time", DataquestStartTime(h.startSeconds)},
      {"Record Size", std::to_string(h.recordSize)},
      {"Number of Bins", std::to_string(h.bins)},
      {"Channel Mask", std::to_string(h.channelMask)},
      {"Data Type", Shown(h.dataType)},
      {"Data Unit", Shown(h.dataUnit)},
      {"Samplin rate", std::to_string(h.rateHz)},
      {"Burst State", std::to_string(h.burstState)},
      {"Burst Length", std::to_string(h.burstLength)},
      {"Compression", std::to_string(h.compression)},
      {"Scale", NumberText(h.scale)}};
  std::vector<TInfoRow> out;
  // Titled rows get two blanks of padding on each side; the empty spacer row is kept as it is.
  for (const TInfoRow& r : rows)
    out.push_back(r.title.empty() ? r : TInfoRow{"  " + r.title + "  ", "  " + r.value});
  return out;
}

}  // namespace prep
