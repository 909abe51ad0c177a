#pragma once
// Poly5 and TMS32 sample files: a fixed header, 136-byte signal descriptions
// and data blocks of sample periods. Poly5 stores one signed 16-bit sample
// per signal; TMS32 one float per "(Lo)"/"(Hi)" pair of signals.
#include <cstdint>
#include <string>
#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep {

struct Poly5Signal {
  std::string name, unit;
  float unitLow = 0, unitHigh = 0, adcLow = 0, adcHigh = 0;
  int index = 0;
};

struct Poly5Header {
  int shift = 0;  // 1 for identification digits "204"
  int version = 0;
  int rateHz = 0;
  int signalCount = 0;
  std::int64_t periods = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int64_t blocks = 0;
  int periodsPerBlock = 0;
  int bytesPerBlock = 0;
  int mode = 1;  // 1 Poly5 (16-bit), 2 TMS32 (float pairs)
  std::vector<Poly5Signal> signalDescs;
  std::int64_t dataStart = 0;
  int ChannelCount() const { return signalCount / mode; }
  int SampleBytes() const { return mode == 2 ? 4 : 2; }
};

// True when the identification text's part before its first blank is "POLY".
bool CheckPoly5Identification(const fs::path& file);
bool ReadPoly5Header(const fs::path& file, Poly5Header& header, std::string& error);

class TPoly5Reader : public TRecordingReader {
 public:
  std::string Title() const override { return "Poly5/TMS32 Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  // Also sets the recording's start date and time.
  bool Open(const fs::path& file, std::string& error) override;
  TPreviewScale Scale(int channel) const override;
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  // round(4096 × y / R), R = 2 × the axis maximum.
  double OutputFactor(int channel) const override;
  int PreviewStride() const override { return 2; }
  // The preview shows what there is: no minimum length.
  bool LongEnough() const override { return header_.periods > 0; }
  std::string InfoCaption() const override { return "Poly5/TMS32 File Information"; }
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int channel) const override;

  const Poly5Header& Header() const { return header_; }
  std::string DateText() const;
  std::string TimeText() const;

 private:
  // The description whose calibration, name and unit a channel uses.
  const Poly5Signal& Desc(int channel) const;
  double AxisMax(int channel) const;
  // Visits the periods in order until `visit` returns false or `limit`
  // periods were read; a block beyond the file's end ends the data and sets
  // `cut`.
  bool ForEachPeriod(std::int64_t limit,
                     const std::function<bool(const std::vector<double>&)>& visit,
                     std::string& error, bool* cut = nullptr) const;

  Poly5Header header_;
};

}  // namespace prep
