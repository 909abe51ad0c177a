#pragma once
// Recordings in the SON filing format (*.SMR): a 512-byte file header, a
// table of 140-byte channel headers, and per channel a chain of data blocks
// (20-byte block header, then 16-bit samples) linked by their successor
// positions. Only waveform channels are shown and converted.
#include <array>
#include <cstdio>

#include "prep/readers/ReaderFrame.h"

namespace prep {

// One channel header as the reader keeps it.
struct TSonChannel {
  std::int32_t firstBlock = -1, lastBlock = -1;
  int blocks = 0, maxItems = 0;
  std::string comment, title, units;
  int kind = 0;  // 1: waveform
  float idealRate = 0, scale = 0, offset = 0;
  int divide = 0;
  double rateHz = 0;
};

class TSonReader : public TRecordingReader {
 public:
  static constexpr int kMaxChannels = 32;
  static constexpr std::int64_t kFileHeaderBytes = 512, kChannelHeaderBytes = 140,
                                kBlockHeaderBytes = 20;

  std::string Title() const override { return "SON Format File - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  TPreviewScale Scale(int channel) const override;
  // Any waveform channel can be previewed, however short.
  bool LongEnough() const override { return FirstSelectable() > 0; }
  // The channel count the window shows is that of the waveform channels.
  std::vector<TInfoRow> HeaderFacts(int channel) const override;
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  double OutputValue(double raw, int channel, const TViewSettings& view) const override;

  std::string InfoCaption() const override { return "SMR File Information - " + InfoName(); }
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int channel) const override;
  std::vector<std::string> InfoComments() const override;
  std::string InfoCommentsHeading() const override { return "Channels:"; }

  // Waveform channels are the only ones the window shows.
  bool IsWaveform(int channel) const;
  bool Selectable(int channel) const override { return IsWaveform(channel); }
  int WaveformCount() const;

  const TSonChannel& Header(int channel) const { return headers_.at(Index(channel)); }
  // "month-day-year" and "hour:minute:second", without leading zeros.
  const std::string& DateText() const { return date_; }
  const std::string& TimeText() const { return time_; }
  const std::string& FileComment() const { return comment_; }
  int TimeUnits() const { return timeUnits_; }
  int TimePerAdc() const { return timePerAdc_; }

 private:
  // Follows a channel's chain of blocks from its first block and calls
  // `block` with each block's samples until it returns false or the chain
  // ends. A chain that leaves the file, returns into the headers or to a
  // block already read, or a block that claims more samples than its channel
  // allows, ends the walk; so does the end of the file inside a block (its
  // whole samples still count). `fault` says which, empty for a proper end.
  bool Walk(int channel, const std::function<bool(const std::vector<std::int16_t>&)>& block,
            std::string& fault, std::string& error) const;
  // R: the span of the channel's ±5 × scale calibrated range.
  double Range(int channel) const;

  std::vector<TSonChannel> headers_;
  std::int64_t fileSize_ = 0;
  int timeUnits_ = 0, timePerAdc_ = 0;
  std::string date_, time_, comment_;
};

// The name the information window gives a channel kind ("Waveform").
std::string SonKindName(int kind);

}  // namespace prep
