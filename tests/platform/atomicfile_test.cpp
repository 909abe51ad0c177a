#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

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
