#pragma once
// Dyna-Vision XML exports and Custo med binary recordings: the checks of
// their format-open handlers. No description of either recording is
// available to this program, so their samples are not read: the reader
// window opens with the header facts empty and "Continue" disabled.
#include <string>

#include "prep/readers/ReaderFrame.h"

namespace prep {

// The version on the third line of a Dyna-Vision export: the text after the
// first double quote up to the next one (or the end of the line); empty
// without a double quote.
std::string DynaVersion(const std::string& line);

// The line the reader window shows instead of a preview.
inline constexpr const char* kUndescribedFormatLine =
    "The samples of this format cannot be read by this version of the program: "
    "no description of the recording is available.";

// Common part of the two readers: nothing to open, preview or stream.
class TUndescribedReader : public TRecordingReader {
 public:
  bool Open(const fs::path& file, std::string& error) override;
  TPreviewScale Scale(int) const override { return {}; }
  bool LongEnough() const override { return false; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int, std::int64_t& total, const std::function<void(double)>&,
                     std::string& error) override;
  std::vector<TInfoRow> FileInfoRows() const override { return {}; }
  std::vector<TInfoRow> ChannelInfoRows(int) const override { return {}; }
};

class TDynaVisionReader : public TUndescribedReader {
 public:
  std::string Title() const override { return "Dyna-Vision Format - "; }
  // Line 2 must be "<rstechmedic>" exactly and line 3 carry version "1.01".
  TReaderCheck Check(const fs::path& file) const override;
  std::string InfoCaption() const override { return "Dyna-Vision File Information"; }
  // The captions of its window; nothing is read to fill them.
  std::vector<TInfoRow> HeaderFacts(int) const override;
};

// The smallest Custo med recording, in 4-byte units (nine channels).
inline constexpr std::int64_t kCustoMinUnits = 540000;

class TCustoMedReader : public TUndescribedReader {
 public:
  std::string Title() const override { return "Custo med\u00ae Format - "; }
  // The size in whole 4-byte units must be a multiple of 9 and at least
  // kCustoMinUnits.
  TReaderCheck Check(const fs::path& file) const override;
  std::string InfoCaption() const override { return "Custo med\u00ae File Information"; }
  // The rate and channel count the handler gives every Custo med recording.
  std::vector<TInfoRow> HeaderFacts(int) const override;
};

}  // namespace prep
