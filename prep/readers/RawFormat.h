#pragma once
// Data Translation recordings: a header of any length, never read, then
// frames of 16-bit signed little-endian samples, channel 1 first. The header
// size, channel count and rate are typed by the user.
#include "prep/readers/PlainReader.h"

namespace prep {

class TRawReader : public TPlainRecordingReader {
 public:
  // The applied values.
  int headerBytes = 0;
  int channelCount = 2;
  double rateHz = 500;
  // The gain the preview is drawn with, for the axis.
  double displayGain = 1;

  std::string Title() const override { return "Data Translation\u2122 Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  // The axis follows the preview of the channel, symmetric about zero.
  TPreviewScale Scale(int channel) const override;
  int PreviewLength() const override { return 10000; }
  // A shorter recording still shows what it has; under 4000 frames it is too short.
  bool LongEnough() const override { return ChannelCount() > 0 && Channel(1).sampleCount >= 4000; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  // Samples × gain: no zero line, no inversion, no rescaling.
  double OutputValue(double raw, int, const TViewSettings& view) const override {
    return raw * view.gain;
  }

 private:
  std::vector<double> peak_;  // of each channel's preview
};

// True when the first word is one of the identifiers of DSI Ponemah files.
bool HasPonemahIdentifier(const fs::path& file);

}  // namespace prep
