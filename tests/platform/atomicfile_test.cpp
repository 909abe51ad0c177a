#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/TempFolder.h"

namespace {

using platform::AtomicFileWriter;
using platform::WriteFileAtomically;

TEST(AtomicFile, WritesAndReplaces) {
  TempFolder folder;
  const auto path = folder / "a.RRI";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "first\r\n", &error)) << error;
  ASSERT_TRUE(WriteFileAtomically(path, "second\r\n", &error)) << error;
  EXPECT_EQ(TempFolder::Read(path), "second\r\n");
  EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST(AtomicFile, StreamingWriterCommitsLargeFiles) {
  TempFolder folder;
  const auto path = folder / "big.RRI";
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Open(path));
  for (int i = 0; i < 1000000; ++i) writer.Write("1234.56\t812.00\r\n");
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing visible before Commit
  std::string error;
  ASSERT_TRUE(writer.Commit(&error)) << error;
  EXPECT_EQ(std::filesystem::file_size(path), 16000000u);
  EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST(AtomicFile, WriterWithoutCommitLeavesTheOldFile) {
  TempFolder folder;
  const auto path = folder / "keep.cfg";
  TempFolder::Write(path, "old");
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    writer.Write("new, half written");
  }
  EXPECT_EQ(TempFolder::Read(path), "old");
  EXPECT_EQ(folder.EntryCount(), 1u);
}

// A save killed half-way (in a child process) leaves the old file and its
// temporary; the next save of the file removes that temporary. Temporaries of
// running processes and files of other names stay.
TEST(AtomicFile, SaveKilledHalfWayLeavesTheOldFileAndNextSaveCleansUp) {
  TempFolder folder;
  const auto path = folder / "data.RRI";
  TempFolder::Write(path, "old");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFileWriter writer;
    if (!writer.Open(path)) ::_exit(1);
    const std::string chunk(1 << 20, 'x');
    writer.Write(chunk);
    if (::write(ready[1], "w", 1) != 1) ::_exit(1);
    for (;;) {  // a 20 MB save that the parent cuts short
      writer.Write(chunk);
      ::usleep(1000);
    }
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(TempFolder::Read(path), "old");
  std::filesystem::path orphan;
  for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
    if (e.path().filename().string().starts_with(".data.RRI." + std::to_string(child) + "-"))
      orphan = e.path();
  ASSERT_FALSE(orphan.empty()) << "the killed save left its temporary";

  // Names that only look alike, and a temporary of this (running) process.
  const std::string mine = ".data.RRI." + std::to_string(::getpid()) + "-77.tmp";
  for (const std::string& other :
       {std::string(".data.RRI.x-1.tmp"),
        std::string(".other.RRI.") + std::to_string(child) + "-0.tmp", mine})
    TempFolder::Write(folder / other, "keep");
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << error;
  EXPECT_EQ(TempFolder::Read(path), "new");
  EXPECT_FALSE(std::filesystem::exists(orphan));
  EXPECT_EQ(folder.EntryCount(), 4u);
}

TEST(AtomicFile, WriteFailureKeepsTheOldFile) {
  // A file-size limit makes the writes themselves fail (even for root).
  TempFolder folder;
  const auto path = folder / "keep.cfg";
  TempFolder::Write(path, "old");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool ok = WriteFileAtomically(path, std::string(100000, 'x'), &error);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("Cannot write file"), std::string::npos) << error;
  EXPECT_NE(error.find("keep.cfg"), std::string::npos) << error;
  EXPECT_EQ(TempFolder::Read(path), "old");
  EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST(AtomicFile, MissingFolderOrFolderTargetFails) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(folder / "no" / "such.cfg", "x", &error));
  EXPECT_NE(error.find("Cannot create file"), std::string::npos) << error;
  std::filesystem::create_directory(folder / "dir");
  TempFolder::Write(folder / "dir" / "inside", "kept");
  EXPECT_FALSE(WriteFileAtomically(folder / "dir", "x", &error));
  EXPECT_EQ(TempFolder::Read(folder / "dir" / "inside"), "kept");
  EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST(AtomicFile, ReadOnlyFolderFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempFolder folder;
  const auto path = folder / "keep.cfg";
  TempFolder::Write(path, "old");
  std::filesystem::permissions(
      folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(path, "new", &error));
  EXPECT_EQ(TempFolder::Read(path), "old");
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissions) {
  TempFolder folder;
  const auto path = folder / "mode.cfg";
  TempFolder::Write(path, "old");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
