#pragma once
// Recordings stored as text: optional header lines, then one line per
// sample with one or more numeric columns separated by TABs or blanks
// ("Text format"); the sampling rate is typed by the user.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "prep/readers/PlainReader.h"
#include "prep/readers/SampleLines.h"

namespace prep {

// Separator kinds of a text recording: TAB, ',' (never chosen: a ',' is a
// decimal separator), blank, or a single column.
enum TextSeparator : int { kTextTab = 0, kTextComma = 1, kTextBlank = 2, kTextNone = 3 };
inline constexpr int kTextMaxColumns = 64;
inline constexpr int kTextMaxHeaderLines = 10000;

// The first window shows each of its lines cut to this many bytes.
inline constexpr std::size_t kShownTextLineLength = 4096;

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
// channel to the column count. Unreadable: the file cannot be read or holds
// an overlong line; *error (when given) then says which.
enum class TextCheck { Ok, TooSmall, TooFewLines, NotANumber, Unreadable };
TextCheck CheckTextFile(const fs::path& file, int headerLines, int& channel, TTextLayout& layout,
                        std::string* error = nullptr);

// The header lines the first window proposes: the count of lines among the
// first 101 that contain '%'; and those lines, each cut to
// kShownTextLineLength, for its text box. -1 with `error` when the file cannot
// be read or one of these lines is beyond kRecordingLineLength.
int ProposedTextHeaderLines(const fs::path& file, std::vector<std::string>& firstLines,
                            std::string& error);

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
  // The data lines after the header with their field values.
  TSampleLines Lines() const;
  TTextLayout layout_;
};

}  // namespace prep
