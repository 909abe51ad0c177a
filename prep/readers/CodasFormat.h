#pragma once
// CODAS (WinDAQ) recordings: a header with one entry per channel, frames of
// one signed 16-bit sample per channel, then the event markers, one user
// annotation per channel and one comment per marker. A channel's range byte
// gives its full scale and gain; the sample file holds gain × v / 16 plus
// the zero line, the counts of the detector's ±2048 scale.
#include <cstdint>
#include <string>
#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep {

struct CodasChannel {
  std::string units;         // up to six characters
  std::string annotation;    // the user annotation
  int gainCode = 0;          // 0..13
  int fullScaleCode = 0;     // 0..6
  double FullScale() const;  // F
  double Gain() const;       // G
  // The preview axis reaches ± F / (G × 1000).
  double AxisMax() const { return FullScale() / (Gain() * 1000); }
};

struct CodasMarker {
  double timeS = 0;
  std::string comment;
};

struct CodasHeader {
  int channelCount = 0;
  int entrySize = 0;
  std::int64_t headerSize = 0;      // H, the data start
  std::int64_t dataSize = 0;        // D
  std::int64_t trailerSize = 0;     // T
  std::int64_t annotationSize = 0;  // A
  double intervalS = 0;
  std::uint32_t openingTime = 0;       // seconds since 1970
  std::int64_t samplesPerChannel = 0;  // whole frames in D
  std::int64_t framesPresent = 0;      // whole frames the file holds of them
  std::vector<CodasChannel> channels;
  std::vector<CodasMarker> markers;
  bool DataCut() const { return framesPresent < samplesPerChannel; }
};

// The handler's check: the word at H − 2 is the end mark 0x8001.
bool CheckCodasEndMark(const fs::path& file);
// Parses the header, the markers, annotations and comments; false with a
// message when a size, count, interval or range code cannot be right. A file
// that ends inside its data is read: its whole frames, without the blocks
// that followed them.
bool ReadCodasHeader(const fs::path& file, CodasHeader& header, std::string& error);
// The time of day of the opening time as "h:m:s" without leading zeros.
std::string CodasStartTime(std::uint32_t openingTime);

class TCodasReader : public TRecordingReader {
 public:
  std::string Title() const override { return "CODAS Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  // Also sets the recording's start time.
  bool Open(const fs::path& file, std::string& error) override;
  TPreviewScale Scale(int channel) const override;
  // round(4096 × y / R), R = 2 × the axis maximum.
  double OutputFactor(int channel) const override;
  int PreviewStride() const override { return 2; }
  // The preview shows what there is: no minimum length.
  bool LongEnough() const override { return header_.framesPresent > 0; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  std::string WriteMarkers(const fs::path& workFolder, int samplingRateHz) override;
  std::string MarkerFileName() const override { return "Temp.ema"; }
  std::vector<TInfoRow> HeaderFacts(int channel) const override;
  std::string InfoCaption() const override { return "CODAS File Information"; }
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int channel) const override;

  const CodasHeader& Header() const { return header_; }

 private:
  // Visits the first `frames` whole frames until `visit` returns false.
  bool Frames(std::int64_t frames, const std::function<bool(const std::int16_t*)>& visit,
              std::string& error) const;

  CodasHeader header_;
};

}  // namespace prep
