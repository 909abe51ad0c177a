#pragma once
// Holter recordings exported as annotated-ECG XML text. The file is read line
// by line, never parsed as XML: elements are found by key words in lines
// whose characters were filtered, and every lead is a run of data lines of
// whole numbers between a "digits" line and a "/digits" line.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep {

// What the open command's check learns from the start of the file.
struct MortaraHeader {
  std::int64_t incrementLine = 0;  // 1-based number of the "increment" line
  double interval = 0;             // s
  int rateHz = 0;
  std::int64_t valuesPerLine = 0;  // blanks of the first data line + 1
};

enum class MortaraCheck { Ok, NotMortara, TooShort };

// The check of the open command; `detail` names what was wrong.
MortaraCheck ReadMortaraHeader(const fs::path& file, MortaraHeader& header, std::string& detail);

class TMortaraReader : public TRecordingReader {
 public:
  static constexpr int kMaxLeads = 16;
  static constexpr int kPreviewValues = 10000;

  std::string Title() const override { return "Mortara\u2122 holter format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  // Reads the whole file: the labels, places and first values of every lead.
  bool Open(const fs::path& file, std::string& error) override;
  TPreviewScale Scale(int) const override { return {}; }
  int PreviewLength() const override { return kPreviewValues; }
  int PreviewStride() const override { return 2; }
  // The open command's check already refused records that are too short.
  bool LongEnough() const override { return ChannelCount() > 0; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  // The sample file holds the scaled values themselves.
  double OutputFactor(int) const override { return 1; }

  std::string InfoCaption() const override { return {}; }
  std::vector<TInfoRow> FileInfoRows() const override { return {}; }
  std::vector<TInfoRow> ChannelInfoRows(int) const override { return {}; }

  const MortaraHeader& Header() const { return header_; }
  // Called with each lead's number while Open reads the file.
  std::function<void(int lead)> OnLead;

  struct Lead {
    std::int64_t digitsLine = 0;  // 1-based number of its "digits" line
    std::int64_t dataLines = 0;   // whole data lines before its "/digits" line
    bool cut = false;             // the file ends inside the lead
    std::vector<double> preview;
  };
  const std::vector<Lead>& Leads() const { return leads_; }

 private:
  MortaraHeader header_;
  std::vector<Lead> leads_;
};

}  // namespace prep
