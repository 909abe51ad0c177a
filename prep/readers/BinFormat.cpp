/*
 * Reads one channel of headerless 16-bit little-endian samples after a sample offset the user
 * typed. Open checks the file size against that offset and the preview length, then records one
 * channel. ReadPreview and StreamChannel each reopen the file, seek offsetSamples × 2 bytes and
 * decode words with Word.
 */
#include "prep/readers/BinFormat.h"

namespace prep {

namespace {
std::int16_t Word(const unsigned char* b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}
}  // namespace

TReaderCheck TBinReader::Check(const fs::path& file) const {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // Needs at least 4000 whole samples: 7999 bytes give 3999 and are rejected.
  return {!ec && size / 2 >= 4000, {}, -1, {}, {}};
}

bool TBinReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) {
    error = "The file " + file.filename().string() + " cannot be read.";
    return false;
  }
  const auto n = static_cast<std::int64_t>(size / 2);
  // A negative offset, or one that leaves fewer samples than the preview needs, fails: 10000
  // samples at offset 9000 leave 1000.
  if (offsetSamples < 0 || n - offsetSamples < PreviewLength()) {
    error =
        "The offset leaves fewer than " + std::to_string(PreviewLength()) + " samples of the file.";
    return false;
  }
  TReaderChannel ch;
  ch.id = "1";
  ch.rateHz = rateHz;
  ch.sampleCount = n - offsetSamples;
  channels_.push_back(ch);
  return true;
}

bool TBinReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  preview.assign(1, {});
  std::vector<double>& p = preview[0];
  const std::size_t want = static_cast<std::size_t>(PreviewLength());
  TBlockReader in;
  if (!in.Open(file_) || !in.Seek(offsetSamples * 2)) {
    error = "The file " + file_.filename().string() + " cannot be read.";
    return false;
  }
  unsigned char b[2];
  while (p.size() < want && in.Read(b, 2)) p.push_back(Word(b));
  return true;
}

bool TBinReader::StreamChannel(int, std::int64_t& total, const std::function<void(double)>& sink,
                               std::string& error) {
  total = channels_.empty() ? 0 : channels_[0].sampleCount;
  TBlockReader in;
  if (!in.Open(file_) || !in.Seek(offsetSamples * 2)) {
    error = "The file " + file_.filename().string() + " cannot be read.";
    return false;
  }
  unsigned char b[2];
  // total is the count Open computed; the loop also ends when a read fails, so sink can receive
  // fewer values than total.
  for (std::int64_t k = 0; k < total && in.Read(b, 2); ++k) sink(Word(b));
  return true;
}

}  // namespace prep
