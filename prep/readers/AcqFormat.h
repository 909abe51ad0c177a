#pragma once
// AcqKnowledge recordings of the versions before 4.0 (little-endian files):
// the graph and channel headers, the channels' sample sizes and types, the
// interleaved int16 and double samples (channels recorded at a fraction of
// the base rate appear in the interleave only every n-th tick), and the
// event markers after the data.
#include <cstdint>
#include <string>
#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep {

struct AcqChannel {
  int number = 0;
  std::string comment, units;  // after the character filter
  double voltOffset = 0, voltScale = 0;
  std::int32_t bufferLength = 0;  // samples
  double amplitudeScale = 0, amplitudeOffset = 0;
  int divider = 1;     // of the base rate (versions 3.7 and later)
  int sampleSize = 2;  // 2 or 8 bytes
  int sampleType = 2;  // 1 float, 2 integer
};

struct AcqHeader {
  std::int32_t version = 0;
  std::int32_t extendedHeaderLength = 0;
  int channelCount = 0;
  double sampleIntervalMs = 0;
  double rateHz = 0;  // 1000 / interval
  std::vector<AcqChannel> channels;
  std::int64_t dataStart = 0;
  std::int64_t dataEnd = 0;  // where the markers begin
  bool dividers = false;     // the headers carry the rate dividers
};

// The handler's check: version 30..50 and 1..128 channels.
bool CheckAcqHeader(const fs::path& file);
// A file that fails that check but passes it with its numbers read in the
// other byte order (big-endian).
bool IsBigEndianAcq(const fs::path& file);
inline constexpr const char* AcqBigEndianMessage =
    "Selected file is an AcqKnowledge\u2122 file in the other byte order (big-endian).\r\n"
    "Files in that byte order are not read.";
// Parses every header; false with a message when a length, size code,
// interval or count does not fit the file.
bool ReadAcqHeader(const fs::path& file, AcqHeader& header, std::string& error);
// The name of a version as the information window shows it.
std::string AcqVersionName(std::int32_t version);

struct AcqMarker {
  std::int32_t sample = 0;  // in base-rate ticks
  std::string text;
};
// The markers after the data; false with a message when the block is damaged.
bool ReadAcqMarkers(const fs::path& file, const AcqHeader& header, std::vector<AcqMarker>& markers,
                    std::string& error);

class TAcqReader : public TRecordingReader {
 public:
  std::string Title() const override { return "AcqKnowledge Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  TPreviewScale Scale(int channel) const override;
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  std::string WriteMarkers(const fs::path& workFolder, int samplingRateHz) override;
  std::string MarkerFileName() const override { return "Temp.ema"; }
  std::string InfoCaption() const override { return "ACQ File Information"; }
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int channel) const override;

  const AcqHeader& Header() const { return header_; }
  // Visits the samples in file order until `visit` returns false.
  bool ForEachSample(const std::function<bool(int channel, double raw)>& visit,
                     std::string& error) const;

 private:
  AcqHeader header_;
};

}  // namespace prep
