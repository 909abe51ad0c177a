#pragma once
// What the programs may find at the place of a settings or preference file
// and must refuse to read, made for tests, and a snapshot of a place that
// tells whether it was left as it was.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace test_support {

enum class Refused { Oversized, RandomBytes, Folder, Fifo, LinkToUsersFile };

inline const char* RefusedName(Refused kind) {
  switch (kind) {
    case Refused::Oversized:
      return "oversized";
    case Refused::RandomBytes:
      return "random bytes";
    case Refused::Folder:
      return "folder";
    case Refused::Fifo:
      return "FIFO";
    case Refused::LinkToUsersFile:
      return "link to a user's file";
  }
  return "";
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The user's file a link at `file` leads to: beside the program's folder.
inline std::filesystem::path UsersFile(const std::filesystem::path& file) {
  return file.parent_path().parent_path() / (file.filename().string() + ".mine");
}

// Puts a thing of `kind` at `file`. `usable` is a text the program would
// take: the oversized file starts with it, the user's file holds it.
inline void MakeRefused(Refused kind, const std::filesystem::path& file,
                        const std::string& usable) {
  switch (kind) {
    case Refused::Oversized: {
      std::ofstream out(file, std::ios::binary);
      out << usable;
      for (int i = 0; i < 20000; ++i)
        out << "; a note the user keeps in this settings file for later, line " << i << "\r\n";
      break;
    }
    case Refused::RandomBytes: {
      std::mt19937 random(59);
      std::string bytes(6000, '\0');
      for (char& b : bytes) b = static_cast<char>(random() & 0xff);
      std::ofstream(file, std::ios::binary) << bytes;
      break;
    }
    case Refused::Folder:
      std::filesystem::create_directory(file);
      break;
    case Refused::Fifo:
      ::mkfifo(file.c_str(), 0600);
      break;
    case Refused::LinkToUsersFile:
      std::ofstream(UsersFile(file), std::ios::binary) << usable;
      std::filesystem::create_symlink(UsersFile(file), file);
      break;
  }
}

// A file's bytes in short: their number and hash.
inline std::string Digest(const std::filesystem::path& file) {
  const std::string bytes = ReadBytes(file);
  return std::to_string(bytes.size()) + " bytes, hash " +
         std::to_string(std::hash<std::string>{}(bytes));
}

// What is at `file`, its link not followed: the kind, and the bytes of a
// file or of the file a link leads to.
inline std::string Snapshot(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(file, ec);
  switch (status.type()) {
    case std::filesystem::file_type::regular:
      return "file of " + Digest(file);
    case std::filesystem::file_type::symlink: {
      const auto target = std::filesystem::read_symlink(file, ec);
      return "link to " + target.string() + " of " + Digest(target);
    }
    case std::filesystem::file_type::directory:
      return "folder";
    case std::filesystem::file_type::fifo:
      return "FIFO";
    default:
      return "other";
  }
}

}  // namespace test_support
