#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/TempFolder.h"
#include "platform/WithoutPermissionOverride.h"
#include "support/InjectedRenameFailure.h"

namespace {

using platform::AtomicFileWriter;
using platform::WriteFileAtomically;
using platform::WriteOwnFileAtomically;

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

// A large file being replaced is given a second name before the rename, which
// is removed afterwards on another thread: the target holds the new content at
// once, a reader of the old file keeps reading it whole, and no other name is
// left behind.
TEST(AtomicFile, ReplacingALargeFileLeavesOnlyTheNewOne) {
  TempFolder folder;
  const auto path = folder / "big.RRI";
  const std::string before(3 << 20, 'a'), after(2 << 20, 'b');
  ASSERT_TRUE(WriteFileAtomically(path, before));
  std::FILE* reader = std::fopen(path.c_str(), "rb");
  ASSERT_NE(reader, nullptr);
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, after, &error)) << error;
  EXPECT_EQ(TempFolder::Read(path), after);
  std::string old(before.size() + 1, '\0');
  old.resize(std::fread(old.data(), 1, old.size(), reader));
  std::fclose(reader);
  EXPECT_EQ(old, before);
  // The old file's second name goes on another thread.
  platform::WaitForReplacedRemovals();
  EXPECT_EQ(folder.EntryCount(), 1u);
}

// Space set aside is only space: a file gets the length of what was
// written, whether more, less or nothing was reserved, also over an old file.
TEST(AtomicFile, ReservedSpaceDoesNotChangeTheContent) {
  TempFolder folder;
  const auto path = folder / "Temp1.tmp";
  ASSERT_TRUE(WriteFileAtomically(path, std::string(5000, 'x')));
  const std::string content(3000, 'y');
  for (std::uint64_t reserved : {0ull, 10ull, 3000ull, 1000000ull}) {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path, nullptr, false));
    writer.Reserve(reserved);
    writer.Write(content);
    std::string error;
    ASSERT_TRUE(writer.Commit(&error)) << error;
    EXPECT_EQ(TempFolder::Read(path), content) << "reserved " << reserved;
    EXPECT_EQ(folder.EntryCount(), 1u) << "reserved " << reserved;
  }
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

// A rename that fails leaves the old file and removes the temporary, unless
// the writer was asked to keep it (files replaced together, whose swap is
// recorded elsewhere): then it stays whole, also once the writer is gone. A
// large file's second name goes either way.
TEST(AtomicFile, AFailedRenameKeepsTheTemporaryOnlyWhenAskedTo) {
  const struct {
    bool keep;
    std::size_t oldBytes;
  } cases[] = {{false, 3}, {true, 3}, {false, 2u << 20}, {true, 2u << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keep ? "kept" : "not kept") + ", old file of " +
                 std::to_string(c.oldBytes) + " bytes");
    TempFolder folder;
    const auto path = folder / "rec.rpd";
    const std::string old(c.oldBytes, 'o');
    TempFolder::Write(path, old);
    std::string error;
    std::filesystem::path temporary;
    {
      AtomicFileWriter writer;
      ASSERT_TRUE(writer.Open(path, &error)) << error;
      writer.Write("new");
      ASSERT_TRUE(writer.Finish(&error)) << error;
      temporary = writer.TemporaryPath();
      if (c.keep) writer.KeepTemporary();
      bool committed = false;
      {
        const test_support::InjectedRenameFailure failure(
            [&path](const std::filesystem::path& target) { return target == path ? EIO : 0; });
        committed = writer.Commit(&error);
      }
      EXPECT_FALSE(committed);
      EXPECT_EQ(error, "Cannot write file " + path.string() + ": " + std::strerror(EIO));
    }
    platform::WaitForReplacedRemovals();
    EXPECT_EQ(TempFolder::Read(path), old);
    EXPECT_EQ(std::filesystem::exists(temporary), c.keep);
    if (c.keep) {
      EXPECT_EQ(TempFolder::Read(temporary), "new");
    }
    EXPECT_EQ(folder.EntryCount(), c.keep ? 2u : 1u);
  }

  // Kept, and renamed: nothing is left beside the file.
  TempFolder folder;
  std::string error;
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Open(folder / "rec.rpr", &error)) << error;
  writer.Write("beats");
  ASSERT_TRUE(writer.Finish(&error)) << error;
  writer.KeepTemporary();
  ASSERT_TRUE(writer.Commit(&error)) << error;
  writer.Discard();
  EXPECT_EQ(TempFolder::Read(folder / "rec.rpr"), "beats");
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
  TempFolder folder;
  const auto path = folder / "keep.cfg";
  TempFolder::Write(path, "old");
  std::filesystem::permissions(
      folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::string error;
  bool ok = true;
  {
    WithoutPermissionOverride asUser;
    ASSERT_TRUE(asUser.Active() || geteuid() != 0);
    ok = WriteFileAtomically(path, "new", &error);
  }
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("Cannot create file " + path.string()), std::string::npos) << error;
  EXPECT_EQ(TempFolder::Read(path), "old");
  EXPECT_EQ(folder.EntryCount(), 1u);
}

