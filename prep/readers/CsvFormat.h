#pragma once
// Comma- or semicolon-separated recordings: one line per sampling instant,
// one column per channel, no header; the rate comes from the settings.
#include "prep/readers/PlainReader.h"
#include "prep/readers/SampleLines.h"

namespace prep {

inline constexpr int kCsvMaxChannels = 16;

class TCsvReader : public TPlainRecordingReader {
 public:
  double rateHz = 0;  // [CSV Format] "sampling rate"

  std::string Title() const override { return "Cardiax\u2122 CSV Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  int PreviewStride() const override { return 2; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;

  char Separator() const { return separator_; }

 private:
  // The lines with their field values (blank lines hold none).
  TSampleLines Lines() const;
  char separator_ = ',';
};

}  // namespace prep
