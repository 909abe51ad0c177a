#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/ProgramDocument.h"
#include "platform/TempFolder.h"

namespace {

using namespace platform;
using Source = ProgramFolderChoice::Source;

TEST(ProgramFolder, RegistryFolderWinsWhenItExists) {
  TempFolder t;
  std::filesystem::create_directory(t / "installed");
  ProgramFolderInputs in{(t / "installed").string() + "\\", t.Path(), t / "user", t.Path(), ""};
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

  const auto choice = ChooseProgramFolder({"", t / "no-such-folder", user, shipped, ""});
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

// The shipped files of one version, as an install lays them out.
void Ship(const std::filesystem::path& folder, const std::string& version) {
  std::filesystem::create_directories(folder / "RRIsamples");
  for (const char* name :
       {"DUDAraziv.cfg", "DUDAraziv.dfl", "common.cfg", "common.dfl", "Korvhelp_Help.html",
        "CZF.pdf", "RRIsamples/100.RRI", "RRIsamples/100.rec"})
    TempFolder::Write(folder / name, std::string(name) + " of " + version + "\r\n");
  TempFolder::Write(folder / "belvaro-a", "program " + version);
  ::chmod((folder / "belvaro-a").c_str(), 0755);
}

TEST(ProgramFolder, UpgradeRefreshesShippedFilesAndKeepsTheUsersOwn) {
  TempFolder t;
  const auto shipped = t / "lib";
  const auto user = t / "home" / "Korv";
  Ship(shipped, "1.0");
  ASSERT_TRUE(ChooseProgramFolder({"", t / "no-such-folder", user, shipped, "1.0"}).error.empty());
  // What the user makes of the folder.
  TempFolder::Write(user / "DUDAraziv.cfg", "my settings");
  TempFolder::Write(user / "common.cfg", "my common block");
  TempFolder::Write(user / "RRIsamples" / "100.rec", "my patient record");
  TempFolder::Write(user / "RRIsamples" / "mine.RRI", "my recording");
  std::filesystem::create_directories(user / "Repository");
  TempFolder::Write(user / "Repository" / "entry.rri", "kept");

  // Started again by the same version, even over changed shipped files:
  // nothing is touched.
  Ship(shipped, "1.0b");
  ASSERT_TRUE(ChooseProgramFolder({"", t / "no-such-folder", user, shipped, "1.0"}).error.empty());
  EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"), "DUDAraziv.dfl of 1.0\r\n");

  // A newer install: what the user does not edit follows it.
  Ship(shipped, "2.0");
  TempFolder::Write(shipped / "LTKorvhelp_Help.html", "new document");
  const auto choice = ChooseProgramFolder({"", t / "no-such-folder", user, shipped, "2.0"});
  EXPECT_EQ(choice.source, Source::PerUser);
  EXPECT_TRUE(choice.error.empty()) << choice.error;
  const std::pair<const char*, const char*> expected[] = {
      {"DUDAraziv.dfl", "DUDAraziv.dfl of 2.0\r\n"},
      {"common.dfl", "common.dfl of 2.0\r\n"},
      {"Korvhelp_Help.html", "Korvhelp_Help.html of 2.0\r\n"},
      {"CZF.pdf", "CZF.pdf of 2.0\r\n"},
      {"RRIsamples/100.RRI", "RRIsamples/100.RRI of 2.0\r\n"},  // an example never changed
      {"LTKorvhelp_Help.html", "new document"},
      {"DUDAraziv.cfg", "my settings"},
      {"common.cfg", "my common block"},
      {"RRIsamples/100.rec", "my patient record"},  // an example the user changed
      {"RRIsamples/mine.RRI", "my recording"},
      {"Repository/entry.rri", "kept"},
  };
  for (const auto& [name, content] : expected)
    EXPECT_EQ(TempFolder::Read(user / name), content) << name;
  EXPECT_FALSE(std::filesystem::exists(user / "belvaro-a"));

  // A folder seeded before versions were recorded: the files the programs
  // only read are refreshed; an example that differs may be the user's, so
  // it stays.
  std::filesystem::remove(user / ShippedRecordName);
  Ship(shipped, "3.0");
  EXPECT_TRUE(ChooseProgramFolder({"", t / "no-such-folder", user, shipped, "3.0"}).error.empty());
  EXPECT_EQ(TempFolder::Read(user / "Korvhelp_Help.html"), "Korvhelp_Help.html of 3.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"), "DUDAraziv.dfl of 3.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "100.RRI"), "RRIsamples/100.RRI of 2.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.cfg"), "my settings");
}

TEST(ProgramFolder, RefreshThatCannotWriteSaysSoAndKeepsTheOldFile) {
  TempFolder t;
  const auto shipped = t / "lib";
  const auto user = t / "home" / "Korv";
  Ship(shipped, "1.0");
  ASSERT_TRUE(ChooseProgramFolder({"", t / "no-such-folder", user, shipped, "1.0"}).error.empty());
  Ship(shipped, "2.0");
  // A help document the user made read-only is refused, not forced.
  ::chmod((user / "Korvhelp_Help.html").c_str(), 0444);
  const auto choice = ChooseProgramFolder({"", t / "no-such-folder", user, shipped, "2.0"});
  EXPECT_EQ(choice.folder, user);
  EXPECT_NE(choice.error.find("Korvhelp_Help.html"), std::string::npos) << choice.error;
  EXPECT_EQ(TempFolder::Read(user / "Korvhelp_Help.html"), "Korvhelp_Help.html of 1.0\r\n");
  // Not recorded as done: the next start tries again.
  EXPECT_EQ(TempFolder::Read(user / ShippedRecordName).substr(0, 4), "1.0\n");
}

TEST(ProgramFolder, InstalledProgramFolderIsNeverWorkedIn) {
  TempFolder t;
  const auto lib = t / "lib";
  Ship(lib, "1.0");
  TempFolder::Write(lib / InstalledMarkName, "1.0\n");
  // Writable here (root can write any install), still not the program folder.
  const auto choice = ChooseProgramFolder({"", lib, t / "user", lib, "1.0"});
  EXPECT_EQ(choice.source, Source::PerUser);
  EXPECT_EQ(choice.folder, t / "user");
  EXPECT_EQ(TempFolder::Read(t / "user" / "DUDAraziv.cfg"), "DUDAraziv.cfg of 1.0\r\n");
  EXPECT_FALSE(std::filesystem::exists(t / "user" / InstalledMarkName));
  // The registry's folder still wins: a lab's shared folder.
  std::filesystem::create_directory(t / "shared");
  EXPECT_EQ(
      ChooseProgramFolder({(t / "shared").string() + "/", lib, t / "user", lib, "1.0"}).folder,
      t / "shared");
}

TEST(ProgramDocument, ShippedCopyWinsOverTheProgramFolders) {
  TempFolder t;
  std::filesystem::create_directories(t / "lib");
  std::filesystem::create_directories(t / "user");
  TempFolder::Write(t / "lib" / "Korvhelp_Help.html", "installed");
  TempFolder::Write(t / "user" / "Korvhelp_Help.html", "old copy");
  TempFolder::Write(t / "user" / "own.html", "placed by hand");
  const std::string lib = (t / "lib").string(), user = (t / "user").string();
  EXPECT_EQ(ProgramDocumentPath(lib, user, "Korvhelp_Help.html"), lib + "/Korvhelp_Help.html");
  EXPECT_EQ(ProgramDocumentPath(lib, user, "own.html"), user + "/own.html");
  EXPECT_EQ(ProgramDocumentPath("", user, "Korvhelp_Help.html"), user + "/Korvhelp_Help.html");
}

}  // namespace
