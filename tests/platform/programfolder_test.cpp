#include "platform/ProgramFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>

#include "platform/AtomicFile.h"
#include "platform/ProgramDocument.h"
#include "platform/Prompt.h"
#include "platform/TempFolder.h"
#include "platform/WithoutPermissionOverride.h"

namespace {

using namespace platform;
using Source = ProgramFolderChoice::Source;
namespace fs = std::filesystem;

// A program's start: the folder chosen, then brought to the version.
ProgramFolderChoice Start(const ProgramFolderInputs& in) {
  auto choice = ChooseProgramFolder(in);
  BringProgramFolderUpToDate(choice, in);
  return choice;
}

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

  // A folder set up among the shipped files (a build folder's) is seeded
  // without taking itself for a shipped folder.
  TempFolder::Write(t / "shipped.txt", "shipped");
  in.registryProgramDir = (t / "installed").string();
  in.productVersion = "1.0";
  EXPECT_EQ(Start(in).error, "");
  EXPECT_EQ(TempFolder::Read(t / "installed" / "shipped.txt"), "shipped");
  EXPECT_FALSE(fs::exists(t / "installed" / "installed"));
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

  const auto choice = Start({"", t / "no-such-folder", user, shipped, ""});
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
  ASSERT_TRUE(Start({"", t / "no-such-folder", user, shipped, "1.0"}).error.empty());
  // What the user makes of the folder.
  TempFolder::Write(user / "DUDAraziv.cfg", "my settings");
  TempFolder::Write(user / "RRIsamples" / "100.rec", "my patient record");
  TempFolder::Write(user / "RRIsamples" / "mine.RRI", "my recording");
  std::filesystem::create_directories(user / "Repository");
  TempFolder::Write(user / "Repository" / "entry.rri", "kept");

  // Started again by the same version, even over changed shipped files:
  // nothing is touched.
  Ship(shipped, "1.0b");
  ASSERT_TRUE(Start({"", t / "no-such-folder", user, shipped, "1.0"}).error.empty());
  EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"), "DUDAraziv.dfl of 1.0\r\n");

  // A newer install: what the user does not edit follows it.
  Ship(shipped, "2.0");
  TempFolder::Write(shipped / "LTKorvhelp_Help.html", "new document");
  const auto choice = Start({"", t / "no-such-folder", user, shipped, "2.0"});
  EXPECT_EQ(choice.source, Source::PerUser);
  EXPECT_TRUE(choice.error.empty()) << choice.error;
  EXPECT_EQ(choice.notice, "");
  const std::pair<const char*, const char*> expected[] = {
      {"DUDAraziv.dfl", "DUDAraziv.dfl of 2.0\r\n"},
      {"common.dfl", "common.dfl of 2.0\r\n"},
      {"Korvhelp_Help.html", "Korvhelp_Help.html of 2.0\r\n"},
      {"CZF.pdf", "CZF.pdf of 2.0\r\n"},
      {"RRIsamples/100.RRI", "RRIsamples/100.RRI of 2.0\r\n"},  // an example never changed
      {"LTKorvhelp_Help.html", "new document"},
      {"DUDAraziv.cfg", "my settings"},
      {"common.cfg", "common.cfg of 1.0\r\n"},      // settings the user left as they were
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
  EXPECT_TRUE(Start({"", t / "no-such-folder", user, shipped, "3.0"}).error.empty());
  EXPECT_EQ(TempFolder::Read(user / "Korvhelp_Help.html"), "Korvhelp_Help.html of 3.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / "CZF.pdf"), "CZF.pdf of 3.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"), "DUDAraziv.dfl of 3.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "100.RRI"), "RRIsamples/100.RRI of 2.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.cfg"), "my settings");
}

TEST(ProgramFolder, RefreshThatCannotWriteSaysWhereItStoppedAndTriesAgain) {
  TempFolder t;
  const auto shipped = t / "lib";
  const auto user = t / "home" / "Korv";
  Ship(shipped, "1.0");
  ASSERT_TRUE(Start({"", t / "no-such-folder", user, shipped, "1.0"}).error.empty());
  TempFolder::Write(user / "RRIsamples" / "100.rec", "my patient record");
  Ship(shipped, "2.0");
  ::chmod((user / "RRIsamples").c_str(), 0555);
  ProgramFolderChoice choice;
  {
    WithoutPermissionOverride asAnyUser;
    choice = Start({"", t / "no-such-folder", user, shipped, "2.0"});
  }
  ::chmod((user / "RRIsamples").c_str(), 0755);
  EXPECT_EQ(choice.folder, user);
  EXPECT_EQ(choice.error, "Updating the folder " + user.string() +
                              " to the installed version 2.0 stopped at a file:\r\n"
                              "Cannot create file " +
                              (user / "RRIsamples" / "100.RRI").string() +
                              ": Permission denied\r\n"
                              "Your own files in the folder are untouched; the next start of "
                              "the program tries again.");
  EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "100.RRI"), "RRIsamples/100.RRI of 1.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "100.rec"), "my patient record");
  EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.cfg"), "DUDAraziv.cfg of 1.0\r\n");
  // Not recorded as done: the next start tries again, and gets there.
  EXPECT_EQ(TempFolder::Read(user / ShippedRecordName).substr(0, 4), "1.0\n");
  EXPECT_EQ(Start({"", t / "no-such-folder", user, shipped, "2.0"}).error, "");
  EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "100.RRI"), "RRIsamples/100.RRI of 2.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / ShippedRecordName).substr(0, 4), "2.0\n");
}

