#pragma once
// One-channel binary recordings: headerless 16-bit signed little-endian
// samples; the sample offset and the rate are typed by the user.
#include "prep/readers/PlainReader.h"

namespace prep {

class TBinReader : public TPlainRecordingReader {
 public:
  std::int64_t offsetSamples = 0;  // [BIN Format] "offset"
  double rateHz = 0;               // [BIN Format] "sampling rate"

  std::string Title() const override { return "One Channel Binary Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
};

}  // namespace prep
