#pragma once
// Dataquest A.R.T. telemetry recordings: a header of fields and texts, then
// data blocks of one channel, each a block head (type 31) and n signed 16-bit
// samples; the first block's head gives the rate, n and the scale s (the
// physical value is raw / s).
#include <cstdint>
#include <string>
#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep {

struct DataquestHeader {
  // Bytes before a block's samples: 8 unused, the type, 26 of block fields.
  static constexpr int kBlockHead = 35;
  static constexpr int kSampleBlockType = 31;

  int version = 0, generator = 0;
  std::int64_t headerLength = 0;  // H
  std::int64_t recordSize = 0;
  std::int64_t startSeconds = 0;  // of the day
  std::string id, location, dataType, dataUnit;
  int bins = 0;
  std::uint32_t channelMask = 0;
  std::int64_t dataStart = 0;
  // From the first block.
  int burstState = 0;
  int rateHz = 0;
  std::int64_t burstLength = 0;
  std::int64_t samplesPerBlock = 0;  // n
  int compression = 0;
  float scale = 0;  // s
  std::int64_t BlockBytes() const { return kBlockHead + 2 * samplesPerBlock; }
};

// Reads and checks the header and the first block's fields; false with a
// message when a field leads outside the file or cannot be used.
bool ReadDataquestHeader(const fs::path& file, DataquestHeader& header, std::string& error);
// Seconds of the day as hours:minutes:seconds without leading zeros ("1:2:5").
std::string DataquestStartTime(std::int64_t seconds);

class TDquestReader : public TRecordingReader {
 public:
  // The preview reads whole blocks until this many samples are stored ...
  static constexpr int kPreviewSamples = 4000;
  // ... and never holds more than this.
  static constexpr int kPreviewCapacity = 10000;

  std::string Title() const override { return "Dataquest A.R.T. Format File - "; }
  // The signature "WD" (case counts).
  TReaderCheck Check(const fs::path& file) const override;
  // Also sets the recording's start time.
  bool Open(const fs::path& file, std::string& error) override;
  // ±32768 / s; the zero line is a percentage of 32768 / s.
  TPreviewScale Scale(int channel) const override;
  int PreviewStride() const override { return 2; }
  // No minimum: the preview shows the whole blocks there are.
  bool LongEnough() const override { return ChannelCount() > 0; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  // Every sample of the whole blocks; a block cut by the file's end ends the
  // data with a warning.
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  std::vector<TInfoRow> HeaderFacts(int channel) const override;

  std::string InfoCaption() const override { return "Dquest File Information"; }
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int) const override { return {}; }

  const DataquestHeader& Header() const { return header_; }
  // The preview axis title: data type and unit.
  std::string AxisTitle() const;

 private:
  // Visits the samples of the blocks in order until `visit` returns false;
  // `cut` tells whether the data ended in a block cut by the file's end.
  bool ForEachSample(const std::function<bool(std::int16_t)>& visit, bool& cut,
                     std::string& error) const;

  DataquestHeader header_;
};

}  // namespace prep
