#include "platform/ProgramFolder.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "platform/ProgramDocument.h"
#include "platform/Prompt.h"
#include "platform/TempFolder.h"
#include "platform/WithoutPermissionOverride.h"
#include "support/InjectedRenameFailure.h"
#include "support/RunAsMember.h"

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

// Made-up users of one made-up group, which a child process becomes.
struct Member {
  uid_t uid;
  gid_t group;
};
constexpr gid_t kGroup = 64100;
constexpr Member kFirstMember{64101, kGroup}, kSecondMember{64102, kGroup};

// A start of the program as `member` (umask 077) in a child process; without
// root, this user stands in for the member. The start waits until `gate`,
// when given, gives it a byte. Said() returns what the start said,
// followed by what `after`, run in the child once the start is over, found
// wrong.
class MemberStart {
 public:
  MemberStart(const Member& member, const ProgramFolderInputs& in,
              const std::function<std::string()>& after = {}, int gate = -1) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Whatever happens here, the child ends here: it never returns into
      // the test runner, whose threads it does not have.
      ::close(out[0]);
      std::string said = "cannot become the member";
      try {
        char go;
        if (gate >= 0 && ::read(gate, &go, 1) != 1) throw std::runtime_error("no gate");
        if (::geteuid() != 0 || (::setgroups(1, &member.group) == 0 &&
                                 ::setgid(member.group) == 0 && ::setuid(member.uid) == 0)) {
          ::umask(077);
          const auto choice = Start(in);
          said = choice.error + choice.notice + (after ? after() : "");
        }
      } catch (const std::exception& e) {
        said += std::string("\nthe start threw: ") + e.what();
      } catch (...) {
        said += "\nthe start threw";
      }
      (void)!::write(out[1], said.data(), said.size());
      ::_exit(0);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~MemberStart() { Said(); }
  MemberStart(const MemberStart&) = delete;
  MemberStart& operator=(const MemberStart&) = delete;