// A symbolic link is written through: the file behind it gets the content,
// the link stays a link, and the temporary is made beside the file (the
// link's folder never sees it).
TEST(AtomicFile, WritesThroughSymbolicLinks) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name, what it points to
    std::string file;                                        // the file behind the links
    bool fileExists;
  };
  const Case cases[] = {
      {"absolute link", {{"out/link.csv", "@data/results.csv"}}, "data/results.csv", true},
      {"relative link", {{"out/link.csv", "../data/results.csv"}}, "data/results.csv", true},
      {"chain of links",
       {{"out/link.csv", "hop.csv"}, {"out/hop.csv", "../data/results.csv"}},
       "data/results.csv",
       true},
      {"link to a file not yet made", {{"out/link.csv", "../data/new.csv"}}, "data/new.csv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::filesystem::create_directory(folder / "out");
    std::filesystem::create_directory(folder / "data");
    if (c.fileExists) TempFolder::Write(folder / c.file, "old\r\n");
    for (const auto& [link, to] : c.links)
      std::filesystem::create_symlink(
          to[0] == '@' ? (folder / to.substr(1)) : std::filesystem::path(to), folder / link);
    const auto link = folder / c.links.front().first;

    AtomicFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(link, &error)) << error;
    EXPECT_TRUE(std::filesystem::equivalent(writer.TemporaryPath().parent_path(), folder / "data"))
        << writer.TemporaryPath();
    writer.Write("new\r\n");
    ASSERT_TRUE(writer.Commit(&error)) << error;
    for (const auto& l : c.links) EXPECT_TRUE(std::filesystem::is_symlink(folder / l.first));
    EXPECT_EQ(TempFolder::Read(folder / c.file), "new\r\n");
    EXPECT_EQ(TempFolder::Read(link), "new\r\n");
    std::size_t inData = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder / "data"))
      ++inData;
    EXPECT_EQ(inData, 1u);
  }
}

TEST(AtomicFile, LinkLoopFailsByName) {
  TempFolder folder;
  std::filesystem::create_symlink("b.cfg", folder / "a.cfg");
  std::filesystem::create_symlink("a.cfg", folder / "b.cfg");
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(folder / "a.cfg", "x", &error));
  EXPECT_NE(error.find((folder / "a.cfg").string()), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "a.cfg"));
  EXPECT_EQ(folder.EntryCount(), 2u);
}

// A file without write permission is not replaced (root included); the
// message names it. A link to such a file is refused the same way.
TEST(AtomicFile, ReadOnlyTargetIsRefusedByName) {
  for (const bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
    TempFolder folder;
    const auto file = folder / "locked.csv";
    TempFolder::Write(file, "study rows");
    ::chmod(file.c_str(), 0444);
    const auto target = throughLink ? folder / "link.csv" : file;
    if (throughLink) std::filesystem::create_symlink(file, target);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target, "replaced", &error));
    EXPECT_EQ(error, "Cannot write file " + target.string() + ": it is read-only");
    EXPECT_EQ(TempFolder::Read(file), "study rows");
    EXPECT_EQ(folder.EntryCount(), throughLink ? 2u : 1u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
  }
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

