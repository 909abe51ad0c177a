#pragma once
// Recordings without a header to describe them (text, CSV, raw binary):
// the fixed ±2048 preview axis, sample-file values without rescaling and no
// information window.
#include "prep/readers/ReaderFrame.h"

namespace prep {

class TPlainRecordingReader : public TRecordingReader {
 public:
  TPreviewScale Scale(int) const override { return {}; }
  double OutputFactor(int) const override { return 1; }
  std::string InfoCaption() const override { return {}; }
  std::vector<TInfoRow> FileInfoRows() const override { return {}; }
  std::vector<TInfoRow> ChannelInfoRows(int) const override { return {}; }
};

}  // namespace prep
