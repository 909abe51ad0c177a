/*
 * Splits a headerless, interleaved ADC recording into one file per channel. The channel count and
 * the base name come from the file name. SeparateAdcFile first checks the counts and every target,
 * then opens one atomic writer per channel. It reads whole frames block by block, turns each
 * little-endian word into a channel sample with AdcSample, gathers the samples per channel and
 * writes them. It commits the writers only after the last frame.
 */
#include "prep/readers/AdcSeparator.h"

#include <memory>
#include <vector>

#include "platform/AtomicFile.h"

namespace prep {

int AdcChannelCount(const fs::path& adc) {
  const std::string name = adc.filename().string();
  if (name.empty()) return 0;
  const char c = name.back();
  // The range ends at '0' + 8, that is '8': "rec.ch3" gives 3, while "rec.ch9" or "rec.chx" gives
  // 0.
  return c >= '1' && c <= '0' + kAdcMaxChannels ? c - '0' : 0;
}

std::string AdcStem(const fs::path& adc) {
  const std::string name = adc.filename().string();
  // A name of three characters or fewer gives an empty stem.
  return name.size() > 3 ? name.substr(0, name.size() - 3) : std::string();
}

TAdcSplitResult SeparateAdcFile(const fs::path& adc,
                                const std::array<fs::path, kAdcMaxChannels + 1>& targets,
                                int channels, int ecgChannel, bool invert,
                                const ProgressFn& progress) {
  TAdcSplitResult r;
  if (channels < 1 || channels > kAdcMaxChannels) {
    r.message = "The channel count must be 1 to 8: the last character of the file name.";
    return r;
  }
  if (ecgChannel < 1 || ecgChannel > channels) {
    r.message = "The file has " + std::to_string(channels) + " channels; the ECG cannot be in " +
                "channel " + std::to_string(ecgChannel) + ".";
    return r;
  }
  TBlockReader in;
  if (!in.Open(adc)) {
    r.message = "The file " + adc.string() + " cannot be read.";
    return r;
  }
  std::error_code ec;
  // Every target is checked before any writer opens, so a missing folder or a target that is the
  // input stops the split before anything is written. fs::equivalent also catches the input
  // reached through another path.
  for (int n = 1; n <= channels; ++n) {
    const fs::path& t = targets[static_cast<std::size_t>(n)];
    const fs::path folder = t.parent_path().empty() ? fs::path(".") : t.parent_path();
    if (!fs::is_directory(folder, ec)) {
      r.message =
          "The folder " + folder.string() + " of channel " + std::to_string(n) + " does not exist.";
      return r;
    }
    if (fs::exists(t, ec) && fs::equivalent(t, adc, ec)) {
      r.message = "Channel " + std::to_string(n) + " would overwrite the ADC file itself.";
      return r;
    }
  }
  // An Open failure returns before any writer has committed.
  std::vector<std::unique_ptr<platform::AtomicFileWriter>> out;
  for (int n = 1; n <= channels; ++n) {
    out.push_back(std::make_unique<platform::AtomicFileWriter>());
    if (!out.back()->Open(targets[static_cast<std::size_t>(n)], &r.message)) return r;
  }
  // Whole frames only: a partial last frame would shift the channels.
  const std::int64_t frameBytes = 2 * channels;
  // Example: with 3 channels a frame is 6 bytes, so a 1001-byte file gives 166 frames and its last
  // 5 bytes are ignored.
  const std::int64_t total = in.Size() / frameBytes;
  std::vector<unsigned char> block(kAdcBlockBytes);
  std::vector<std::string> chunk(static_cast<std::size_t>(channels));
  int shown = -1;
  while (r.frames < total) {
    // 10080 bytes divides evenly by every frame size from 2 to 16 bytes, so a block never splits a
    // frame; with 3 channels a block holds 1680 frames.
    const std::int64_t frames = std::min<std::int64_t>(
        total - r.frames, static_cast<std::int64_t>(kAdcBlockBytes) / frameBytes);
    if (!in.Read(block.data(), static_cast<std::size_t>(frames * frameBytes))) {
      r.message = "The file " + adc.string() + " could not be read to its end.";
      return r;
    }
    for (auto& c : chunk) c.clear();
    for (std::int64_t w = 0; w < frames * channels; ++w) {
      const auto word = static_cast<std::int16_t>(
          static_cast<std::uint16_t>(block[static_cast<std::size_t>(2 * w)] |
                                     (block[static_cast<std::size_t>(2 * w + 1)] << 8)));
      // Words alternate through the channels: with 3 channels, word 7 belongs to channel 2.
      const int n = static_cast<int>(w % channels) + 1;
      // The sample goes back to uint16 so that its bytes are appended low byte first, the same
      // order as the input.
      const auto s = static_cast<std::uint16_t>(AdcSample(word, invert && n == ecgChannel));
      auto& c = chunk[static_cast<std::size_t>(n - 1)];
      c += static_cast<char>(s & 0xff);
      c += static_cast<char>(s >> 8);
    }
    for (int n = 0; n < channels; ++n)
      out[static_cast<std::size_t>(n)]->Write(chunk[static_cast<std::size_t>(n)]);
    r.frames += frames;
    // Progress is reported only when the percentage rises; max(1, total) keeps the divisor
    // non-zero.
    const int p = static_cast<int>(100 * r.frames / std::max<std::int64_t>(1, total));
    if (progress && p > shown) progress(shown = p);
  }
  // Commits start only after all blocks are written; the first failing commit returns with ok
  // still false.
  for (auto& w : out)
    if (!w->Commit(&r.message)) return r;
  r.ok = true;
  return r;
}

}  // namespace prep