// Something in the target's place that is not a file (a FIFO or a socket,
// reached by its name or through a link) is never replaced by a file, by
// either writer: the message names the target, and it stays what it was.
TEST(AtomicFile, NonFileTargetIsRefusedByName) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path&);
    std::filesystem::file_type type;
    const char* why;
  };
  const Case cases[] = {
      {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       std::filesystem::file_type::fifo, "it is a named pipe, not a file"},
      {"socket",
       [](const std::filesystem::path& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(p.string().size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, p.c_str());
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       },
       std::filesystem::file_type::socket, "it is a socket, not a file"},
  };
  for (const auto& c : cases)
    for (const bool throughLink : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (throughLink ? " through a link" : ""));
      TempFolder folder;
      const auto special = folder / "special";
      c.make(special);
      const auto target = throughLink ? folder / "link.cfg" : special;
      if (throughLink) std::filesystem::create_symlink(special, target);
      std::string error;
      EXPECT_FALSE(WriteFileAtomically(target, "x", &error));
      EXPECT_EQ(error, "Cannot write file " + target.string() + ": " + c.why);
      AtomicFileWriter writer;
      EXPECT_FALSE(writer.Open(target, &error));
      EXPECT_EQ(std::filesystem::symlink_status(special).type(), c.type);
      EXPECT_EQ(folder.EntryCount(), throughLink ? 2u : 1u);
    }
}

// A file the program finds by itself is written by replacing its own name: a
// link there becomes the file, and whatever it pointed to (a user's file, a
// FIFO, a folder) is left as it was.
TEST(AtomicFile, OwnFileReplacesALinkNotWhatItPointsTo) {
  TempFolder folder;
  TempFolder::Write(folder / "notes.txt", "the user's notes");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "dir");
  for (const char* pointee : {"notes.txt", "pipe", "dir", "missing"}) {
    SCOPED_TRACE(pointee);
    const auto own = folder / "cache";
    std::filesystem::create_symlink(folder / pointee, own);
    std::string error;
    ASSERT_TRUE(WriteOwnFileAtomically(own, "cached", &error)) << error;
    EXPECT_FALSE(std::filesystem::is_symlink(own));
    EXPECT_EQ(TempFolder::Read(own), "cached");
    std::filesystem::remove(own);
  }
  EXPECT_EQ(TempFolder::Read(folder / "notes.txt"), "the user's notes");
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "pipe"));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "dir"));
  EXPECT_EQ(folder.EntryCount(), 3u);
  // Its own name being a FIFO is refused all the same.
  std::string error;
  EXPECT_FALSE(WriteOwnFileAtomically(folder / "pipe", "x", &error));
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "pipe"));
}

TEST(AtomicFile, OwnFoldersAreTheOwnersOnly) {
  TempFolder folder;
  const mode_t umaskBefore = ::umask(022);
  const bool created = platform::CreateOwnFolders(folder / "a" / "b" / "c");
  ::umask(umaskBefore);
  ASSERT_TRUE(created);
  for (const char* f : {"a", "a/b", "a/b/c"}) {
    struct stat st {};
    ASSERT_EQ(::stat((folder / f).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
  }
  // A folder that was there keeps its permissions.
  ::chmod(folder.Path().c_str(), 0755);
  EXPECT_TRUE(platform::CreateOwnFolders(folder.Path()));
  struct stat st {};
  ASSERT_EQ(::stat(folder.Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  TempFolder::Write(folder / "file", "x");
  EXPECT_FALSE(platform::CreateOwnFolders(folder / "file" / "sub"));
}

}  // namespace
