/*
 * Reads recordings stored as text. CheckTextFile works out the separator and column count from the
 * first data line after headerLines. Open stores them in layout_, counts the data lines through
 * Lines(), and makes one numbered channel per column at rateHz. Lines() wraps TSampleLines with a
 * parser that returns no values for blank lines and, in multi-column layouts, for lines without
 * the separator; other lines it cleans, splits and turns into numbers. ReadPreview and
 * StreamChannel both read through Lines(), so headerLines and layout_ must be set, and Open must
 * succeed, before either is called.
 */
#include "prep/readers/TextFormat.h"

#include <algorithm>
#include <cmath>

#include "prep/handover/TextNumbers.h"
#include "shared/Numbers.h"

namespace prep {

namespace {

// Runs of blanks become one; leading and trailing blanks go.
std::string CompactBlanks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Blanks at the start are dropped because `out` is empty, and runs shrink to one: "  a   b "
    // gives "a b". TABs are kept.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string RemoveChars(const std::string& s, std::string_view set) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (set.find(c) == std::string_view::npos) out += c;
  return out;
}

bool IsNumberStart(char c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); }

// A line that starts with a TAB loses what precedes its first number and,
// when it ends with a TAB, what follows its last.
std::string TrimEdges(std::string s) {
  if (s.empty() || s.front() != '\t') return s;
  // When no number start exists, everything is erased and the line becomes empty.
  const auto first = std::find_if(s.begin(), s.end(), IsNumberStart);
  s.erase(s.begin(), first);
  if (!s.empty() && s.back() == '\t') {
    const auto last = std::find_if(s.rbegin(), s.rend(), IsNumberStart);
    // For example, "\tabc\t1.5\t2\t" becomes "1.5\t2": text before the '1' goes, then everything
    // after the last digit.
    s.erase(last.base(), s.end());
  }
  return s;
}

char SeparatorChar(int kind) {
  static const char chars[] = {'\t', ',', ' ', '\0'};
  // Kind 3, or any kind out of range, gives '\0', which means no separator.
  return kind >= 0 && kind <= 2 ? chars[kind] : '\0';
}

bool ReadsAsNumber(std::string text) {
  // '.' first, then ',' as the decimal separator.
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  if (text.empty()) return false;
  double value = 0;
  // An empty or blank-only text never counts as a number.
  return TryStrToFloatAnyDecimal(text, value);
}

}  // namespace

std::string CleanTextDataLine(const std::string& line) {
  std::string s = RemoveChars(CompactBlanks(line), ":;");
  // Commas become decimal points, so a comma can never act as the separator.
  std::replace(s.begin(), s.end(), ',', '.');
  return TrimEdges(s);
}

bool IsBlankTextLine(const std::string& line) {
  // The empty line also counts as blank.
  return line.find_first_not_of(" \t,") == std::string::npos;
}

std::vector<std::string> SplitTextFields(const std::string& cleaned, int separatorKind,
                                         int columnCount) {
  std::vector<std::string> fields;
  const char sep = SeparatorChar(separatorKind);
  // At least one field is always sought, and never more than 64.
  const int n = std::clamp(columnCount, 1, kTextMaxColumns);
  std::size_t pos = 0;
  for (int k = 1; k <= n && pos <= cleaned.size(); ++k) {
    const std::size_t next = sep ? cleaned.find(sep, pos) : std::string::npos;
    if (next == std::string::npos || k == n) {
      // The last field is the rest, up to a further separator.
      fields.push_back(
          cleaned.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
      break;
    }
    fields.push_back(cleaned.substr(pos, next - pos));
    pos = next + 1;
  }
  return fields;
}

TextCheck CheckTextFile(const fs::path& file, int headerLines, int& channel, TTextLayout& layout,
                        std::string* error) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // Under 8000 bytes, or a size that cannot be read, gives TooSmall with no error text.
  if (ec || size < 8000) return TextCheck::TooSmall;
  std::string first, reason;
  int lines = 0;
  if (!ForEachRecordingLine(
          file,
          [&](const std::string& line) {
            if (lines == headerLines) first = line;
            // Line number headerLines, counted from 0, is the first data line. Reading stops at
            // 10001 lines, so `lines` never exceeds that.
            return ++lines < 10001;
          },
          reason)) {
    if (error) *error = reason;
    return TextCheck::Unreadable;
  }
  if (lines < 10000) return TextCheck::TooFewLines;
  // `first` was never set when the header covers every line read.
  if (headerLines >= lines) return TextCheck::NotANumber;
  // The first data line decides the separator.
  std::string l = RemoveChars(CompactBlanks(first), "/:;AQV");
  std::replace(l.begin(), l.end(), ',', '.');
  int kind = kTextNone;
  if (l.find(' ') != std::string::npos) kind = kTextBlank;
  // A TAB outranks a blank: a line with both is read as TAB-separated.
  if (l.find('\t') != std::string::npos) kind = kTextTab;
  // Columns are counted on the line before any blanks are removed.
  const std::string counted = TrimEdges(l);
  // In TAB lines blanks go, so "1 \t 2" becomes "1\t2" before the number test.
  if (kind == kTextTab) l = RemoveChars(l, " ");
  l = TrimEdges(l);
  const char sep = SeparatorChar(kind);
  // Only the first field is tested; with no separator, the whole line is.
  const std::string value = sep ? l.substr(0, l.find(sep)) : l;
  if (!ReadsAsNumber(value)) return TextCheck::NotANumber;
  layout.separatorKind = kind;
  layout.columnCount =
      sep ? 1 + static_cast<int>(std::count(counted.begin(), counted.end(), sep)) : 1;
  layout.columnCount = std::min(layout.columnCount, kTextMaxColumns);
  // The channel is only ever lowered, never raised.
  if (layout.columnCount < channel) channel = layout.columnCount;
  return TextCheck::Ok;
}

