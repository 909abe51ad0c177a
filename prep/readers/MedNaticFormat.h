#pragma once
// The med-NATIC text export: a first line whose TABs count the sampling
// rate R, then one line per second: a time field and R values in volts,
// separated by TABs ('.' or ',' as decimal separator).
#include <cstdint>
#include <string>
#include <vector>

#include "prep/readers/PlainReader.h"

namespace prep {

// What the handler's check and the reader need of the first line, which is
// read as a stream whatever its length.
struct MedNaticFirstLine {
  bool present = false;
  std::int64_t tabs = 0;    // R
  std::string beforeTab;    // the text before the first TAB (its start)
  std::int64_t digits = 0;  // decimal digits in the line
  std::string firstDigits;  // the first four of them
  std::int64_t length = 0;  // characters without the line end
};

bool ReadMedNaticFirstLine(const fs::path& file, MedNaticFirstLine& line);
// The format's own test of the first line: no integer before the first TAB,
// exactly 6 digits, the first two 0..24 and the next two 0..60.
bool MedNaticFirstLineFits(const MedNaticFirstLine& line);

class TMedNaticReader : public TPlainRecordingReader {
 public:
  static constexpr double kMicrovoltsPerVolt = 1000000;
  // The preview takes 1000 div R lines (one line above 1000 Hz).
  static constexpr int kPreviewSamples = 1000;

  std::string Title() const override { return "med-NATIC Format - "; }
  // The first line's test; a TAB count that gives no usable rate is refused
  // with a line that says so.
  TReaderCheck Check(const fs::path& file) const override;
  // Counts R and sets the recording's date ("00-00-0000") and start time
  // (the first data line's first field).
  bool Open(const fs::path& file, std::string& error) override;
  int PreviewLength() const override;
  // Any data line is enough for a preview.
  bool LongEnough() const override { return hasData_; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  // R values of every data line; a line short of them is completed with its
  // last value and counted in the warning.
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  std::vector<TInfoRow> HeaderFacts(int channel) const override;

  int RateHz() const { return rate_; }
  // Lines the last preview or conversion completed.
  std::int64_t ShortLines() const { return shortLines_; }

 private:
  // Visits the data lines' R values each until `visit` returns false or
  // `lines` lines were read (0: all).
  bool ForEachValue(std::int64_t lines, const std::function<bool(double)>& visit,
                    std::string& error);

  int rate_ = 0;
  std::int64_t firstLineLength_ = 0;
  bool hasData_ = false;
  std::int64_t shortLines_ = 0;
};

}  // namespace prep