TEST(ProgramFolder, SeededAtTheFirstStartAndAtAVersionChangeOnly) {
  TempFolder t;
  const auto shipped = t / "lib";
  const auto user = t / "home" / "Korv";
  Ship(shipped, "1.0");
  ASSERT_EQ(Start({"", t / "no-such-folder", user, shipped, "1.0"}).error, "");
  // What the user deleted stays deleted while the version stays.
  fs::remove(user / "RRIsamples" / "100.RRI");
  fs::remove(user / "Korvhelp_Help.html");
  ASSERT_EQ(Start({"", t / "no-such-folder", user, shipped, "1.0"}).error, "");
  EXPECT_FALSE(fs::exists(user / "RRIsamples" / "100.RRI"));
  EXPECT_FALSE(fs::exists(user / "Korvhelp_Help.html"));
  // Another version brings its files.
  Ship(shipped, "2.0");
  ASSERT_EQ(Start({"", t / "no-such-folder", user, shipped, "2.0"}).error, "");
  EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "100.RRI"), "RRIsamples/100.RRI of 2.0\r\n");
  EXPECT_EQ(TempFolder::Read(user / "Korvhelp_Help.html"), "Korvhelp_Help.html of 2.0\r\n");
}

// A named pipe holding `bytes`, both its ends kept open by the test, so that
// a reader would take the bytes out and never wait.
struct FilledPipe {
  int fd = -1;
  FilledPipe(const fs::path& place, const std::string& bytes) {
    if (::mkfifo(place.c_str(), 0600) != 0) return;
    fd = ::open(place.c_str(), O_RDWR | O_NONBLOCK);
    if (fd >= 0 && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      ADD_FAILURE() << "cannot fill the pipe";
  }
  ~FilledPipe() {
    if (fd >= 0) ::close(fd);
  }
  std::string Left() const {
    char buffer[64];
    const ssize_t n = fd >= 0 ? ::read(fd, buffer, sizeof buffer) : -1;
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }
};

TEST(ProgramFolder, WhatStandsWhereAShippedFileWouldGoIsPassedOverAndNamedOnce) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    const char* place;  // a shipped file's path in the folder
    const char* what;
    bool onlyAsRoot;
  };
  const Case cases[] = {
      {"folder", "CZF.pdf", "a folder", false},
      {"named pipe", "RRIsamples/100.RRI", "a named pipe", false},
      {"link to a named pipe", "Korvhelp_Help.html", "a symbolic link", false},
      {"link to a folder", "RRIsamples", "a symbolic link", false},
      {"read-only file", "DUDAraziv.dfl", "read-only", false},
      {"another user's file", "common.dfl", "another user's file", true},
      {"file where a folder goes", "RRIsamples", "a file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.onlyAsRoot && !root) continue;
    TempFolder t;
    const auto shipped = t / "lib";
    const auto user = t / "home" / "Korv";
    Ship(shipped, "1.0");
    ASSERT_EQ(Start({"", t / "no-such-folder", user, shipped, "1.0"}).error, "");
    const fs::path place = user / c.place;
    std::unique_ptr<FilledPipe> pipe;
    fs::create_directories(t / "elsewhere");
    const std::string kind = c.name;
    if (kind != "read-only file" && kind != "another user's file") fs::remove_all(place);
    if (kind == "folder") {
      fs::create_directory(place);
    } else if (kind == "named pipe") {
      pipe = std::make_unique<FilledPipe>(place, "beats");
    } else if (kind == "link to a named pipe") {
      pipe = std::make_unique<FilledPipe>(t / "elsewhere" / "pipe", "beats");
      fs::create_symlink(t / "elsewhere" / "pipe", place);
    } else if (kind == "link to a folder") {
      fs::create_directory_symlink(t / "elsewhere", place);
    } else if (kind == "read-only file") {
      ::chmod(place.c_str(), 0444);
    } else if (kind == "another user's file") {
      ASSERT_EQ(::chown(place.c_str(), 65534, 65534), 0);
    } else {
      TempFolder::Write(place, "my notes");
    }
    const bool file = fs::is_regular_file(fs::symlink_status(place));
    const std::string before = file ? TempFolder::Read(place) : "";

    Ship(shipped, "2.0");
    const auto choice = Start({"", t / "no-such-folder", user, shipped, "2.0"});
    EXPECT_EQ(choice.error, "");
    EXPECT_EQ(choice.notice, "Updating the folder " + user.string() +
                                 " to the installed version 2.0 left out these shipped files, "
                                 "because something that is not a writable file of your own "
                                 "stands in their place (it was neither read nor changed):\r\n" +
                                 c.place + ": " + c.what);
    // Nothing read or written through it, and the rest brought up to date.
    if (pipe) {
      EXPECT_EQ(pipe->Left(), "beats");
    }
    if (file) {
      EXPECT_EQ(TempFolder::Read(place), before);
    }
    const auto left = std::distance(fs::directory_iterator(t / "elsewhere"), {});
    EXPECT_EQ(left, kind == "link to a named pipe" ? 1 : 0);
    if (kind != "read-only file") {
      EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"), "DUDAraziv.dfl of 2.0\r\n");
    }
    // Said once: the folder is at the version now.
    EXPECT_EQ(TempFolder::Read(user / ShippedRecordName).substr(0, 4), "2.0\n");
    const auto again = Start({"", t / "no-such-folder", user, shipped, "2.0"});
    EXPECT_EQ(again.error + again.notice, "");
  }
}

