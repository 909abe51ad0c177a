#pragma once
// Streaming whole-or-nothing file writer of the core: bytes go to a temporary
// file beside the target, and Commit renames it over the target.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace prep {

class AtomicWriter {
 public:
  AtomicWriter() = default;
  ~AtomicWriter();
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  bool Open(const std::filesystem::path& target, std::string& error);
  void Write(const void* data, std::size_t size);
  bool Commit(std::string& error);

 private:
  std::filesystem::path target_, temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace prep