int ProposedTextHeaderLines(const fs::path& file, std::vector<std::string>& firstLines,
                            std::string& error) {
  firstLines.clear();
  int percent = 0;
  const bool ok = ForEachRecordingLine(
      file,
      [&](const std::string& line) {
        if (line.find('%') != std::string::npos) ++percent;
        firstLines.push_back(line.substr(0, kShownTextLineLength));
        // Stops after 101 lines. The count of lines containing '%' becomes the proposed number of
        // header lines.
        return firstLines.size() < 101;
      },
      error);
  if (!ok) {
    firstLines.clear();
    // On failure the list is emptied and -1 is returned.
    return -1;
  }
  return percent;
}

TReaderCheck TTextReader::Check(const fs::path& file) const {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // Only the size is tested here; the content is checked in Open.
  return {!ec && size >= 8000, {}, -1, {}, {}};
}

TSampleLines TTextReader::Lines() const {
  return TSampleLines(
      file_, headerLines, [layout = layout_](const std::string& line, std::vector<double>& values) {
        values.clear();
        // Blank lines, and multi-column lines lacking the separator, give false with no values.
        if (IsBlankTextLine(CompactBlanks(line))) return false;
        if (layout.columnCount > 1 &&
            line.find(SeparatorChar(layout.separatorKind)) == std::string::npos)
          return false;
        for (const std::string& field :
             SplitTextFields(CleanTextDataLine(line), layout.separatorKind, layout.columnCount))
          values.push_back(StrToFloatAnyDecimal(field));
        return true;
      });
}

bool TTextReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  int channel = 1;
  // For Unreadable, CheckTextFile has already filled `error`.
  switch (CheckTextFile(file, headerLines, channel, layout_, &error)) {
    case TextCheck::Ok:
      break;
    case TextCheck::Unreadable:
      return false;
    case TextCheck::TooSmall:
    case TextCheck::TooFewLines:
      error = "Selected file is too short!";
      return false;
    case TextCheck::NotANumber:
      error = "The first data line does not begin with a number.";
      return false;
  }
  std::int64_t lines = 0;
  // The number of data lines becomes each column's sample count.
  if (!Lines().Count(lines, error)) return false;
  channels_ = NumberedChannels(layout_.columnCount, rateHz, lines);
  return true;
}

bool TTextReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  // The preview stops at the end of the file.
  return Lines().Preview(
      channels_.size(), 0, PreviewLength(),
      [](double v) { return std::clamp(v, -32000.0, 32000.0); }, preview, error);
}

bool TTextReader::StreamChannel(int channel, std::int64_t& total,
                                const std::function<void(double)>& sink, std::string& error) {
  total = Channel(channel).sampleCount;
  const auto column = static_cast<std::size_t>(CheckedChannel(channel, ChannelCount()) - 1);
  std::int64_t written = 0;
  const bool ok = Lines().ForEach(
      [&](std::int64_t, const std::vector<double>& values) {
        // A line with too few fields gives 0 for this column.
        sink(column < values.size() ? values[column] : 0.0);
        // Reading stops after `total` values, and `total` is then set to the number actually
        // written, which is smaller when fewer lines are read.
        return ++written < total;
      },
      error);
  total = written;
  return ok;
}

}  // namespace prep
