#pragma once
// Recordings stored as text: optional header lines, then one line per
// sample with one or more numeric columns separated by TABs or blanks
// ("Text format"); the sampling rate is typed by the user.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "prep/readers/PlainReader.h"

namespace prep {

// Separator kinds of a text recording: TAB, ',' (never chosen: a ',' is a
// decimal separator), blank, or a single column.
enum TextSeparator : int { kTextTab = 0, kTextComma = 1, kTextBlank = 2, kTextNone = 3 };
inline constexpr int kTextMaxColumns = 64;
inline constexpr int kTextMaxHeaderLines = 10000;

// One line of a text file without its line end (LF or CR LF); false at the end.
bool NextTextLine(std::istream& in, std::string& line);

// The cleaning of a data line: blanks compacted, ':' and ';' removed, ','
// made a decimal point, then the edges trimmed when the line starts with a TAB.
std::string CleanTextDataLine(const std::string& line);
// True when a line holds nothing but blanks, TABs and commas.
bool IsBlankTextLine(const std::string& line);
// The fields of a cleaned line (at most kTextMaxColumns).
std::vector<std::string> SplitTextFields(const std::string& cleaned, int separatorKind,
                                         int columnCount);

struct TTextLayout {
  int separatorKind = kTextNone;
  int columnCount = 1;
};

// The handler's check of a text file with its header lines; it lowers the
// channel to the column count.
enum class TextCheck { Ok, TooSmall, TooFewLines, NotANumber };
TextCheck CheckTextFile(const fs::path& file, int headerLines, int& channel, TTextLayout& layout);

// The header lines the first window proposes: the count of lines among the
// first 101 that contain '%'; and those lines for its text box.
int ProposedTextHeaderLines(const fs::path& file, std::vector<std::string>& firstLines);

class TTextReader : public TPlainRecordingReader {
 public:
  int headerLines = 0;
  double rateHz = 0;

  std::string Title() const override { return "Text Data File - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  int PreviewStride() const override { return 2; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;

  const TTextLayout& Layout() const { return layout_; }
  // A typed rate applies to every column at once.
  void SetRate(double hz) {
    rateHz = hz;
    for (auto& c : channels_) c.rateHz = hz;
  }

 private:
  // Calls visit with the fields of every data line after the header.
  bool ForEachDataLine(const std::function<bool(const std::vector<std::string>&)>& visit,
                       std::string& error) const;
  TTextLayout layout_;
};

}  // namespace prep