  std::string Said() {
    if (out_ < 0) return pid_ < 0 ? "no child" : said_;
    char block[512];
    for (ssize_t got; (got = ::read(out_, block, sizeof block)) > 0;)
      said_.append(block, static_cast<std::size_t>(got));
    ::close(std::exchange(out_, -1));
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      said_ += "the start did not end";
    return said_;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string said_;
};

std::string StartAs(const Member& member, const ProgramFolderInputs& in,
                    const std::function<std::string()>& after = {}) {
  return MemberStart(member, in, after).Said();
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
  struct Case {
    const char* name;
    const char* place;  // a shipped file's path in the folder
    const char* what;
  };
  const Case cases[] = {
      {"folder", "CZF.pdf", "a folder"},
      {"named pipe", "RRIsamples/100.RRI", "a named pipe"},
      {"link to a named pipe", "Korvhelp_Help.html", "a symbolic link"},
      {"link to a folder", "RRIsamples", "a symbolic link"},
      {"read-only file", "DUDAraziv.dfl", "read-only"},
      {"file where a folder goes", "RRIsamples", "a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder t;
    const auto shipped = t / "lib";
    const auto user = t / "home" / "Korv";
    Ship(shipped, "1.0");
    ASSERT_EQ(Start({"", t / "no-such-folder", user, shipped, "1.0"}).error, "");
    const fs::path place = user / c.place;
    std::unique_ptr<FilledPipe> pipe;
    fs::create_directories(t / "elsewhere");
    const std::string kind = c.name;
    if (kind != "read-only file") fs::remove_all(place);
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

// What copies killed on the way left beside a shipped folder or file under a
// temporary name goes as the update passes it, also where another copy made
// the folder meanwhile or the file is the user's and stays; what a running
// copy is making stays.
TEST(ProgramFolder, WhatKilledCopiesLeftBesideShippedFilesGoesAsTheUpdatePasses) {
  TempFolder t;
  const auto shipped = t / "lib";
  const auto user = t / "home" / "Korv";
  Ship(shipped, "1.0");
  ASSERT_EQ(Start({"", t / "no-such-folder", user, shipped, "1.0"}).error, "");
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const auto left = [&](const std::string& name, pid_t pid) {
    return TemporaryPathOf(user / name, std::to_string(pid) + "-0");
  };
  fs::create_directory(left("RRIsamples", dead));
  TempFolder::Write(left("DUDAraziv.cfg", dead), "half written");
  TempFolder::Write(left("RRIsamples/100.RRI", dead), "half written");
  TempFolder::Write(left("common.cfg", ::getppid()), "being written");
  Ship(shipped, "2.0");
  EXPECT_EQ(Start({"", t / "no-such-folder", user, shipped, "2.0"}).error, "");
  EXPECT_FALSE(fs::exists(left("RRIsamples", dead)));
  EXPECT_FALSE(fs::exists(left("DUDAraziv.cfg", dead)));
  EXPECT_FALSE(fs::exists(left("RRIsamples/100.RRI", dead)));
  EXPECT_TRUE(fs::exists(left("common.cfg", ::getppid())));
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

// A build folder names the files it ships: a user's folder seeded or brought
// up to date from it takes those alone, never what a run of the programs
// left beside them there (the lock's files, one the user may not even read,
// a copy's work folder, hand-over files). A folder without that list ships
// every file but the programs.
TEST(ProgramFolder, SeededFromABuildFolderTakesOnlyWhatItShips) {
  TempFolder t;
  const auto build = t / "bin";
  const auto user = t / "home" / "Korv";
  Ship(build, "1.0");
  const std::vector<std::string> shipped = {"CZF.pdf",
                                            "DUDAraziv.cfg",
                                            "DUDAraziv.dfl",
                                            "Korvhelp_Help.html",
                                            "RRIsamples/100.RRI",
                                            "RRIsamples/100.rec",
                                            "common.cfg",
                                            "common.dfl"};
  std::string list;
  for (const std::string& file : shipped) list += file + "\n";
  TempFolder::Write(build / ShippedListName, list);
  TempFolder::Write(build / "Tessina.lock.turn", "");
  ::chmod((build / "Tessina.lock.turn").c_str(), 0);
  TempFolder::Write(build / "Tessina.lock", "4242\ntessina-a\nhost\n\n\n");
  fs::create_directories(build / "belvaro-4242");
  TempFolder::Write(build / "belvaro-4242" / "Belvaro.lock", "");
  TempFolder::Write(build / "belvaro-4242" / "templ.$$$", "beats");
  TempFolder::Write(build / "Temp.ema", "markers");
  const auto files = [](const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (!e.is_directory()) found.push_back(fs::relative(e.path(), folder).generic_string());
    std::sort(found.begin(), found.end());
    return found;
  };
  std::vector<std::string> expected = shipped;
  expected.push_back(ShippedRecordName);
  std::sort(expected.begin(), expected.end());
  WithoutPermissionOverride asUser;
  for (const char* version : {"1.0", "2.0"}) {
    SCOPED_TRACE(version);
    const auto choice = Start({"", t / "no-such-folder", user, build, version});
    EXPECT_EQ(choice.error, "");
    EXPECT_EQ(choice.notice, "");
    EXPECT_EQ(files(user), expected);
  }
  EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"), "DUDAraziv.dfl of 1.0\r\n");
  ::chmod((build / "Tessina.lock.turn").c_str(), 0600);
  fs::remove(build / ShippedListName);
  const auto other = t / "other" / "Korv";
  EXPECT_EQ(Start({"", t / "no-such-folder", other, build, "1.0"}).error, "");
  EXPECT_TRUE(fs::exists(other / "Temp.ema"));
}

// A list of shipped files with lines that name no file inside the build
// folder (an absolute path, one that climbs out, "." alone, CR LF line ends)
// seeds what its other lines name, and the start ends at once; a list that
// names no file at all is said to be damaged, as a damaged record is, and
// seeds nothing.
TEST(ProgramFolder, AListOfShippedFilesSeedsOnlyWhatItNamesInside) {
  TempFolder t;
  const auto build = t / "bin";
  Ship(build, "1.0");
  TempFolder::Write(t / "outside.txt", "not shipped");
  const struct {
    const char* name;
    std::string list;
    std::vector<std::string> seeded;  // none: said to be damaged
  } cases[] = {
      {"absolute, climbing out and dot lines",
       (t / "outside.txt").string() + "\n/\n../outside.txt\nRRIsamples/../../outside.txt\n.\n"
                                      "./CZF.pdf\nRRIsamples//100.RRI\n\n",
       {"CZF.pdf", "RRIsamples/100.RRI"}},
      {"CR LF line ends", "CZF.pdf\r\nRRIsamples/100.RRI\r\n", {}},
      {"CR LF but for the last line", "CZF.pdf\r\nRRIsamples/100.RRI", {"RRIsamples/100.RRI"}},
      {"empty", "", {}},
      {"only absolute lines", "/etc/passwd\n/\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto user = t / "home" / c.name;
    TempFolder::Write(build / ShippedListName, c.list);
    const auto choice = Start({"", t / "no-such-folder", user, build, "1.0"});
    std::vector<std::string> seeded;
    for (const auto& e : fs::recursive_directory_iterator(user))
      if (!e.is_directory() && e.path().filename() != ShippedRecordName)
        seeded.push_back(fs::relative(e.path(), user).generic_string());
    std::sort(seeded.begin(), seeded.end());
    EXPECT_EQ(seeded, c.seeded);
    EXPECT_EQ(choice.error, c.seeded.empty()
                                ? FolderUpdateStoppedMessage(
                                      user, "1.0",
                                      "Cannot read file " + (build / ShippedListName).string() +
                                          ": it is damaged")
                                : "");
  }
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
    ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
  }
  ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
  struct stat folder {};
  ASSERT_EQ(::stat(shared.c_str(), &folder), 0);

  // Each file has its permissions before it takes its name: a kill between
  // the two would leave it closed to the group for good. Seen in the
  // member's start, which inherits the look.
  std::vector<std::string> renamed, closed;
  const test_support::InjectedRenameFailure look([&](const fs::path& target) {
    renamed.push_back(target.filename().string());
    for (const auto& e : fs::directory_iterator(target.parent_path())) {
      struct stat st {};
      if (!TemporaryTagOf(target, e.path()).empty() && ::lstat(e.path().c_str(), &st) == 0 &&
          (st.st_mode & 07777) != 0660)
        closed.push_back(target.filename().string());
    }
    return 0;
  });
  const ProgramFolderInputs in{shared.string() + "/", t / "no-such-folder", t / "user", shipped,
                               "1.0"};
  const std::string said = StartAs(kFirstMember, in, [&] {
    std::string wrong;
    // the eight shipped files and the record
    if (renamed.size() != 9) wrong += "\n" + std::to_string(renamed.size()) + " renames";
    for (const auto& name : closed) wrong += "\n" + name + " had fewer permissions";
    // A member saves the settings at exit.
    std::string failure;
    if (!WriteOwnFileAtomically(shared / "DUDAraziv.cfg", "saved by a member", &failure))
      wrong += "\n" + failure;
    return wrong;
  });
  EXPECT_EQ(said, "");
  EXPECT_EQ(ChooseProgramFolder(in).source, Source::Registry);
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

// Two members of a lab's group whose own groups are others.
const test_support::TMember kLabMembers[] = {{64101, 64111, {kGroup}}, {64102, 64112, {kGroup}}};

// The lab's folder "lab" in `t`: root's, of the group kGroup, 0770.
fs::path LabFolder(const TempFolder& t) {
  const auto lab = t / "lab";
  fs::create_directories(lab);
  EXPECT_EQ(::chown(lab.c_str(), 0, kGroup), 0);
  EXPECT_EQ(::chmod(lab.c_str(), 0770), 0);
  return lab;
}

// What a member saves in the group's program folder, or in a folder inside
// it, is the group's whatever the member's umask, with the setgid bit and
// without it: the other opens it and saves it again, and both append rows
// to one results file. A replaced file keeps its group and permissions.
// Outside the program folder the umask decides.
TEST(ProgramFolder, WhatAMemberSavesInTheGroupsFolderIsTheGroups) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  for (const mode_t folderMode : {02770, 0770}) {
    for (const mode_t umask : {077, 022}) {
      const std::string what = (folderMode & S_ISGID ? "setgid" : "no setgid") +
                               std::string(", umask ") + (umask == 077 ? "077" : "022");
      SCOPED_TRACE(what);
      TempFolder t;
      const auto lab = t / "lab", elsewhere = t / "elsewhere";
      fs::create_directories(lab);
      fs::create_directories(elsewhere);
      ASSERT_EQ(::chown(lab.c_str(), 0, kGroup), 0);
      ASSERT_EQ(::chmod(lab.c_str(), folderMode), 0);
      ASSERT_EQ(::chmod(elsewhere.c_str(), 0777), 0);
      const auto results = lab / "Results", rri = results / "100s.rri", csv = results / "test.CSV";
      // Each member's save, as the program does it once it holds its folder.
      const auto save = [&](const fs::path& file, const std::string& content) {
        std::string error;
        return WriteFileAtomically(file, content, &error) ? std::string() : "\n" + error;
      };
      const auto append = [&](const std::string& row) {
        return save(csv, TempFolder::Read(csv) + row);
      };
      // Each member in turn, the steps in order.
      const auto steps = [](const std::vector<std::function<std::string()>>& all) {
        return [all] {
          std::string wrong;
          for (const auto& step : all) wrong += step();
          return wrong;
        };
      };
      const auto reads = [&](const std::string& content) {
        return [&, content] {
          return TempFolder::Read(rri) == content ? "" : "\ncannot read " + content;
        };
      };
      const auto folder = [&] {
        SetSharedWorkFolder(lab);  // as the program's start does
        return MakeFolder(results) ? "" : "\nno folder";
      };
      const auto saves = [&](const fs::path& file, const std::string& content) {
        return [&, file, content] { return save(file, content); };
      };
      const auto appends = [&](const std::string& row) { return [&, row] { return append(row); }; };
      EXPECT_EQ(test_support::RunAsMember(
                    kLabMembers[0], umask,
                    steps({folder, saves(rri, "first"), saves(lab / "mine.txt", ""),
                           appends("row 1\r\n"), saves(elsewhere / "out.rri", "outside")})),
                "");
      EXPECT_EQ(test_support::RunAsMember(
                    kLabMembers[1], umask,
                    steps({reads("first"), saves(rri, "second"), appends("row 2\r\n")})),
                "");
      EXPECT_EQ(test_support::RunAsMember(
                    kLabMembers[0], umask,
                    steps({reads("second"), saves(rri, "first again"), appends("row 3\r\n")})),
                "");
      EXPECT_EQ(TempFolder::Read(rri), "first again");
      EXPECT_EQ(TempFolder::Read(csv), "row 1\r\nrow 2\r\nrow 3\r\n");
      const std::string group = " " + std::to_string(kGroup);
      const std::string file = (umask == 077 ? "0660" : "0664") + group;
      EXPECT_EQ(
          test_support::ModeAndGroup(results),
          (folderMode & S_ISGID ? "2" : "0") + std::string(umask == 077 ? "770" : "775") + group);
      for (const fs::path& f : {rri, csv, lab / "mine.txt"})
        EXPECT_EQ(test_support::ModeAndGroup(f), file) << f;
      EXPECT_EQ(test_support::ModeAndGroup(elsewhere / "out.rri"),
                (umask == 077 ? "0600 " : "0644 ") + std::to_string(kLabMembers[0].own));
    }
  }
  SetSharedWorkFolder({});
}

// A folder made outside the writer (a file dialog's New Folder) is found
// again by its device and inode and given to the group only while it is
// still that folder once opened: a member's private folder renamed onto its
// name in the meantime (by another member, who may rename in the lab's
// folder) keeps what it has; the folder made, still at its name, is the
// group's.
TEST(ProgramFolder, OnlyTheFolderMadeIsGivenToTheGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  TempFolder t;
  const auto lab = LabFolder(t);
  const fs::path made = lab / "New Folder", mine = lab / "mine", other = lab / "other";
  // Known by device and inode both: either alone may name another thing.
  const fs::path otherDevice = lab / "other device", otherInode = lab / "other inode";
  const std::string said = test_support::RunAsMember(kLabMembers[0], 077, [&]() -> std::string {
    SetSharedWorkFolder(lab);
    struct stat noted {};
    struct stat madeToo {};
    struct stat device {};
    struct stat inode {};
    if (::mkdir(made.c_str(), 0777) != 0 || ::lstat(made.c_str(), &noted) != 0 ||
        ::mkdir(mine.c_str(), 0700) != 0 || ::mkdir(other.c_str(), 0777) != 0 ||
        ::lstat(other.c_str(), &madeToo) != 0 || ::mkdir(otherDevice.c_str(), 0777) != 0 ||
        ::lstat(otherDevice.c_str(), &device) != 0 || ::mkdir(otherInode.c_str(), 0777) != 0 ||
        ::lstat(otherInode.c_str(), &inode) != 0)
      return "no folders";
    if (::rename(mine.c_str(), made.c_str()) != 0) return "no rename";
    ShareMadeWithFolderGroup(made, noted.st_dev, noted.st_ino);
    ShareMadeWithFolderGroup(other, madeToo.st_dev, madeToo.st_ino);
    ShareMadeWithFolderGroup(otherDevice, device.st_dev + 1, device.st_ino);
    ShareMadeWithFolderGroup(otherInode, inode.st_dev, inode.st_ino + 1);
    return "";
  });
  EXPECT_EQ(said, "");
  const std::string own = "0700 " + std::to_string(kLabMembers[0].own);
  EXPECT_EQ(test_support::ModeAndGroup(made), own);
  EXPECT_EQ(test_support::ModeAndGroup(other), "0770 " + std::to_string(kGroup));
  EXPECT_EQ(test_support::ModeAndGroup(otherDevice), own);
  EXPECT_EQ(test_support::ModeAndGroup(otherInode), own);
}

// In a folder with the sticky bit (a lab's 3770 folder, /tmp) only a file's
// owner, the folder's owner or root may replace the file: another member's
// save over it is refused before anything is written, with whose it is, and
// leaves it as it was and nothing beside it. The others save over it.
TEST(ProgramFolder, AnotherMembersFileInAStickyFolderIsRefusedAtOnceWithWhoseItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  const test_support::TMember root{0, 0, {}};
  const auto& [owner, second] = kLabMembers;
  const struct {
    const char* what;
    mode_t mode;
    uid_t folderOwner;
    const test_support::TMember& saver;
    bool refused;
  } cases[] = {
      {"another member, 3770 root's", 03770, 0, second, true},
      {"another member, 1777 root's", 01777, 0, second, true},
      {"another member, no sticky bit", 02770, 0, second, false},
      {"the folder's owner", 03770, second.uid, second, false},
      {"the file's owner", 03770, 0, owner, false},
      {"root", 03770, 0, root, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    const auto lab = LabFolder(t);
    ASSERT_EQ(::chown(lab.c_str(), c.folderOwner, kGroup), 0);
    ASSERT_EQ(::chmod(lab.c_str(), c.mode), 0);
    const fs::path file = lab / "s.pdf";
    TempFolder::Write(file, "the first member's");
    ASSERT_EQ(::chown(file.c_str(), owner.uid, kGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    const std::string said = test_support::RunAsMember(c.saver, 022, [&] {
      std::string error;
      return WriteFileAtomically(file, "saved over", &error) ? "saved" : error;
    });
    if (c.refused) {
      EXPECT_EQ(said, "Cannot write file " + file.string() + ": it belongs to " +
                          UserName(owner.uid) +
                          ", and in this folder only its owner (or the folder's owner) may "
                          "replace it");
      EXPECT_EQ(TempFolder::Read(file), "the first member's");
    } else {
      EXPECT_EQ(said, "saved");
      EXPECT_EQ(TempFolder::Read(file), "saved over");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(lab), fs::directory_iterator()), 1);
  }
}

// Who is given the group by the rule, and where. Root's new files in a
// folder of root's that a trusted group may write are as root's umask says,
// and a file root saves over stays its owner's; one who is no member of the
// folder's group keeps their umask; a folder its group may not write gives
// no group read; and the program folder, named through a link, is the
// folder where it really lies, by whichever path a file is saved.
TEST(ProgramFolder, TheGroupIsGivenOnlyToAMemberSavingWhereTheGroupMayWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  constexpr gid_t kStaff = 50;
  const test_support::TMember root{0, 0, {}}, outsider{64103, 64113, {}};
  const test_support::TMember& member = kLabMembers[0];
  const struct {
    const char* what;
    const test_support::TMember& saver;
    mode_t umask;
    gid_t group;         // the program folder's, root's
    mode_t folderMode;   // the program folder's
    const char* inside;  // where the file is saved, in the folder
    const char* named;   // the folder as the program names it: "lab" or "link"
    const char* saved;   // the path it is saved by: "lab" or "link"
    std::string expected;
  } cases[] = {
      {"root, staff's folder", root, 022, kStaff, 02775, "result.txt", "lab", "lab",
       "0644 " + std::to_string(kStaff)},
      {"root, root's group's folder", root, 077, 0, 02770, "result.txt", "lab", "lab", "0600 0"},
      {"no member, an every-user folder", outsider, 022, kGroup, 01777, "result.txt", "lab", "lab",
       "0644 " + std::to_string(outsider.own)},
      {"no member, one whose files are the group's", outsider, 022, kGroup, 03777, "result.txt",
       "lab", "lab", "0644 " + std::to_string(kGroup)},
      {"a member, the group may only read", member, 077, kGroup, 0770, "mine/result.txt", "lab",
       "lab", "0600 " + std::to_string(kGroup)},
      {"a member, named through a link", member, 077, kGroup, 0770, "result.txt", "link", "lab",
       "0660 " + std::to_string(kGroup)},
      {"a member, saved through a link", member, 077, kGroup, 0770, "result.txt", "lab", "link",
       "0660 " + std::to_string(kGroup)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    const fs::path lab = t / "lab", link = t / "link";
    fs::create_directories(lab / "mine");
    fs::create_directory_symlink(lab, link);
    ASSERT_EQ(::chown(lab.c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(lab.c_str(), c.folderMode), 0);
    // A folder of the member's own, which the group may read but not write
    // and whose new files are the group's.
    ASSERT_EQ(::chown((lab / "mine").c_str(), member.uid, kGroup), 0);
    ASSERT_EQ(::chmod((lab / "mine").c_str(), 02750), 0);
    const fs::path by = std::string(c.saved) == "lab" ? lab : link;
    EXPECT_EQ(test_support::RunAsMember(
                  c.saver, c.umask,
                  [&] {
                    MaskOthersWriteForRoot();  // as the programs start
                    SetSharedWorkFolder(std::string(c.named) == "lab" ? lab : link);
                    std::string error;
                    return WriteFileAtomically(by / c.inside, "r", &error) ? "" : error;
                  }),
              "");
    EXPECT_EQ(test_support::ModeAndGroup(lab / c.inside), c.expected);
  }
  // A member's file that root saves over stays the member's.
  TempFolder t;
  const fs::path lab = t / "lab", file = lab / "settings.cfg";
  fs::create_directories(lab);
  ASSERT_EQ(::chown(lab.c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(lab.c_str(), 02770), 0);
  TempFolder::Write(file, "the member's");
  ASSERT_EQ(::chown(file.c_str(), member.uid, kGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
  EXPECT_EQ(test_support::RunAsMember(root, 022,
                                      [&] {
                                        SetSharedWorkFolder(lab);
                                        return WriteFileAtomically(file, "root's") ? "" : "failed";
                                      }),
            "");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, member.uid);
  EXPECT_EQ(test_support::ModeAndGroup(file), "0660 " + std::to_string(kGroup));
  EXPECT_EQ(TempFolder::Read(file), "root's");
}

// What the mend says its command does, and who can run it: the file's owner
// (named before it) or root.
const std::string kCanGive =
    " or root can give it and every other file and folder of theirs in that folder and below "
    "it, their private ones too, to that group with the group's read and write (";

// `command` run by the shell as `member`, as a user copies it whole out of a
// message: what failed.
std::string RunAs(const test_support::TMember& member, const std::string& command) {
  return test_support::RunAsMember(
      member, 077, [&] { return std::system(command.c_str()) == 0 ? "" : "the command failed"; });
}

// A group's folder without the setgid bit: the first member's start gives
// every file and folder it makes to the folder's group, so the second
// member's start reads the settings and says nothing. Where an earlier
// version left them in their maker's own group, the second member is told
// whose they are and the one command with which their owner gives them all
// to the group; run as written, the next start brings the folder up to date.
TEST(ProgramFolder, AGroupsFolderWithoutTheSetgidBitIsSeededForTheGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  TempFolder t;
  const auto shipped = t / "lib";
  const auto lab = t / "our lab's";  // a name the shell must be given quoted
  Ship(shipped, "1.0");
  fs::create_directories(lab);
  ASSERT_EQ(::chown(lab.c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(lab.c_str(), 0770), 0);
  ProgramFolderInputs in{lab.string() + "/", t / "no-such-folder", t / "user", shipped, "1.0"};
  const auto start = [&](const std::string& settings) {
    return [&, settings] {
      const auto choice = Start(in);
      // Settings that cannot be read read as none.
      const std::string read = TempFolder::Read(lab / "DUDAraziv.cfg");
      return choice.error + choice.notice + (read == settings ? "" : "\nsettings: " + read);
    };
  };
  EXPECT_EQ(test_support::RunAsMember(kLabMembers[0], 077, start("DUDAraziv.cfg of 1.0\r\n")), "");
  EXPECT_EQ(test_support::RunAsMember(kLabMembers[1], 077, start("DUDAraziv.cfg of 1.0\r\n")), "");
  for (const auto& e : fs::recursive_directory_iterator(lab)) {
    EXPECT_EQ(test_support::ModeAndGroup(e.path()),
              (e.is_directory() ? "0770 " : "0660 ") + std::to_string(kGroup))
        << e.path();
  }

  // As an earlier version left them: the first member's own group.
  const test_support::TMember& owner = kLabMembers[0];
  for (const auto& e : fs::recursive_directory_iterator(lab))
    ASSERT_EQ(::lchown(e.path().c_str(), owner.uid, owner.own), 0);
  Ship(shipped, "2.0");
  in.productVersion = "2.0";
  const fs::path record = lab / ShippedRecordName;
  const std::string said = test_support::RunAsMember(kLabMembers[1], 077, start(""));
  EXPECT_EQ(said, FolderUpdateStoppedMessage(
                      lab, "2.0", "Cannot read file " + record.string() + ": Permission denied", {},
                      record));
  const std::string name = UserName(owner.uid);
  const std::string command = "find -H '" + lab.string().substr(0, lab.string().size() - 2) +
                              "'\\''s' -user " + (name.starts_with("the user ") ? "64101" : name) +
                              " ! -type l -exec chgrp -h 64100 {} + -exec chmod g+rwX {} +";
  const std::string mend = name + kCanGive + command;
  EXPECT_NE(said.find("; the file belongs to " + name +
                      " and to the group 64111, not to the "
                      "folder's group 64100: " +
                      mend + "). The next start of the program then brings the folder up to date."),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("remove"), std::string::npos) << said;
  // Followed to the letter by their owner, as the shell reads it.
  EXPECT_EQ(RunAs(owner, command), "");
  EXPECT_EQ(test_support::RunAsMember(kLabMembers[1], 077, start("DUDAraziv.cfg of 1.0\r\n")), "");
  EXPECT_EQ(TempFolder::Read(lab / "DUDAraziv.dfl"), "DUDAraziv.dfl of 2.0\r\n");

  // The folder's group, but shut to it by its owner's umask (a save of an
  // earlier version): the same command gives the group its read and write.
  const fs::path dfl = lab / "DUDAraziv.dfl";
  ASSERT_EQ(::chown(dfl.c_str(), owner.uid, kGroup), 0);
  ASSERT_EQ(::chmod(dfl.c_str(), 0600), 0);
  Ship(shipped, "3.0");
  in.productVersion = "3.0";
  const std::string shut =
      test_support::RunAsMember(kLabMembers[1], 077, start("DUDAraziv.cfg of 1.0\r\n"));
  EXPECT_EQ(shut,
            FolderUpdateStoppedMessage(
                lab, "3.0", "Cannot read file " + dfl.string() + ": Permission denied", {}, dfl));
  EXPECT_NE(shut.find("; the file belongs to " + name +
                      ", who has not given the group 64100 its "
                      "read and write: " +
                      mend + ")."),
            std::string::npos)
      << shut;
  EXPECT_EQ(RunAs(owner, command), "");
  EXPECT_EQ(test_support::RunAsMember(kLabMembers[1], 077, start("DUDAraziv.cfg of 1.0\r\n")), "");
  EXPECT_EQ(TempFolder::Read(dfl), "DUDAraziv.dfl of 3.0\r\n");
}

// A lab's folder named through a link, whose files an earlier version left
// shut to the other members: every file and folder in the first member's own
// group, or in the lab's group without its read and write, or only their
// settings file in their own group (which the update passes over). The
// second member's start and its settings read name the owner and one
// command; copied out of the message and run by the owner, it mends all in
// one round: the next start says nothing and reads the settings.
TEST(ProgramFolder, AnEarlierVersionsShutFilesAreMendedInOneRoundAlsoThroughALink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  const test_support::TMember &owner = kLabMembers[0], &other = kLabMembers[1];
  const std::string name = UserName(owner.uid);
  const struct {
    const char* what;
    gid_t group;        // of what the earlier version left
    bool settingsOnly;  // it left the settings file so, and the rest as this version does
  } cases[] = {{"their own group", owner.own, false},
               {"the lab's group, shut to it", kGroup, false},
               {"only the settings file, their own group", owner.own, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    const auto shipped = t / "lib", lab = t / "srv" / "lab", link = t / "the lab";
    Ship(shipped, "1.0");
    fs::create_directories(lab);
    ASSERT_EQ(::chown(lab.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(lab.c_str(), 0770), 0);
    fs::create_directory_symlink(lab, link);
    ProgramFolderInputs in{link.string() + "/", t / "no-such-folder", t / "user", shipped, "1.0"};
    const fs::path settings = link / "DUDAraziv.cfg";
    // A start, then the settings read as both programs read them.
    const auto start = [&] {
      const auto choice = Start(in);
      std::string text, error;
      const bool read = ReadSettingsFile(settings, text, error) == SettingsFileRead::Read;
      return choice.error + choice.notice +
             (read && text == "DUDAraziv.cfg of 1.0\n" ? "" : "\nsettings: " + error + text);
    };
    ASSERT_EQ(test_support::RunAsMember(owner, 077, start), "");
    for (const auto& e : fs::recursive_directory_iterator(lab)) {
      if (c.settingsOnly && e.path() != lab / "DUDAraziv.cfg") continue;
      ASSERT_EQ(::lchown(e.path().c_str(), owner.uid, c.group), 0);
      ASSERT_EQ(::chmod(e.path().c_str(), e.is_directory() ? 0700 : 0600), 0);
    }
    Ship(shipped, "2.0");
    in.productVersion = "2.0";

    const std::string command = "find -H '" + link.string() + "' -user " +
                                (name.starts_with("the user ") ? "64101" : name) +
                                " ! -type l -exec chgrp -h 64100 {} + -exec chmod g+rwX {} +";
    const std::string mend =
        "the file belongs to " + name +
        (c.group == kGroup ? ", who has not given the group 64100 its read and write"
                           : " and to the group 64111, not to the folder's group 64100") +
        ": " + name + kCanGive + command + ").";
    const fs::path record = link / ShippedRecordName;
    const std::string stopped =
        c.settingsOnly
            ? ""
            : FolderUpdateStoppedMessage(
                  link, "2.0", "Cannot read file " + record.string() + ": Permission denied", {},
                  record);
    const std::string said = test_support::RunAsMember(other, 077, start);
    // The reader's reason, which the messages put in parentheses, ends
    // without the mend's full stop.
    EXPECT_EQ(said, stopped + "\nsettings: Cannot open file " + settings.string() +
                        ": Permission denied; " + mend.substr(0, mend.size() - 1));
    if (!c.settingsOnly) {
      EXPECT_NE(stopped.find(mend), std::string::npos) << stopped;
    }

    const auto at = said.find("(find ");
    ASSERT_NE(at, std::string::npos) << said;
    const auto end = said.find("{} +)", said.find("-exec chmod", at)) + 4;
    EXPECT_EQ(RunAs(owner, said.substr(at + 1, end - at - 1)), "");
    EXPECT_EQ(test_support::RunAsMember(other, 077, start), "");
    EXPECT_EQ(TempFolder::Read(lab / "DUDAraziv.dfl"), "DUDAraziv.dfl of 2.0\r\n");
    for (const auto& e : fs::recursive_directory_iterator(lab))
      EXPECT_EQ(test_support::ModeAndGroup(e.path()),
                (e.is_directory() ? "0770 " : "0660 ") + std::to_string(kGroup))
          << e.path();
  }
}

// A file another member left shut to the group in a folder one member owns
// (used alone, then made the lab's): the folder's owner cannot give another's
// file a group, so the owner's start names only the file's owner and root.
// The command, run by the file's owner, mends it in one round.
TEST(ProgramFolder, AShutFileInAMembersFolderNamesOnlyItsOwnerAndRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  const test_support::TMember &folderOwner = kLabMembers[0], &fileOwner = kLabMembers[1];
  TempFolder t;
  const auto shipped = t / "lib", solo = t / "solo";
  Ship(shipped, "1.0");
  fs::create_directories(solo);
  ASSERT_EQ(::chown(solo.c_str(), folderOwner.uid, kGroup), 0);
  ASSERT_EQ(::chmod(solo.c_str(), 02770), 0);
  ProgramFolderInputs in{solo.string() + "/", t / "no-such-folder", t / "user", shipped, "1.0"};
  const auto start = [&] {
    const auto choice = Start(in);
    return choice.error + choice.notice;
  };
  ASSERT_EQ(test_support::RunAsMember(folderOwner, 077, start), "");
  const fs::path dfl = solo / "DUDAraziv.dfl";
  ASSERT_EQ(::chown(dfl.c_str(), fileOwner.uid, fileOwner.own), 0);
  ASSERT_EQ(::chmod(dfl.c_str(), 0600), 0);
  Ship(shipped, "2.0");
  in.productVersion = "2.0";

  const std::string said = test_support::RunAsMember(folderOwner, 077, start);
  const std::string owner = UserName(fileOwner.uid);
  const std::string command = "find -H " + solo.string() + " -user " +
                              (owner.starts_with("the user ") ? "64102" : owner) +
                              " ! -type l -exec chgrp -h 64100 {} + -exec chmod g+rwX {} +";
  EXPECT_NE(said.find("; the file belongs to " + owner +
                      " and to the group 64112, not to the folder's group 64100: " + owner +
                      kCanGive + command + "). The next start"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find(UserName(folderOwner.uid)), std::string::npos) << said;
  EXPECT_EQ(said.find("folder's owner"), std::string::npos) << said;
  EXPECT_EQ(RunAs(fileOwner, command), "");
  EXPECT_EQ(test_support::RunAsMember(folderOwner, 077, start), "");
  EXPECT_EQ(TempFolder::Read(dfl), "DUDAraziv.dfl of 2.0\r\n");
}

// A file of root's shut to the group names root alone as who can give it:
// never "root or root".
TEST(ProgramFolder, AShutFileOfRootsNamesRootOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  TempFolder t;
  const auto lab = LabFolder(t);
  const fs::path file = lab / "DUDAraziv.cfg";
  TempFolder::Write(file, "[settings]\n");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  const std::string mend = test_support::RunAsMember(kLabMembers[0], 077, [&] {
    return SharedFileMend(file) + "|" + SharedFileMend(file, SharedFileUse::Write);
  });
  const std::string one =
      "the file belongs to root and to the group root, not to the folder's group "
      "64100: root can give it and every other file and folder of theirs in that "
      "folder and below it, their private ones too, to that group with the group's "
      "read and write (find -H " +
      lab.string() + " -user root ! -type l -exec chgrp -h 64100 {} + -exec chmod g+rwX {} +).";
  EXPECT_EQ(mend, one + "|" + one);
  EXPECT_EQ(mend.find("root or root"), std::string::npos);
}

// This user's own file that they cannot read or write, in the lab's folder:
// no one else is named and no group is to be given (it may be the group's
// already); the reader's or writer's message alone says which file and why.
TEST(ProgramFolder, ThisUsersOwnShutFileIsNamedWithoutAMend) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  const test_support::TMember& member = kLabMembers[0];
  TempFolder t;
  const auto lab = LabFolder(t);
  const struct {
    const char* what;
    gid_t group;
    mode_t mode;
  } cases[] = {{"own group, shut", member.own, 0000},
               {"the lab's group, shut", kGroup, 0000},
               {"own group, read-only", member.own, 0444}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = lab / "DUDAraziv.cfg";
    TempFolder::Write(file, "[settings]\n");
    ASSERT_EQ(::chown(file.c_str(), member.uid, c.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    const bool shut = (c.mode & 0400) == 0;
    const std::string said = test_support::RunAsMember(member, 077, [&] {
      std::string text, error;
      if (shut && ReadSettingsFile(file, text, error) != SettingsFileRead::Refused)
        return std::string("read");
      if (!shut && WriteSettingsFile(file, "saved", &error)) return std::string("written");
      return error + "|" + SharedFileMend(file) + "|" + SharedFileMend(file, SharedFileUse::Write);
    });
    EXPECT_EQ(said, shut ? "Cannot open file " + file.string() + ": Permission denied||"
                         : "Cannot write file " + file.string() + ": it is read-only||");
    fs::remove(file);
  }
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

// A "ProgramDir" folder this user can neither enter nor read (another
// user's private folder, or one inside it) is said as one that is not
// there, with the system's reason, and the per-user folder serves; one that
// can be read but not written is still the program folder, and so is the
// owner's own private folder for its owner.
TEST(ProgramFolder, AProgramDirThisUserCannotOpenIsSaidAndThePerUserFolderServes) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const test_support::TMember &owner = kLabMembers[0], &other = kLabMembers[1];
  const struct {
    const char* name;
    const char* named;  // "theirs", the owner's folder, or a folder in it
    mode_t mode;        // of "theirs"
    const test_support::TMember* as;
    bool serves;
  } cases[] = {{"another user's private folder", "theirs", 0700, &other, false},
               {"one they may enter, not read", "theirs", 0711, &other, false},
               {"one they may read, not enter", "theirs", 0744, &other, false},
               {"a folder in another user's private one", "theirs/inner", 0700, &other, false},
               {"another user's folder, read-only", "theirs", 0755, &other, true},
               {"one's own private folder", "theirs", 0700, &owner, true}};
  const std::string registry = "/home/u2/.config/Veltrasin/Korv.conf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder t;
    const fs::path theirs = t / "theirs", named = t / c.named, user = t / "user";
    fs::create_directories(theirs / "inner");
    fs::create_directories(user);
    for (const fs::path& p : {theirs, theirs / "inner"})
      ASSERT_EQ(::chown(p.c_str(), owner.uid, owner.own), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), c.mode), 0);
    ASSERT_EQ(::chown(user.c_str(), c.as->uid, c.as->own), 0);
    const ProgramFolderInputs in{named.string() + "/", t / "no-such-folder", user, t / "lib", ""};
    const std::string said = test_support::RunAsMember(*c.as, 022, [&] {
      const ProgramFolderChoice choice = ChooseProgramFolder(in);
      return choice.folder.string() + "\n" +
             ProgramDirAbsentMessage(in.registryProgramDir, registry, choice.folder);
    });
    EXPECT_EQ(said, c.serves ? named.string() + "\n"
                             : user.string() + "\nThe folder " + named.string() +
                                   " that \"ProgramDir\" names in " + registry +
                                   " cannot be opened: Permission denied.\r\nThe program "
                                   "works in " +
                                   user.string() + " instead.");
  }
}

// Versions are compared number by number, and only a later one updates the
// folder: an older program started after a newer one uses the folder as it
// stands and says nothing.
TEST(ProgramFolder, OnlyALaterVersionUpdatesTheFolder) {
  struct Case {
    const char* folder;   // the version the folder is at
    const char* program;  // the version started
    bool updates;
  };
  const Case cases[] = {
      {"1.0.9", "1.0.10", true}, {"1.0.10", "1.0.9", false}, {"1.0.10", "1.0.10", false},
      {"1.0", "1.0.0", false},   {"1.0.0", "1.0.0.1", true}, {"9.1", "10.0", true},
      {"010.0", "9.9.9", false}, {"", "1.0", true},  // seeded by a build without a version
      {"1.0", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " started by " + c.program);
    TempFolder t;
    const auto shipped = t / "lib";
    const auto user = t / "home" / "Korv";
    Ship(shipped, "the folder's version");
    ASSERT_EQ(Start({"", t / "no-such-folder", user, shipped, c.folder}).error, "");
    fs::remove(user / "RRIsamples" / "100.RRI");  // an example the user deleted
    Ship(shipped, "the program's version");
    const auto choice = Start({"", t / "no-such-folder", user, shipped, c.program});
    EXPECT_EQ(choice.error + choice.notice, "");
    EXPECT_EQ(fs::exists(user / "RRIsamples" / "100.RRI"), c.updates);
    EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"),
              std::string("DUDAraziv.dfl of ") +
                  (c.updates ? "the program's version" : "the folder's version") + "\r\n");
    const std::string record = TempFolder::Read(user / ShippedRecordName);
    EXPECT_EQ(record.substr(0, record.find('\n')), c.updates ? c.program : c.folder);
  }
}

// A record of the shipped files that cannot be read is not taken for an
// absent one: the update stops there, writes nothing, and says so and how
// to get past it. Once the record can be read again, the next start
// refreshes an example by its mark; once it is removed as the message says,
// the next start brings the folder up to date and keeps what may be the
// user's.
TEST(ProgramFolder, ARecordThatCannotBeReadStopsTheUpdate) {
  struct Case {
    const char* name;
    const char* why;
  };
  const Case cases[] = {
      {"unreadable", "Permission denied"},
      {"garbage", "it is damaged"},
      {"line ends made CR LF by a sync tool", "it is damaged"},
      {"cut short", "it is damaged"},
      {"a version that is none", "it is damaged"},
      {"a link to the record", "it is a symbolic link"},
      {"a folder", "it is a folder"},
      {"256 MiB", "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder t;
    const auto shipped = t / "lib";
    const auto user = t / "home" / "Korv";
    const auto record = user / ShippedRecordName;
    Ship(shipped, "1.0");
    ASSERT_EQ(Start({"", t / "no-such-folder", user, shipped, "1.0"}).error, "");
    const std::string text = TempFolder::Read(record);
    Ship(shipped, "2.0");
    const std::string kind = c.name;
    fs::remove(record);
    if (kind == "unreadable") {
      TempFolder::Write(record, text);
      ::chmod(record.c_str(), 0);
    } else if (kind == "garbage") {
      TempFolder::Write(record, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n", 17));
    } else if (kind == "line ends made CR LF by a sync tool") {
      std::string crlf;
      for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      TempFolder::Write(record, crlf);
    } else if (kind == "cut short") {
      TempFolder::Write(record, text.substr(0, text.size() - 3));
    } else if (kind == "a version that is none") {
      TempFolder::Write(record, "1.0 beta\n");
    } else if (kind == "a link to the record") {
      TempFolder::Write(t / "elsewhere", text);
      fs::create_symlink(t / "elsewhere", record);
    } else if (kind == "a folder") {
      fs::create_directory(record);
    } else {
      TempFolder::Write(record, text);
      ASSERT_EQ(::truncate(record.c_str(), off_t{256} << 20), 0);
    }
    ProgramFolderChoice choice;
    {
      WithoutPermissionOverride asAnyUser;
      choice = Start({"", t / "no-such-folder", user, shipped, "2.0"});
    }
    EXPECT_EQ(choice.error,
              FolderUpdateStoppedMessage(
                  user, "2.0", "Cannot read file " + record.string() + ": " + c.why, record));
    EXPECT_NE(choice.error.find("remove " + record.string() + " and the next start"),
              std::string::npos);
    EXPECT_EQ(choice.notice, "");
    EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"), "DUDAraziv.dfl of 1.0\r\n");
    EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "100.RRI"), "RRIsamples/100.RRI of 1.0\r\n");

    fs::remove_all(record);
    if (kind == "garbage") {
      TempFolder::Write(record, text);
      EXPECT_EQ(Start({"", t / "no-such-folder", user, shipped, "2.0"}).error, "");
      EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "100.RRI"), "RRIsamples/100.RRI of 2.0\r\n");
    } else {
      EXPECT_EQ(Start({"", t / "no-such-folder", user, shipped, "2.0"}).error, "");
      EXPECT_EQ(TempFolder::Read(user / "DUDAraziv.dfl"), "DUDAraziv.dfl of 2.0\r\n");
      // Without its mark, an example may be the user's: it stays.
      EXPECT_EQ(TempFolder::Read(user / "RRIsamples" / "100.RRI"), "RRIsamples/100.RRI of 1.0\r\n");
    }
    EXPECT_EQ(TempFolder::Read(record).substr(0, 4), "2.0\n");
  }
}

// Starts `copies` copies of the program on `in` at one instant: each on a
// thread of its own, held at a gate until all are there. What each said.
std::vector<std::string> StartTogether(int copies, const ProgramFolderInputs& in) {
  std::latch gate(copies);
  std::vector<std::string> said(static_cast<std::size_t>(copies));
  {
    std::vector<std::jthread> threads;
    for (auto& s : said)
      threads.emplace_back([&] {
        gate.arrive_and_wait();
        const auto choice = Start(in);
        s = choice.error + choice.notice;
      });
  }
  return said;
}

// Everything in a folder, by its path inside it: its kind and permissions,
// and a file's content.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    contents[fs::relative(e.path(), folder).string()] =
        std::to_string(st.st_mode) +
        (S_ISREG(st.st_mode) ? " " + TempFolder::Read(e.path()) : std::string());
  }
  return contents;
}

// Copies started at one instant (two recordings opened at once from a file
// manager) update one folder together, the first time and at a new version:
// none says anything, and the folder is as one copy alone leaves it, every
// file and folder with the permissions the group's folder gives.
TEST(ProgramFolder, CopiesStartedTogetherLeaveTheFolderWholeAndSayNothing) {
  TempFolder t;
  const fs::path libs[] = {t / "lib1", t / "lib2"};
  const char* versions[] = {"1.0", "2.0"};
  // A few shipped files, in folders inside folders that each copy makes when
  // it finds none.
  for (int v = 0; v < 2; ++v) {
    fs::create_directories(libs[v] / "RRIsamples" / "more" / "deeper");
    for (const char* name : {"DUDAraziv.cfg", "DUDAraziv.dfl", "RRIsamples/100.RRI",
                             "RRIsamples/more/201.RRI", "RRIsamples/more/deeper/200.RRI"})
      TempFolder::Write(libs[v] / name, std::string(name) + " of " + versions[v]);
  }
  const auto startAll = [&](const fs::path& folder, int copies) {
    std::vector<std::string> said;
    for (int v = 0; v < 2; ++v)
      for (const std::string& s : StartTogether(
               copies,
               {folder.string() + "/", t / "no-such-folder", t / "user", libs[v], versions[v]}))
        said.push_back(s);
    return said;
  };
  // Root keeps a group's folder that only it can write.
  const auto groupFolder = [&](const std::string& name) {
    fs::create_directories(t / name);
    ::chmod((t / name).c_str(), ::geteuid() == 0 ? 02750 : 02770);
    return t / name;
  };
  const mode_t umaskWas = ::umask(077);
  const auto alone = groupFolder("alone");
  EXPECT_EQ(startAll(alone, 1), std::vector<std::string>(2));
  const auto expected = Contents(alone);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto folder = groupFolder("together" + std::to_string(round));
    EXPECT_EQ(startAll(folder, 6), std::vector<std::string>(12));
    EXPECT_EQ(Contents(folder), expected);
  }
  ::umask(umaskWas);
}

// HOME for a scope, as sudo -E leaves it or sudo sets it.
class ScopedHome {
 public:
  explicit ScopedHome(const fs::path& home) {
    if (const char* was = std::getenv("HOME")) was_ = was;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~ScopedHome() {
    if (was_)
      ::setenv("HOME", was_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
  std::optional<std::string> was_;
};

// A program's start as root: the refusal, said before anything is made, ends
// it; else the folder is chosen and brought to the version. What it said.
std::string RootStart(const ProgramFolderInputs& in, const fs::path& registryFile) {
  if (const std::string refusal = RootStartRefusal(in, registryFile); !refusal.empty())
    return refusal;
  const auto choice = Start(in);
  return choice.error + choice.notice;
}

// Everything in a folder and the folder itself: kind, permissions, owner and
// a file's content.
std::map<std::string, std::string> ContentsAndOwners(const fs::path& folder) {
  auto contents = Contents(folder);
  contents["."] = "";
  for (auto& [path, what] : contents) {
    struct stat st {};
    ::lstat((folder / path).c_str(), &st);
    what = std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
           (path == "." ? std::to_string(st.st_mode) : what);
  }
  return contents;
}

// Root started with another user's home (sudo -E), on a fresh account and on
// one whose folder and registry are there, makes and changes nothing in it:
// its one message names the folders, why, and what to do. The user's next
// start is whole. With a home of its own, root works as any user.
TEST(ProgramFolder, RootStartedWithAnotherUsersHomeMakesNothingThere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempFolder t;
  const auto lib = t / "lib";
  Ship(lib, "1.0");
  TempFolder::Write(lib / InstalledMarkName, "1.0\n");
  const auto inHome = [&](const fs::path& home, const std::string& version) {
    return ProgramFolderInputs{"", lib, home / ".local/share/Veltrasin/Korv", lib, version};
  };
  const auto registryIn = [](const fs::path& home) { return home / ".config/Veltrasin/Korv.conf"; };
  const auto home = t / "home";
  fs::create_directory(home);
  ASSERT_EQ(::chown(home.c_str(), kFirstMember.uid, kFirstMember.group), 0);
  ASSERT_EQ(::chmod(home.c_str(), 0750), 0);
  {
    ScopedHome sudoE(home);
    const auto before = ContentsAndOwners(home);
    EXPECT_EQ(RootStart(inHome(home, "1.0"), registryIn(home)),
              "A program run as root works only in folders that no other user can change, so "
              "that no link can lead its files elsewhere and none of them is left as root's "
              "where another user works. Another user can change these:\r\nthe program folder " +
                  (home / ".local/share/Veltrasin/Korv").string() + ", to be made in " +
                  home.string() + ": it belongs to the user 64101\r\nthe registry's folder " +
                  (home / ".config/Veltrasin").string() + ", to be made in " + home.string() +
                  ": it belongs to the user 64101\r\nNothing has been made or changed. Start the "
                  "program as the user who owns these folders or works in them, or as root "
                  "with root's own home (sudo without -E).");
    EXPECT_EQ(ContentsAndOwners(home), before);

    // The user's start, whose registry is written too.
    ASSERT_EQ(StartAs(kFirstMember, inHome(home, "1.0"),
                      [&] {
                        fs::create_directories(registryIn(home).parent_path());
                        TempFolder::Write(registryIn(home), "[General]\n");
                        return "";
                      }),
              "");
    const auto seeded = ContentsAndOwners(home);
    const std::string said = RootStart(inHome(home, "2.0"), registryIn(home));
    EXPECT_NE(
        said.find("\r\nthe program folder " + (home / ".local/share/Veltrasin/Korv").string() +
                  ": it belongs to the user 64101\r\nthe registry's folder " +
                  (home / ".config/Veltrasin").string() + ": it belongs to the user 64101\r\n"),
        std::string::npos)
        << said;
    EXPECT_EQ(ContentsAndOwners(home), seeded);
    Ship(lib, "2.0");
    EXPECT_EQ(StartAs(kFirstMember, inHome(home, "2.0")), "");
    EXPECT_EQ(TempFolder::Read(home / ".local/share/Veltrasin/Korv/DUDAraziv.dfl"),
              "DUDAraziv.dfl of 2.0\r\n");
  }
  for (const auto& e : fs::recursive_directory_iterator(home)) {
    struct stat st {};
    ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kFirstMember.uid) << e.path();
  }

  const auto rootsHome = t / "root";
  fs::create_directory(rootsHome);
  ASSERT_EQ(::chmod(rootsHome.c_str(), 0700), 0);
  ScopedHome sudo(rootsHome);
  EXPECT_EQ(RootStart(inHome(rootsHome, "2.0"), registryIn(rootsHome)), "");
  EXPECT_EQ(TempFolder::Read(rootsHome / ".local/share/Veltrasin/Korv/DUDAraziv.dfl"),
            "DUDAraziv.dfl of 2.0\r\n");
}

// Root, given a program folder that another user could change under it (a
// group's folder, a folder every user may write, a user's own, one inside a
// user's folder, one reached through a link in a user's folder), changes
// nothing there and says why: a folder swapped for a link between its look
// and its write would lead its files anywhere. The folder's users keep using
// it. A folder only root can write, kept for a group, root updates: what it
// makes belongs to the folder's owner and group, readable by the group; a
// folder in it that a member owns is passed over.
TEST(ProgramFolder, RootWorksOnlyInAProgramFolderNoOtherUserCanChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
    uid_t parentOwner;    // of the folder it lies in
    bool viaMembersLink;  // root is given it through a link in a member's folder
    const char* why;      // empty: root updates it
    const Member* user;   // who brings it up to date instead; none: nobody can
    const char* advice;   // how the refusal ends; empty: not looked at
  };
  const Case cases[] = {
      {"a group's folder", 0, 02770, 0, false, "the group 64100 can write it", &kSecondMember,
       "Start the program as a member of the group 64100."},
      {"a folder every user may write, sticky", 0, 01777, 0, false, "every user can write it",
       &kFirstMember,
       "Start the program as a user who works in these folders, or name another folder."},
      {"a folder every user may write, not sticky", 0, 0777, 0, false, "every user can write it",
       &kFirstMember,
       "Start the program as a user who works in these folders, or name another folder."},
      {"a member's own folder", kFirstMember.uid, 0700, 0, false, "it belongs to the user 64101",
       &kFirstMember, "Start the program as the user who owns these folders or works in them."},
      {"root's folder inside a member's", 0, 0755, kFirstMember.uid, false,
       "the folder PARENT, which it lies in, belongs to the user 64101", nullptr, ""},
      {"root's folder through a link in a member's", 0, 0755, 0, true,
       "the folder PARENT, which it lies in, belongs to the user 64101", nullptr, ""},
      {"root's folder kept for a group", 0, 02750, 0, false, "", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder t;
    const auto shipped = t / "lib";
    const auto parent = t / "home";
    const auto folder = parent / "lab";
    const auto registry = t / "config" / "Korv.conf";  // root's own
    Ship(shipped, "1.0");
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), c.owner, kGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    // Seeded by those who work there, then the folder above handed over.
    ProgramFolderInputs in{folder.string() + "/", t / "no-such-folder", t / "user", shipped, "1.0"};
    if (c.owner == 0 && (c.mode & 022) == 0) {
      ASSERT_EQ(Start(in).error, "");
    } else {
      ASSERT_EQ(StartAs(kFirstMember, in), "");
    }
    ASSERT_EQ(::chown(parent.c_str(), c.parentOwner, kGroup), 0);
    fs::path named = folder;
    if (c.viaMembersLink) {
      named = t / "member" / "lab";
      fs::create_directories(named.parent_path());
      fs::create_directory_symlink(folder, named);
      ASSERT_EQ(::chown(named.parent_path().c_str(), kFirstMember.uid, kGroup), 0);
    }
    std::string why = c.why;
    if (const auto at = why.find("PARENT"); at != std::string::npos)
      why.replace(at, 6, named.parent_path());
    if (why.empty()) {
      ASSERT_EQ(::chown((folder / "RRIsamples").c_str(), kFirstMember.uid, kGroup), 0);
    }
    Ship(shipped, "2.0");
    const auto before = ContentsAndOwners(t.Path());
    in.productVersion = "2.0";
    in.registryProgramDir = named.string() + "/";
    const std::string said = RootStart(in, registry);
    if (why.empty()) {
      EXPECT_EQ(said, PassedOverMessage(folder, "2.0",
                                        {{"RRIsamples", "a folder that other users can change"}}));
      EXPECT_EQ(TempFolder::Read(folder / "RRIsamples" / "100.RRI"),
                "RRIsamples/100.RRI of 1.0\r\n");
      EXPECT_EQ(TempFolder::Read(folder / "DUDAraziv.dfl"), "DUDAraziv.dfl of 2.0\r\n");
      struct stat st {};
      ASSERT_EQ(::stat((folder / "DUDAraziv.dfl").c_str(), &st), 0);
      EXPECT_EQ(st.st_gid, kGroup);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      EXPECT_EQ(StartAs(kSecondMember, in,
                        [&] {
                          return TempFolder::Read(folder / "DUDAraziv.dfl") ==
                                         "DUDAraziv.dfl of 2.0\r\n"
                                     ? ""
                                     : "the member cannot read the default copy";
                        }),
                "");
      continue;
    }
    // Only the program folder is named: root's registry lies in a folder of
    // root's.
    EXPECT_NE(said.find("these:\r\nthe program folder " + named.string() + ": " + why +
                        "\r\nNothing has been made or changed."),
              std::string::npos)
        << said;
    // No chmod outside root's own home: the folder is its users'.
    if (*c.advice) {
      EXPECT_TRUE(said.ends_with(std::string("Nothing has been made or changed. ") + c.advice))
          << said;
    }
    EXPECT_EQ(ContentsAndOwners(t.Path()), before);
    if (!c.user) continue;  // a folder its users cannot write either
    EXPECT_EQ(StartAs(*c.user, in), "");
    EXPECT_EQ(TempFolder::Read(folder / "DUDAraziv.dfl"), "DUDAraziv.dfl of 2.0\r\n");
  }
}

// What root trusts, case by case from the table the install scripts' test
// reads too (root_rule_cases.txt): the two judge every folder alike.
TEST(ProgramFolder, RootTrustsAFolderAsTheInstallScriptsDo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders to other users";
  std::ifstream table(FIXTURE_DIR "/root_rule_cases.txt");
  ASSERT_TRUE(table) << "no table of cases";
  const struct group* staff = ::getgrnam("staff");
  const gid_t staffGid = staff ? staff->gr_gid : 0;
  const struct passwd* user = ::getpwuid(kFirstMember.uid);
  const std::string userName =
      user ? user->pw_name : "the user " + std::to_string(kFirstMember.uid);
  const struct group* other = ::getgrgid(kGroup);
  const std::string otherName = other ? other->gr_name : std::to_string(kGroup);
  int cases = 0;
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string place, owner, group, modeText, expected;
    if (!(fields >> place >> owner >> group >> modeText >> expected) || place.front() == '#')
      continue;
    SCOPED_TRACE(line);
    if (group == "staff" && !staff) continue;  // no group staff here
    ++cases;
    TempFolder t;
    const fs::path base = t.Path();
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    ASSERT_EQ(WhyOthersCanChange(base), "") << "the temporary folder is not root's alone";
    const uid_t uid = owner == "root" ? 0 : kFirstMember.uid;
    const gid_t gid = group == "staff" ? staffGid : group == "other" ? kGroup : 0;
    const mode_t mode = modeText == "-" ? 0 : static_cast<mode_t>(std::stoul(modeText, nullptr, 8));
    // The mode last: chown clears the set-ID bits.
    const auto give = [&](const fs::path& p) {
      ASSERT_EQ(::chown(p.c_str(), uid, gid), 0);
      ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    };
    fs::path folder, named;
    if (place == "folder") {
      folder = named = base / "f";
      fs::create_directory(folder);
      give(folder);
    } else if (place == "above" || place == "missing") {
      named = base / "p";
      folder = named / (place == "above" ? "f" : "new");
      fs::create_directories(place == "above" ? folder : named);
      give(named);
    } else if (place == "link-in") {
      named = base / "p";
      folder = named / "l";
      fs::create_directories(named);
      fs::create_directory(base / "real");
      fs::create_directory_symlink(base / "real", folder);
      give(named);
    } else if (place == "link-to") {
      folder = named = base / "l";
      fs::create_directory(base / "real");
      give(base / "real");
      fs::create_directory_symlink(base / "real", folder);
    } else if (place == "dangling") {
      named = base / "p";
      folder = base / "l" / "new";
      fs::create_directory(named);
      give(named);
      fs::create_directory_symlink(named / "gone", base / "l");
    } else if (place == "link-owner") {
      folder = named = base / "s" / "l";
      fs::create_directories(base / "s");
      ASSERT_EQ(::chmod((base / "s").c_str(), 01777), 0);
      fs::create_directory(base / "real");
      fs::create_directory_symlink(base / "real", folder);
      ASSERT_EQ(::lchown(folder.c_str(), uid, static_cast<gid_t>(-1)), 0);
    } else if (place == "dotdot") {
      named = base / "p";
      folder = base / "l" / "..";
      fs::create_directories(named / "sub");
      give(named);
      fs::create_directory_symlink(named / "sub", base / "l");
    } else if (place == "chain-in") {
      named = base / "p";
      folder = base / "l1";
      fs::create_directories(named);
      fs::create_directory(base / "real");
      fs::create_directory_symlink(base / "real", named / "l2");
      fs::create_directory_symlink(named / "l2", folder);
      give(named);
    } else if (place == "chain-to") {
      named = base / "p";
      folder = base / "l1";
      fs::create_directories(named / "real");
      give(named);
      fs::create_directory_symlink(named / "real", base / "l2");
      fs::create_directory_symlink(base / "l2", folder);
    } else if (place == "loop") {
      folder = named = base / "a";
      fs::create_symlink("b", folder);
      fs::create_symlink("a/d/x", base / "b");
    } else {
      ADD_FAILURE() << "no such place";
      continue;
    }
    // The folder that has them is F itself where F is it, as named or as
    // the system walks "l/..".
    const bool itself = named == folder || place == "dotdot";
    const std::string it = itself ? "it" : "the folder " + named.string() + ", which it lies in";
    const std::string subject = itself ? it : it + ",";
    const std::string want = expected == "owner"   ? subject + " belongs to " + userName
                             : expected == "group" ? "the group " + otherName + " can write " + it
                             : expected == "every" ? "every user can write " + it
                             : expected == "loops"
                                 ? "it cannot be looked at: " + std::string(std::strerror(ELOOP))
                                 : "";
    EXPECT_EQ(WhyOthersCanChange(folder), want);
  }
  EXPECT_GT(cases, 30);
}

// Root whose umask lets its group write (a lab's umask 002) makes its own
// folders writable by root's group: they are root's alone all the same, and
// every later start works in them. A umask that lets every user write (000,
// as some containers and scripts set it) makes nothing of root's theirs, as
// the programs start, so every later start works as well.
TEST(ProgramFolder, RootWithAGroupsOrAnOpenUmaskStartsAgainAndAgain) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  for (const mode_t umask : {002, 000}) {
    SCOPED_TRACE("umask " + std::to_string(umask));
    TempFolder t;
    const auto lib = t / "lib";
    const auto home = t / "root";
    fs::create_directory(home);
    ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
    Ship(lib, "1.0");
    TempFolder::Write(lib / InstalledMarkName, "");
    const mode_t was = ::umask(umask);
    MaskOthersWriteForRoot();
    ScopedHome sudo(home);
    const fs::path registry = home / ".config/Veltrasin/Korv.conf";
    for (int start = 1; start <= 10; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      const std::string version = "1." + std::to_string(start);
      Ship(lib, version);
      const ProgramFolderInputs in{"", lib, home / ".local/share/Veltrasin/Korv", lib, version};
      EXPECT_EQ(RootStart(in, registry), "");
      // As the registry does at the program's end.
      fs::create_directories(registry.parent_path());
      TempFolder::Write(registry, "[General]\n");
      EXPECT_EQ(TempFolder::Read(home / ".local/share/Veltrasin/Korv/DUDAraziv.dfl"),
                "DUDAraziv.dfl of " + version + "\r\n");
    }
    ::umask(was);
    for (const auto& e : fs::recursive_directory_iterator(home)) {
      struct stat st {};
      ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IWOTH, 0u) << e.path();
      EXPECT_EQ(st.st_uid, 0u) << e.path();
      EXPECT_EQ(st.st_gid, 0u) << e.path();
    }
    struct stat st {};
    ASSERT_EQ(::stat((home / ".local/share/Veltrasin/Korv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0775u);
  }
}

// Root's umask loses every user's write and nothing else: a strict one stays
// as strict.
TEST(ProgramFolder, RootsUmaskOnlyLosesEveryUsersWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  const mode_t was = ::umask(022);
  for (const auto& [given, kept] : std::vector<std::pair<mode_t, mode_t>>{
           {077, 077}, {027, 027}, {022, 022}, {002, 002}, {000, 002}, {070, 072}}) {
    ::umask(given);
    MaskOthersWriteForRoot();
    EXPECT_EQ(::umask(given), kept) << std::oct << given;
  }
  ::umask(was);
}

// Root's start in a program folder of root's that staff may write makes
// what root's umask (masked as the programs start) says, as root's saves
// there: under 077 nothing it seeds, nor its lock and turn files, is
// staff's. A member of staff who seeds the same folder and takes the lock
// and turn there keeps the members' rule whatever their umask: the group's
// read and write, as for every member. Root's umask rule is root's alone.
TEST(ProgramFolder, RootsSeedingInAFolderStaffMayWriteIsAsRootsUmaskSays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr gid_t kStaff = 50;
  const test_support::TMember staffMember{64101, 64111, {kStaff}};
  const struct {
    bool root;
    mode_t umask, file, folder, lock;
  } cases[] = {{true, 077, 0600, 02700, 0600},
               {true, 022, 0644, 02755, 0640},
               {true, 002, 0664, 02775, 0660},
               {false, 077, 0664, 02775, 0660}};
  for (const auto& c : cases) {
    char umask[8];
    std::snprintf(umask, sizeof umask, "%03o", static_cast<unsigned>(c.umask));
    SCOPED_TRACE((c.root ? "root" : "a member of staff") + std::string(", umask ") + umask);
    TempFolder t;
    const auto lib = t / "lib", lab = t / "lab";
    Ship(lib, "1.0");
    fs::create_directories(lab);
    ASSERT_EQ(::chown(lab.c_str(), 0, kStaff), 0);
    ASSERT_EQ(::chmod(lab.c_str(), 02775), 0);
    const ProgramFolderInputs in{lab.string() + "/", t / "no-such-folder", t / "user", lib, "1.0"};
    // The start, then Tessina's lock and turn taken with the mode for the
    // folder: what failed.
    const auto start = [&] {
      std::string said;
      if (c.root) {
        said = RootStart(in, t / "config" / "Korv.conf");
      } else {
        const auto choice = Start(in);
        said = choice.error + choice.notice;
      }
      for (const char* name : {"Tessina.lock", "Tessina.lock.turn"}) {
        std::string error;
        const int fd = OpenLockFile(lab / name, LockFileModeFor(lab), error).fd;
        if (fd < 0) said += error;
        if (fd >= 0) ::close(fd);
      }
      return said;
    };
    if (c.root) {
      const mode_t was = ::umask(c.umask);
      MaskOthersWriteForRoot();
      EXPECT_EQ(start(), "");
      ::umask(was);
    } else {
      EXPECT_EQ(test_support::RunAsMember(staffMember, c.umask, start), "");
    }
    int made = 0;
    for (const auto& e : fs::recursive_directory_iterator(lab)) {
      ++made;
      struct stat st {};
      ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
      const bool lock = e.path().filename().string().starts_with("Tessina.lock");
      EXPECT_EQ(st.st_mode & 07777, S_ISDIR(st.st_mode) ? c.folder
                                    : lock              ? c.lock
                                                        : c.file)
          << std::oct << e.path();
      EXPECT_EQ(st.st_uid, c.root ? 0u : staffMember.uid) << e.path();
      EXPECT_EQ(st.st_gid, kStaff) << e.path();
    }
    EXPECT_EQ(made, 12);  // 8 shipped files, the record, RRIsamples, the lock and the turn
  }
}

// A link on the way to root's registry that leads nowhere yet is judged
// where it leads: into a user's folder, where that user could make the
// folder and have root's file written there, it is refused; into a folder
// of root's it is not.
TEST(ProgramFolder, RootJudgesALinkThatLeadsNowhereYetWhereItLeads) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempFolder t;
  const auto lib = t / "lib";
  Ship(lib, "1.0");
  TempFolder::Write(lib / InstalledMarkName, "1.0\n");
  const auto home = t / "rh", users = t / "u1", roots = t / "kept";
  fs::create_directories(home / ".local/share");
  fs::create_directory(users);
  fs::create_directory(roots);
  ASSERT_EQ(::chown(users.c_str(), kFirstMember.uid, kGroup), 0);
  ScopedHome sudo(home);
  const ProgramFolderInputs in{"", lib, home / ".local/share/Veltrasin/Korv", lib, "1.0"};
  const fs::path registry = home / ".config/Veltrasin/Korv.conf";
  fs::create_directory_symlink(users / "rcfg-gone", home / ".config");
  const auto before = ContentsAndOwners(t.Path());
  const std::string said = RootStart(in, registry);
  EXPECT_NE(said.find("\r\nthe registry's folder " + registry.parent_path().string() +
                      ", to be made in " + (home / ".config").string() + ": the folder " +
                      users.string() + ", which it lies in, belongs to the user 64101\r\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(ContentsAndOwners(t.Path()), before);
  fs::remove(home / ".config");
  fs::create_directory_symlink(roots / "rcfg", home / ".config");
  EXPECT_EQ(RootStart(in, registry), "");
}

// A ".." after a link leads out of the folder the link leads to, as the
// system walks it: root given a folder named through a link of its own into
// a user's folder and then "..", as its per-user folder (XDG_DATA_HOME) or as
// "ProgramDir", is refused and makes nothing there.
TEST(ProgramFolder, RootWalksDotDotAfterALinkAsTheSystemDoes) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempFolder t;
  const auto lib = t / "lib";
  Ship(lib, "1.0");
  TempFolder::Write(lib / InstalledMarkName, "1.0\n");
  const auto users = t / "u1";
  fs::create_directories(users / "sub");
  fs::create_directory(t / "r");
  ASSERT_EQ(::chown(users.c_str(), kFirstMember.uid, kGroup), 0);
  fs::create_directory_symlink(users / "sub", t / "r" / "lnk");
  const fs::path viaLink = t / "r" / "lnk" / "..";
  const fs::path registry = t / "config" / "Korv.conf";
  const auto before = ContentsAndOwners(t.Path());
  const ProgramFolderInputs perUser{"", lib, viaLink / "Veltrasin" / "Korv", lib, "1.0"};
  EXPECT_NE(RootStart(perUser, registry)
                .find("\r\nthe program folder " + (viaLink / "Veltrasin" / "Korv").string() +
                      ", to be made in " + viaLink.string() + ": it belongs to the user 64101\r\n"),
            std::string::npos);
  const ProgramFolderInputs named{viaLink.string() + "/", lib, t / "kept", lib, "1.0"};
  EXPECT_NE(RootStart(named, registry)
                .find("\r\nthe program folder " + viaLink.string() +
                      ": it belongs to the user 64101\r\n"),
            std::string::npos);
  EXPECT_EQ(ContentsAndOwners(t.Path()), before);
}

// What a refusal advises, followed to the letter, lets root start and takes
// nothing from another user: a folder to be made straight in a sticky folder
// (as /tmp) is made by root first, never a chmod of the sticky folder; in
// root's own home, where no one else has a claim, one chmod names every
// folder that keeps root out (a home made under the umask 000; folders its
// group may write), so that one round of mending is enough. Each command,
// copied out of the message and run by the shell from another folder, acts
// on exactly the folders named, blanks and quotes in their names and all.
TEST(ProgramFolder, AdviceFollowedToTheLetterLetsRootStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  TempFolder t;
  const auto lib = t / "lib";
  Ship(lib, "1.0");
  TempFolder::Write(lib / InstalledMarkName, "1.0\n");
  // Root started with `home` as HOME, its data and configuration folders
  // where they are by default, or as XDG_DATA_HOME and XDG_CONFIG_HOME name
  // them.
  const auto startIn = [&](const fs::path& home, const fs::path& data, const fs::path& config) {
    ScopedHome sudo(home);
    return RootStart({"", lib, data / "Veltrasin/Korv", lib, "1.0"},
                     config / "Veltrasin/Korv.conf");
  };
  const auto startAt = [&](const fs::path& home) {
    return startIn(home, home / ".local/share", home / ".config");
  };
  // The command in brackets after `opening`, up to `end`.
  const auto commandIn = [](const std::string& said, const std::string& opening,
                            const std::string& end) {
    const auto at = said.find("(" + opening);
    return at == std::string::npos ? std::string()
                                   : said.substr(at + 1, said.find(end, at) - at - 1);
  };
  // Run by the shell from a folder of its own, where a word split off a
  // name would land; nothing may.
  const auto scratch = t / "cwd";
  fs::create_directory(scratch);
  fs::create_directory(scratch / "data");
  ASSERT_EQ(::chmod((scratch / "data").c_str(), 0777), 0);
  const auto run = [&](const std::string& command) {
    return std::system(("cd " + scratch.string() + " && " + command).c_str());
  };

  const auto sticky = t / "tmp";
  fs::create_directory(sticky);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  const auto fresh = sticky / "r h's";
  const std::string said = startAt(fresh);
  const std::string quoted = "'" + (sticky / "r h").string() + "'\\''s'";
  EXPECT_TRUE(said.ends_with("Nothing has been made or changed. Make " + fresh.string() +
                             " first as root (mkdir -m 755 " + quoted +
                             "), or name another folder."))
      << said;
  EXPECT_EQ(said.find("chmod"), std::string::npos) << said;
  ASSERT_EQ(run(commandIn(said, "mkdir -m 755 ", "), or")), 0);
  std::vector<fs::path> made;
  for (const auto& e : fs::recursive_directory_iterator(t.Path() / "tmp")) made.push_back(e.path());
  EXPECT_EQ(made, std::vector<fs::path>{fresh});
  EXPECT_TRUE(fs::is_empty(scratch / "data"));
  EXPECT_EQ(startAt(fresh), "");
  struct stat st {};
  ASSERT_EQ(::stat(sticky.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 01777u);

  const std::string rootsHome = ::getpwuid(0) ? ::getpwuid(0)->pw_dir : "";
  if (rootsHome.empty() || rootsHome == "/" || !fs::is_directory(rootsHome) ||
      !WhyOthersCanChange(rootsHome).empty())
    GTEST_SKIP() << "root's home is no folder of root's alone here";
  std::string pattern = rootsHome + "/.belvaro test's XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path home = pattern;
  struct Removed {
    fs::path folder;
    ~Removed() { fs::remove_all(folder); }
  } removed{home};
  const fs::path open[] = {home,
                           home / ".config",
                           home / ".config/Veltrasin",
                           home / ".local",
                           home / ".local/share",
                           home / ".local/share/Veltrasin",
                           home / ".local/share/Veltrasin/Korv"};
  for (const fs::path& folder : open) {
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  }
  const std::string inHome = startAt(home);
  ASSERT_EQ(run(commandIn(inHome, "chmod o-w ", ").")), 0) << inHome;
  for (const fs::path& folder : open) {
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0775u) << folder;
  }
  ASSERT_EQ(::stat((scratch / "data").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  EXPECT_EQ(startAt(home), "");

  // Folders of root's in its home that a group may write, named as the
  // per-user data and configuration folders: no member works there, so the
  // chmod takes the group's write.
  const fs::path data = home / "data", config = home / "config";
  for (const fs::path& folder : {data, config}) {
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0775), 0);
  }
  const std::string grouped = startIn(home, data, config);
  EXPECT_TRUE(grouped.ends_with(
      "Nothing has been made or changed. Root's own folders in its home need their group's write "
      "removed for root to work there (" +
      commandIn(grouped, "chmod g-w ", ").") + ")."))
      << grouped;
  EXPECT_EQ(grouped.find("member"), std::string::npos) << grouped;
  ASSERT_EQ(run(commandIn(grouped, "chmod g-w ", ").")), 0);
  EXPECT_EQ(startIn(home, data, config), "");
  for (const fs::path& folder : {data, config}) {
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << folder;
  }
}

// Two members starting at one instant on a new group's folder: a folder the
// other is making is ready when it appears at its name, so neither stops at
// it. The shipped files lie in many folders, so that the two meet at many.
TEST(ProgramFolder, MembersStartingTogetherOnANewGroupsFolderSayNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  TempFolder t;
  const auto shipped = t / "lib";
  Ship(shipped, "1.0");
  fs::path deepest = "Extra";
  for (int depth = 0; depth < 60; ++depth)
    deepest /= std::string("n").append(std::to_string(depth));
  fs::create_directories(shipped / deepest);
  TempFolder::Write(shipped / deepest / "notes.txt", "shipped");
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto folder = t / ("lab" + std::to_string(round));
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
    const ProgramFolderInputs in{folder.string() + "/", t / "no-such-folder", t / "user", shipped,
                                 "1.0"};
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    MemberStart first(kFirstMember, in, {}, gate[0]), second(kSecondMember, in, {}, gate[0]);
    ASSERT_EQ(::write(gate[1], "go", 2), 2);
    ::close(gate[0]);
    ::close(gate[1]);
    EXPECT_EQ(first.Said(), "");
    EXPECT_EQ(second.Said(), "");
    EXPECT_EQ(TempFolder::Read(folder / deepest / "notes.txt"), "shipped");
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      if (const std::string name = e.path().filename().string(); name != ShippedRecordName) {
        EXPECT_NE(name.front(), '.') << "left over: " << e.path();
      }
    }
  }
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
  EXPECT_EQ(prompt.LastText(),
            "The Help file cannot be shown: no program on this computer could "
            "show it!\r\n\r\nOpen it with a web browser:\r\n" +
                help.string());
  ProgramDocumentNotShown((t / "other.pdf").string());
  EXPECT_EQ(prompt.LastText(),
            "The document cannot be shown: no program on this computer could "
            "show it!\r\n\r\nIt is the file:\r\n" +
                (t / "other.pdf").string());
  EXPECT_EQ(prompt.Beeps(), 2);
}

}  // namespace
