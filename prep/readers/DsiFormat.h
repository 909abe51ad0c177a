#pragma once
// Binary recordings of the DSI Ponemah acquisition system: three header
// layouts (eight fixed big-endian channels, and two extended little-endian
// ones), blocks of interleaved 16-bit frames of the enabled channels, and in
// the extended layouts a trailer whose last record holds the duration.
#include <array>

#include "prep/readers/ReaderFrame.h"

namespace prep {

// The Ponemah readers scale the conversion by the preview's peak R: the
// sample file holds 4096 × (gain × ±x + offset) / |4R|.
class TPeakScaledReader : public TRecordingReader {
 public:
  TPreviewScale Scale(int channel) const override;
  double OutputFactor(int channel) const override;

 protected:
  // Takes R of every channel from its preview (raw × scale).
  void SetPeaks(const std::vector<std::vector<double>>& preview);
  // R of a flat preview, instead of a zero full scale.
  virtual double FlatPeak(int channel) const = 0;
  // Whether a physical value counts for the peak.
  virtual bool CountsForPeak(double) const { return true; }
  std::vector<double> peaks_;
};

class TDsiReader : public TPeakScaledReader {
 public:
  static constexpr int kMaxChannels = 129;

  std::string Title() const override { return "DSI-Ponemah\u2122 Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  bool LongEnough() const override { return ChannelCount() > 0; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;

  std::string InfoCaption() const override { return "DSI-Ponemah\u00ae File Information"; }
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int channel) const override;
  std::vector<std::string> InfoComments() const override;

  int HeaderKind() const { return kind_; }
  int PhysicalChannels() const { return physical_; }
  double RateHz() const { return rate_; }
  const std::string& DurationText() const { return duration_; }
  const std::string& SoftwareKey() const { return softwareKey_; }
  const std::string& UserId() const { return userId_; }
  // "dd.mm.yyyy" and "hh:mm:ss" of the header.
  std::string StartDate() const;
  std::string StartTime() const;

 protected:
  double FlatPeak(int channel) const override;

 private:
  // Visits every whole frame from the data start; `frame` gets E samples.
  // A frame handler returning false stops the walk. When the data ends
  // inside a block, `promised` receives the frames the blocks promised.
  bool Frames(const std::function<bool(const std::vector<std::int16_t>&)>& frame,
              std::string& error, std::int64_t* promised = nullptr) const;

  int kind_ = 0, physical_ = 0;
  double rate_ = 0;
  std::int64_t dataStart_ = 0, dataEnd_ = 0;
  std::array<int, 6> stamp_{};  // year, month, day, hour, minute, second
  std::string userId_, softwareKey_, duration_;
};

// The header kind of a signature (0: none of the three).
int DsiHeaderKind(const std::string& firstBytes);

}  // namespace prep