TEST(ProgramFolder, FirstStartPassesOverWhatStandsThere) {
  TempFolder t;
  const auto shipped = t / "lib";
  const auto user = t / "home" / "Korv";
  Ship(shipped, "1.0");
  fs::create_directories(user / "DUDAraziv.cfg");
  const auto choice = Start({"", t / "no-such-folder", user, shipped, "1.0"});
  EXPECT_EQ(choice.error, "");
  EXPECT_NE(choice.notice.find("\r\nDUDAraziv.cfg: a folder"), std::string::npos) << choice.notice;
  EXPECT_TRUE(fs::is_empty(user / "DUDAraziv.cfg"));
  EXPECT_EQ(TempFolder::Read(user / "common.cfg"), "common.cfg of 1.0\r\n");
}

// A group's folder: a folder of the group, group-writable and setgid, so that
// what anyone puts there belongs to the group.
TEST(ProgramFolder, SharedFolderIsSeededForItsGroup) {
  TempFolder t;
  const auto shipped = t / "lib";
  const auto shared = t / "lab";
  Ship(shipped, "1.0");
  fs::create_directories(shared);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(shared.c_str(), 0, 100), 0);
  }
  ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
  struct stat folder {};
  ASSERT_EQ(::stat(shared.c_str(), &folder), 0);

  const mode_t umaskWas = ::umask(077);
  const auto choice =
      Start({shared.string() + "/", t / "no-such-folder", t / "user", shipped, "1.0"});
  // A member saves the settings at exit.
  const bool saved = WriteOwnFileAtomically(shared / "DUDAraziv.cfg", "saved by a member");
  ::umask(umaskWas);

  EXPECT_EQ(choice.source, Source::Registry);
  EXPECT_EQ(choice.error + choice.notice, "");
  EXPECT_TRUE(saved);
  struct Expected {
    const char* name;
    mode_t mode;
  };
  for (const Expected& e : {Expected{"DUDAraziv.cfg", 0660}, Expected{"common.dfl", 0660},
                            Expected{"RRIsamples/100.RRI", 0660}, Expected{ShippedRecordName, 0660},
                            Expected{"RRIsamples", 02770 | S_IFDIR}}) {
    struct stat st {};
    ASSERT_EQ(::stat((shared / e.name).c_str(), &st), 0) << e.name;
    EXPECT_EQ(st.st_mode & (07777 | S_IFDIR), e.mode) << e.name;
    EXPECT_EQ(st.st_gid, folder.st_gid) << e.name;
  }
  EXPECT_FALSE(fs::exists(t / "user"));
}

TEST(ProgramFolder, InstalledProgramFolderIsNeverWorkedIn) {
  TempFolder t;
  const auto lib = t / "lib";
  Ship(lib, "1.0");
  TempFolder::Write(lib / InstalledMarkName, "1.0\n");
  // Writable here (root can write any install), still not the program folder.
  const auto choice = Start({"", lib, t / "user", lib, "1.0"});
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

TEST(ProgramDocument, AViewerThatFailsLaterSaysWhatTheOpenWasToldToSay) {
  TempFolder t;
  const auto help = t / "Korvhelp_Help.html";
  TempFolder::Write(help, "help");
  ScriptedPrompt prompt;
  ScopedPrompt scope(prompt);
  OpenProgramDocument(help.string(), "missing", HelpNotOpenedText(help.string()),
                      [](const std::string&) { return true; });
  EXPECT_TRUE(prompt.Messages().empty());
  ProgramDocumentNotShown(help.string());
  EXPECT_EQ(prompt.LastText(), HelpNotOpenedText(help.string()));
  ProgramDocumentNotShown((t / "other.pdf").string());
  EXPECT_EQ(prompt.LastText(),
            "The document cannot be shown: no program to view it was found on "
            "this computer!\r\n\r\nIt is the file:\r\n" +
                (t / "other.pdf").string());
  EXPECT_EQ(prompt.Beeps(), 2);
}

}  // namespace
