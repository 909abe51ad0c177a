/*
 * Readers that recognise some formats but do not convert them. TUndescribedReader's Open,
 * ReadPreview and StreamChannel always fail with kUndescribedFormatLine. One Check looks for an
 * XML tag on the file's second line and a quoted version on its third. Another Check accepts a
 * file by its size, which must hold a multiple of nine 4-byte units. The HeaderFacts methods
 * return fixed rows.
 */
#include "prep/readers/UndescribedFormats.h"

#include <fstream>
#include <system_error>

namespace prep {

namespace {

// Reads one line (ended by CR, LF or CR LF) keeping at most `keep`
// characters, so a line of any length streams. False at the end of the file
// with nothing read.
bool ReadLine(std::istream& in, std::string& line, std::size_t keep) {
  line.clear();
  int c = in.get();
  if (c == std::char_traits<char>::eof()) return false;
  while (c != std::char_traits<char>::eof() && c != '\n' && c != '\r') {
    // Characters beyond `keep` are still read but discarded, so the stream reaches the next line.
    if (line.size() < keep) line.push_back(static_cast<char>(c));
    c = in.get();
  }
  // CR LF counts as a single line end.
  if (c == '\r' && in.peek() == '\n') in.get();
  return true;
}

std::string CannotOpen(const fs::path& file) {
  return "Cannot open file \"" + file.filename().string() + "\".";
}

}  // namespace

std::string DynaVersion(const std::string& line) {
  const auto first = line.find('"');
  if (first == std::string::npos) return {};
  const auto second = line.find('"', first + 1);
  // For ver="1.01" this gives 1.01. Without a closing quote the rest of the line is taken; with no
  // quote at all the result is empty.
  return line.substr(first + 1,
                     second == std::string::npos ? std::string::npos : second - first - 1);
}

bool TUndescribedReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  // Open always fails.
  error = kUndescribedFormatLine;
  return false;
}

bool TUndescribedReader::ReadPreview(std::vector<std::vector<double>>& preview,
                                     std::string& error) {
  preview.clear();
  error = kUndescribedFormatLine;
  return false;
}

bool TUndescribedReader::StreamChannel(int, std::int64_t& total, const std::function<void(double)>&,
                                       std::string& error) {
  total = 0;
  error = kUndescribedFormatLine;
  return false;
}

TReaderCheck TDynaVisionReader::Check(const fs::path& file) const {
  TReaderCheck c;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    c.boxKind = 0;
    // An open failure is reported with a message, unlike a mere mismatch.
    c.message = CannotOpen(file);
    return c;
  }
  // Enough of a line to tell a longer one from the tag or the version.
  constexpr std::size_t keep = 4096;
  std::string line1, line2, line3;
  // The first line is read only to skip it; with keep 0, none of it is kept.
  ReadLine(in, line1, 0);
  ReadLine(in, line2, keep);
  // A different tag returns ok false with no message: not this format.
  if (line2 != "<rstechmedic>") return c;
  ReadLine(in, line3, keep);
  // The tag matches but the version does not: `phrase` is set and ok stays false.
  if (DynaVersion(line3) != "1.01") {
    c.phrase = "a Dyna-Vision\u2122 XML ver. 1.01 format";
    return c;
  }
  c.ok = true;
  return c;
}

std::vector<TInfoRow> TDynaVisionReader::HeaderFacts(int) const {
  return {{"Signal Name:", ""},
          {"Description:", ""},
          {"Unit:", ""},
          {"Sampling rate:", ""},
          {"Num. of channels:", ""}};
}

std::vector<TInfoRow> TCustoMedReader::HeaderFacts(int) const {
  return {{"Sampling rate:", "1000 Hz"}, {"Num. of chan.:", "9"}};
}

TReaderCheck TCustoMedReader::Check(const fs::path& file) const {
  TReaderCheck c;
  std::error_code ec;
  const auto bytes = fs::file_size(file, ec);
  if (ec) {
    c.boxKind = 0;
    c.message = CannotOpen(file);
    return c;
  }
  // Integer division drops trailing bytes. 36000 bytes give 9000 units, a multiple of 9.
  const auto units = static_cast<std::int64_t>(bytes / 4);
  // Not a multiple of 9: not this format, and no message.
  if (units % 9 != 0) return c;
  if (units < kCustoMinUnits) {
    c.boxKind = 0;
    c.message = "The selected Custo med\u2122 record is too short!";
    return c;
  }
  c.ok = true;
  return c;
}

}  // namespace prep
