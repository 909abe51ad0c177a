#pragma once
// Single-signal raw recordings of two kinds, read through one dialog:
// Vitaport (big-endian words centred by 2048 × BitDivisor, 256, 512 or
// 1024 Hz, always written at 512 Hz) and Embla (16-bit little-endian samples
// after a typed sample offset, typed rate).
#include "prep/readers/PlainReader.h"

namespace prep {

class TVitaportReader : public TPlainRecordingReader {
 public:
  explicit TVitaportReader(bool embla = false) : embla_(embla) {}

  // The applied values ("Apply" or activation).
  std::int64_t offset = 0;  // bytes (Vitaport) or samples (Embla)
  double gain = 1;
  int rateHz = 512;    // Vitaport: 256, 512 or 1024; Embla: typed
  int bitDivisor = 1;  // Vitaport: 1 for 12-bit, 16 for 16-bit samples

  bool Embla() const { return embla_; }
  std::string Title() const override {
    return embla_ ? "Embla Format File - " : "Vitaport\u2122 File Format - ";
  }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  int PreviewLength() const override { return embla_ ? 10000 : 5000; }
  // A stretch shorter than the preview shows what exists; under 4000 samples
  // the file is too short.
  bool LongEnough() const override { return ChannelCount() > 0 && Channel(1).sampleCount >= 4000; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  // Streams the sample-file values themselves (scaled with the applied gain,
  // brought to 512 Hz for Vitaport).
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  double OutputValue(double raw, int, const TViewSettings&) const override { return raw; }
  double OutputLimit() const override { return 32766; }

  // One sample as the dialog scales it.
  double Scaled(int value) const;

 private:
  // Reads the samples after the offset, centred (Vitaport) or as they are;
  // visit returns false to stop.
  bool ForEachValue(const std::function<bool(int)>& visit, std::string& error) const;
  bool embla_;
};

}  // namespace prep
