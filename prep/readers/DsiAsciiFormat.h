#pragma once
// The text export of the DSI Ponemah acquisition system: a marker line with
// the word "Conversion:", three lines after it, then data lines of a time in
// seconds and one value per channel, in the channel's own unit.
#include "prep/readers/DsiFormat.h"
#include "prep/readers/SampleLines.h"

namespace prep {

class TDsiAsciiReader : public TPeakScaledReader {
 public:
  static constexpr int kMaxChannels = 129;
  // Values at or beyond this magnitude are no samples.
  static constexpr double kValueLimit = 10000;

  std::string Title() const override { return "DSI-Ponemah\u2122 ASCII Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  bool LongEnough() const override { return ChannelCount() > 0; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;

  std::string InfoCaption() const override { return "DSI-Ponemah\u2122 ASCII File Information"; }
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int channel) const override;

  double RateHz() const { return rate_; }
  double FirstTime() const { return firstTime_; }
  double LastTime() const { return lastTime_; }
  std::int64_t DurationS() const;
  std::int64_t Repeated() const { return repeated_; }

 protected:
  double FlatPeak(int) const override { return kValueLimit; }
  // Values that the conversion does not take as samples set no peak.
  bool CountsForPeak(double v) const override { return v < kValueLimit; }

 private:
  // The data lines from the first, with their columns.
  TSampleLines DataLines() const;

  double rate_ = 0, firstTime_ = 0, lastTime_ = 0;
  std::int64_t firstDataLine_ = 0;  // 0-based line number
  std::int64_t repeated_ = 0;
};

// A data line's columns: the time and then the channel values ('.' or ','
// as decimal point; blanks and TABs separate); false when it is no data line.
bool DsiDataLine(const std::string& line, std::vector<double>& columns);

}  // namespace prep
