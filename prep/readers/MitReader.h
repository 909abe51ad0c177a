#pragma once
// The MIT reader over the MIT record decoding: preview and conversion of one
// signal, with this reader's own output mapping (the gain-scaled value, the
// zero-line offset only for the 8-bit difference format).
#include "prep/readers/MitFormat.h"
#include "prep/readers/ReaderFrame.h"

namespace prep {

class TMitReader : public TRecordingReader {
 public:
  std::string Title() const override { return "MIT Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  TPreviewScale Scale(int) const override { return {}; }
  bool LongEnough() const override { return true; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  double OutputValue(double raw, int channel, const TViewSettings& view) const override;
  fs::path SourceToDelete() const override { return record_.dataFile; }
  std::string InfoCaption() const override { return "MIT File Information"; }
  std::string InfoName() const override { return record_.header.recordName; }
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int channel) const override;
  std::vector<std::string> InfoComments() const override { return record_.header.comments; }

  const MitRecord& Record() const { return record_; }

 private:
  bool OpenSignals(MitSignalFile& file, std::string& error) const;

  MitRecord record_;
};

}  // namespace prep
