#include "prep/readers/MortaraFormat.h"

#include <cmath>
#include <cstdio>

#include "shared/Numbers.h"

namespace prep {

namespace {

constexpr std::size_t kHeadKeep = 4096;  // raw characters kept of a key-word line
constexpr std::size_t kTokenKeep = 64;   // a longer token is no number
constexpr int kDocumentLines = 9;        // "AnnotatedECG" must stand on one of these
constexpr std::int64_t kIncrementBefore = 120;
constexpr int kNextLeadLines = 20;

enum class Filter { None, Letters, LowerCase, Closing };

bool Keeps(Filter f, char c) {
  switch (f) {
    case Filter::Letters:
      return c == ' ' || (c >= 'A' && c <= 'z');
    case Filter::LowerCase:
      return c == ' ' || (c >= 'a' && c <= 'z');
    case Filter::Closing:
      return c == ' ' || c == '/' || (c >= 'a' && c <= 'z');
    case Filter::None:
      break;
  }
  return true;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// One line as the searches see it.
struct Line {
  std::string head;  // the first raw characters
  bool hit = false;  // the key word stands in the filtered line
  bool terminated = false;
  std::int64_t blanks = 0;
  std::int64_t tokens = 0;
  std::string badToken;  // the first token that is no number
};

// Reads the file a character at a time through a buffer, so a line of any
// length streams: a line keeps only its head, its counts and, when asked, its
// values.
class TextLines {
 public:
  explicit TextLines(const fs::path& file) : file_(std::fopen(file.c_str(), "rb")) {}
  ~TextLines() {
    if (file_) std::fclose(file_);
  }
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  std::int64_t Number() const { return number_; }

  // False at the end of the file with nothing read. `value` receives every
  // token of the line that is a number.
  bool Next(Line& line, Filter filter, std::string_view key,
            const std::function<void(double)>& value = {}) {
    line = Line{};
    int c = Get();
    if (c == EOF) return false;
    ++number_;
    std::string tail, token;
    bool long_token = false;
    auto endToken = [&] {
      if (token.empty() && !long_token) return;
      ++line.tokens;
      double v = 0;
      if (!long_token && TryStrToFloat(token, v)) {
        if (value) value(v);
      } else if (line.badToken.empty()) {
        line.badToken = long_token ? token + "..." : token;
      }
      token.clear();
      long_token = false;
    };
    while (c != EOF && c != '\n' && c != '\r') {
      const char ch = static_cast<char>(c);
      if (line.head.size() < kHeadKeep) line.head.push_back(ch);
      if (ch == ' ') ++line.blanks;
      if (IsSeparator(ch)) {
        endToken();
      } else if (token.size() < kTokenKeep) {
        token.push_back(ch);
      } else {
        long_token = true;
      }
      if (!key.empty() && !line.hit && Keeps(filter, ch)) {
        tail.push_back(ch);
        if (tail.size() > key.size()) tail.erase(0, 1);
        line.hit = tail == key;
      }
      c = Get();
    }
    endToken();
    line.terminated = c != EOF;
    if (c == '\r') {
      const int n = Get();
      if (n != '\n' && n != EOF) Unget();
    }
    return true;
  }

 private:
  int Get() {
    if (pos_ == end_) {
      if (!file_) return EOF;
      end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
      pos_ = 0;
      if (end_ == 0) return EOF;
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
  }
  void Unget() { --pos_; }

  std::FILE* file_ = nullptr;
  char buffer_[1 << 16];
  std::size_t pos_ = 0, end_ = 0;
  std::int64_t number_ = 0;
};

// The text between the first two double quotes (to the end when the second
// is missing).
std::string Quoted(const std::string& s) {
  const auto first = s.find('"');
  if (first == std::string::npos) return {};
  const auto second = s.find('"', first + 1);
  return s.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// Reads lines until one holds `key` (filtered); false at the end of the file
// or, with `limit`, after that many lines.
bool Search(TextLines& in, Line& line, Filter filter, std::string_view key,
            std::int64_t limit = -1) {
  for (std::int64_t n = 0; limit < 0 || n < limit; ++n) {
    if (!in.Next(line, filter, key)) return false;
    if (line.hit) return true;
  }
  return false;
}

std::string NotNumber(const std::string& token, std::int64_t line) {
  return "Line " + std::to_string(line) + " of the file holds \"" + token +
         "\" where a sample value must stand.";
}

}  // namespace

MortaraCheck ReadMortaraHeader(const fs::path& file, MortaraHeader& h, std::string& detail) {
  h = {};
  TextLines in(file);
  if (!in.IsOpen()) {
    detail = "Cannot open file \"" + file.filename().string() + "\".";
    return MortaraCheck::NotMortara;
  }
  Line line;
  // Line 10 is read but no longer tested.
  if (!Search(in, line, Filter::Letters, "AnnotatedECG", kDocumentLines + 1) ||
      in.Number() > kDocumentLines)
    return MortaraCheck::NotMortara;
  if (!Search(in, line, Filter::LowerCase, "increment") || in.Number() >= kIncrementBefore)
    return MortaraCheck::NotMortara;
  h.incrementLine = in.Number();
  std::string text = Quoted(line.head);
  for (char& c : text)
    if (c == ',') c = '.';
  if (!TryStrToFloat(text, h.interval) || !(h.interval > 0)) {
    detail = "The sample interval \"" + Quoted(line.head) + "\" is not a positive number.";
    return MortaraCheck::NotMortara;
  }
  const std::int64_t rate = Round(1 / h.interval);
  if (rate < 1 || rate > 32767) {
    detail = "The sample interval " + Quoted(line.head) +
             " s gives a sampling rate outside 1..32767 Hz.";
    return MortaraCheck::NotMortara;
  }
  h.rateHz = static_cast<int>(rate);
  if (!Search(in, line, Filter::LowerCase, "digits")) return MortaraCheck::NotMortara;
  if (!in.Next(line, Filter::None, {}) || line.tokens == 0) {
    detail = "The first data line holds no value.";
    return MortaraCheck::NotMortara;
  }
  h.valuesPerLine = line.blanks + 1;
  // The first lead must fill the preview: another "digits" line, or the end
  // of the file, among the lines the preview needs means it is too short.
  const std::int64_t need = TMortaraReader::kPreviewValues / h.valuesPerLine;
  for (std::int64_t n = 0; n < need; ++n)
    if (!in.Next(line, Filter::LowerCase, "digits") || line.hit) return MortaraCheck::TooShort;
  return MortaraCheck::Ok;
}

TReaderCheck TMortaraReader::Check(const fs::path& file) const {
  TReaderCheck c;
  MortaraHeader h;
  switch (ReadMortaraHeader(file, h, c.detail)) {
    case MortaraCheck::Ok:
      c.ok = true;
      break;
    case MortaraCheck::TooShort:
      c.boxKind = 0;
      c.message = "The selected Mortara\u2122 holter record is too short!";
      break;
    case MortaraCheck::NotMortara:
      break;
  }
  return c;
}

bool TMortaraReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  leads_.clear();
  std::string detail;
  if (ReadMortaraHeader(file, header_, detail) == MortaraCheck::NotMortara) {
    error = detail.empty() ? "The file \"" + file.filename().string() +
                                 "\" is not a Mortara\u2122 holter record."
                           : detail;
    return false;
  }
  TextLines in(file);
  Line line;
  for (std::int64_t n = 0; n < header_.incrementLine; ++n) in.Next(line, Filter::None, {});
  std::vector<std::string> labels;
  if (Search(in, line, Filter::LowerCase, "code")) labels.push_back(Quoted(line.head));
  std::vector<std::int64_t> counts;
  // Leads follow one another; a lead without its "digits" line ends the list,
  // and so does the 16th lead: the tables have 16 slots.
  while (!labels.empty() && leads_.size() < labels.size()) {
    Lead lead;
    if (OnLead) OnLead(static_cast<int>(leads_.size()) + 1);
    if (!Search(in, line, Filter::LowerCase, "digits")) break;
    lead.digitsLine = in.Number();
    std::int64_t count = 0;
    std::vector<double> values;
    for (;;) {
      values.clear();
      const bool wanted = lead.preview.size() < static_cast<std::size_t>(kPreviewValues);
      if (!in.Next(line, Filter::Closing, "/digits", [&](double v) {
            if (wanted) values.push_back(v);
          })) {
        lead.cut = true;
        break;
      }
      if (line.hit) break;
      if (!line.terminated) {
        // The file ends in the middle of this line: its last value may be cut.
        lead.cut = true;
        break;
      }
      if (!line.badToken.empty()) {
        error = NotNumber(line.badToken, in.Number());
        return false;
      }
      ++lead.dataLines;
      count += line.tokens;
      for (double v : values)
        if (lead.preview.size() < static_cast<std::size_t>(kPreviewValues))
          lead.preview.push_back(v);
    }
    leads_.push_back(std::move(lead));
    counts.push_back(count);
    if (leads_.back().cut || leads_.size() == kMaxLeads) break;
    if (Search(in, line, Filter::LowerCase, "code", kNextLeadLines))
      labels.push_back(Quoted(line.head));
  }
  if (leads_.empty()) {
    error = "The file \"" + file.filename().string() + "\" holds no lead.";
    return false;
  }
  for (std::size_t i = 0; i < leads_.size(); ++i) {
    TReaderChannel c;
    c.id = labels[i];
    c.rateHz = header_.rateHz;
    c.sampleCount = counts[i];
    channels_.push_back(c);
  }
  return true;
}

bool TMortaraReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string&) {
  preview.clear();
  for (const Lead& lead : leads_) preview.push_back(lead.preview);
  return true;
}

bool TMortaraReader::StreamChannel(int channel, std::int64_t& total,
                                   const std::function<void(double)>& sink, std::string& error) {
  const std::size_t i = Index(channel);
  total = channels_.empty() ? 0 : channels_[i].sampleCount;
  if (leads_.empty()) return false;
  const Lead& lead = leads_[i];
  TextLines in(file_);
  if (!in.IsOpen()) {
    error = "Cannot open file \"" + file_.filename().string() + "\".";
    return false;
  }
  Line line;
  for (std::int64_t n = 0; n < lead.digitsLine; ++n)
    if (!in.Next(line, Filter::None, {})) {
      error = "The file \"" + file_.filename().string() + "\" has changed since it was read.";
      return false;
    }
  for (std::int64_t n = 0; n < lead.dataLines; ++n) {
    // A line of any length streams; only a bad value stops the conversion.
    if (!in.Next(line, Filter::None, {}, sink)) break;
    if (!line.badToken.empty()) {
      error = NotNumber(line.badToken, in.Number());
      return false;
    }
  }
  if (lead.cut)
    streamWarning_ = "The file ends inside lead " + std::to_string(i + 1) + " (" + channels_[i].id +
                     "): the " + std::to_string(lead.dataLines) +
                     " whole data lines before its end were converted.";
  return true;
}

}  // namespace prep
