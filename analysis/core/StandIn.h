/*
 * Formats a number with fixed decimals padded on the left, and writes a file whole by filling a
 * temporary sibling file and renaming it over the target, so a failed write leaves the old file
 * untouched.
 */
#pragma once
// Temporary: stands in for platform/AtomicFile.h and shared/Numbers.h until
// they are merged; removed then.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace belvaro::standin {

inline std::string FloatStr(double x, int width, int decimals) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  // Pads with leading blanks up to width and never cuts a longer text: FloatStr(3.14159, 6, 2)
  // gives "  3.14".
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

inline bool WriteFileAtomically(const std::string& path, const std::string& content,
                                std::string* error) {
  // The temporary file lies in the target's folder, so the rename replaces the target in one step.
  std::string tmp = path + ".tmp~";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    if (error) *error = "Cannot create file \"" + path + "\". " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  // fclose is checked as well, since buffered data can fail to reach the disk only at closing.
  ok = (std::fclose(f) == 0) && ok;
  // The rename runs only after a complete write; on any failure the temporary file is removed and
  // the target stays as it was.
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    if (error) *error = "Cannot write file \"" + path + "\". " + std::strerror(errno);
    std::remove(tmp.c_str());
  }
  return ok;
}

}  // namespace belvaro::standin
