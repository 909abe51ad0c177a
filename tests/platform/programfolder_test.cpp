#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/TempFolder.h"

namespace {

using namespace platform;
using Source = ProgramFolderChoice::Source;

TEST(ProgramFolder, RegistryFolderWinsWhenItExists) {
  TempFolder t;
  std::filesystem::create_directory(t / "installed");
  ProgramFolderInputs in{(t / "installed").string() + "\\", t.Path(), t / "user", t.Path()};
  const auto choice = ChooseProgramFolder(in);
  EXPECT_EQ(choice.source, Source::Registry);
  EXPECT_EQ(choice.folder, t / "installed");

  in.registryProgramDir = (t / "gone").string() + "/";
  const auto fallback = ChooseProgramFolder(in);
  EXPECT_EQ(fallback.source, Source::Portable);
  EXPECT_EQ(fallback.folder, t.Path());
}

TEST(ProgramFolder, UnwritableExecutableFolderGivesSeededPerUserFolder) {
  TempFolder t;
  // A missing executable folder stands for an unwritable one (root can write
  // into folders whose permissions forbid it).
  const auto shipped = t / "shipped";
  std::filesystem::create_directories(shipped / "RRIsamples");
  TempFolder::Write(shipped / "DUDAraziv.dfl", "[settings]\r\nsavesett.=0\r\n");
  TempFolder::Write(shipped / "RRIsamples" / "example.RRI", "800\r\n");
  TempFolder::Write(shipped / "belvaro", "program");
  ::chmod((shipped / "belvaro").c_str(), 0755);
  const auto user = t / "home" / "Belvaro";
  std::filesystem::create_directories(user);
  TempFolder::Write(user / "DUDAraziv.dfl", "edited by the user");

  const auto choice = ChooseProgramFolder({"", t / "no-such-folder", user, shipped});
  EXPECT_EQ(choice.source, Source::PerUser);
  EXPECT_EQ(choice.folder, user);
  EXPECT_TRUE(choice.error.empty()) << choice.error;
  EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"), "edited by the user");  // never overwritten
  EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "example.RRI"), "800\r\n");
  EXPECT_FALSE(std::filesystem::exists(user / "belvaro"));
}

TEST(ProgramFolder, WritableFoldersAndTemporaryFolder) {
  TempFolder t;
  EXPECT_TRUE(FolderIsWritable(t.Path()));
  EXPECT_FALSE(FolderIsWritable(t / "missing"));
  EXPECT_FALSE(FolderIsWritable("/proc/self"));  // no files can be made there, even by root
  EXPECT_EQ(t.EntryCount(), 0u);                 // the probe left nothing behind
  EXPECT_EQ(TemporaryFilesFolder(t.Path(), t / "run"), t.Path());
  EXPECT_EQ(TemporaryFilesFolder(t / "missing", t / "run"), t / "run");
  EXPECT_TRUE(std::filesystem::is_directory(t / "run"));
}

TEST(ProgramFolder, ModificationTimeWithoutOpening) {
  TempFolder t;
  const auto file = t / "read-only.rri";
  TempFolder::Write(file, "800\r\n");
  const timeval times[2] = {{1577934245, 0}, {1577934245, 0}};  // 2020-01-02 03:04:05 UTC
  ASSERT_EQ(::utimes(file.c_str(), times), 0);
  ::chmod(file.c_str(), 0444);
  EXPECT_EQ(FileModificationTime(file), std::optional<std::time_t>(1577934245));
  EXPECT_FALSE(FileModificationTime(t / "missing").has_value());
}

}  // namespace
