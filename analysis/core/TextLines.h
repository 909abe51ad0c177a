#pragma once
// Line-by-line reading of a text file as bytes, in blocks, for the readers of
// the RRI file and its side files. Accepts CR LF and LF line ends; a line end
// at the end of the file gives no extra empty line.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace belvaro {

class TextLineReader {
 public:
  TextLineReader() = default;
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // False with `error` set (the platform's reason) when the file cannot be opened.
  bool Open(const std::string& fileName, std::string& error);
  // The next line without its line end; the view is valid until the next call.
  // False at the end of the file or on a read error (see Failed).
  bool Next(std::string_view& line);
  // True when no further line follows.
  bool AtEnd();
  // True when reading stopped because of an input error.
  bool Failed() const { return failed_; }
  // Text of the input error, empty when none.
  std::string ErrorText() const;

 private:
  bool Fill();  // reads one more block; false when nothing more came

  std::FILE* file_ = nullptr;
  std::string fileName_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false, failed_ = false;
  int errno_ = 0;
};

// "Cannot open file <name>: <reason>", the message of every reader.
std::string CannotOpenMessage(const std::string& fileName, const std::string& reason);

}  // namespace belvaro
