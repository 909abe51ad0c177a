// What a lock file that names its holder says, and when its holder runs.
#include "platform/HolderLock.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using platform::THolder;
using platform::THolderTextForm;

// A process id no process has any more.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A child that runs this test's program until it is ended, as `user` when
// given (root only).
class Running {
 public:
  explicit Running(uid_t user = 0) : pid_(::fork()) {
    if (pid_ == 0) {
      if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                        ::setresuid(user, user, user) != 0))
        ::_exit(3);
      for (;;) ::pause();
    }
  }
  ~Running() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_;
};

// Each lock keeps the text copies of earlier versions wrote and read: the
// full lines QLockFile writes, and Belvaro's mark of a process id and a host
// name, nothing more. Only the whole text, line for line as a holder writes
// it, names a holder, and, where the lock has its own programs, only when
// its program line names one of them; any other (a user's file whose first
// line is a number, a note of five lines) says nothing.
TEST(HolderLock, OnlyAHoldersWholeTextNamesAHolder) {
  const std::string machine = "3d1219c7c4c5404aaa1f6d2a48adfda4";
  const std::string boot = "529edd73-d284-4a80-bf94-90dd46d3a8f9";
  const THolder full{4242, "tessina", "host-1", machine, boot};
  const std::string fullText = "4242\ntessina\nhost-1\n" + machine + "\n" + boot + "\n";
  EXPECT_EQ(platform::HolderText(full, THolderTextForm::Full), fullText);
  EXPECT_EQ(platform::HolderText(full, THolderTextForm::PidAndHost), "4242\nhost-1\n");
  const std::vector<std::string> own{"tessina", "tessina-a"};
  const std::string note = "4242\nbuy milk\ncall the lab\n\n\n";
  const struct {
    std::string text;
    THolderTextForm form;
    long long pid;
    std::string program, host, machine;
    std::vector<std::string> programs = {};  // the lock's own programs; empty: any
  } cases[] = {
      {fullText, THolderTextForm::Full, 4242, "tessina", "host-1", machine},
      // Ids the system did not give are left empty, and so is the host name
      // of a machine without one; another system's ids are 36 characters.
      {"4242\ntessina\n\n\n\n", THolderTextForm::Full, 4242, "tessina", "", ""},
      {"4242\ntessina\nhost-1\n" + boot + "\n" + boot + "\n", THolderTextForm::Full, 4242,
       "tessina", "host-1", boot},
      {"4242\nhost-1\n", THolderTextForm::PidAndHost, 4242, "", "host-1", ""},
      // Cut short, longer, or with other lines than a holder writes.
      {fullText.substr(0, fullText.size() - 1), THolderTextForm::Full, 0, "", "", ""},
      {fullText + "more\n", THolderTextForm::Full, 0, "", "", ""},
      {"4242\ntessina\nhost-1\n", THolderTextForm::Full, 0, "", "", ""},
      {"4242", THolderTextForm::Full, 0, "", "", ""},
      {"4242\ntessina\nhost-1\nmachine-1\nboot-1\n", THolderTextForm::Full, 0, "", "", ""},
      {"1\nSubject 17 baseline, 5 min ECG\n", THolderTextForm::Full, 0, "", "", ""},
      {"812\n790\n805\n799\n801\n", THolderTextForm::Full, 0, "", "", ""},
      {"4242\nhost-1", THolderTextForm::PidAndHost, 0, "", "", ""},
      {"4242\n\n", THolderTextForm::PidAndHost, 0, "", "", ""},
      {"4242\nhost-1\nmore\n", THolderTextForm::PidAndHost, 0, "", "", ""},
      {"", THolderTextForm::Full, 0, "", "", ""},
      {"shopping list\nmilk\n", THolderTextForm::PidAndHost, 0, "", "", ""},
      {"+42\nhost-1\n", THolderTextForm::PidAndHost, 0, "", "", ""},
      {"0\ntessina\n\n\n\n", THolderTextForm::Full, 0, "", "", ""},
      {"2147483648\ntessina\n\n\n\n", THolderTextForm::Full, 0, "", "", ""},
      // The program line names one of the lock's own programs, or the text
      // is no lock; Belvaro's mark has no program line.
      {fullText, THolderTextForm::Full, 4242, "tessina", "host-1", machine, own},
      {"4242\ntessina-a\n\n\n\n", THolderTextForm::Full, 4242, "tessina-a", "", "", own},
      {note, THolderTextForm::Full, 4242, "buy milk", "call the lab", ""},
      {note, THolderTextForm::Full, 0, "", "", "", own},
      {"1\nsystemd\nhost-1\n\n\n", THolderTextForm::Full, 0, "", "", "", own},
      {"4242\n\nhost-1\n\n\n", THolderTextForm::Full, 0, "", "", "", own},
      {"4242\nhost-1\n", THolderTextForm::PidAndHost, 4242, "", "host-1", "", own},
  };
  for (const auto& c : cases) {
    const THolder h = platform::ParseHolderText(c.text, c.form, c.programs);
    EXPECT_EQ(h.Pid, c.pid) << c.text;
    EXPECT_EQ(h.ProgramName, c.program) << c.text;
    EXPECT_EQ(h.HostName, c.host) << c.text;
    EXPECT_EQ(h.MachineId, c.machine) << c.text;
  }
}

// One rule for every lock: the holder runs when its process of this boot
// exists and runs the program the text names; a process that exists but
// cannot be inspected is taken to be it.
TEST(HolderLock, TheHolderRunsWhenItsProcessRunsItsProgram) {
  const THolder self = platform::ThisProcessHolder("host-1", "machine-1", "boot-1");
  ASSERT_FALSE(self.ProgramName.empty());
  Running running;
  const pid_t ended = EndedProcess();
  const struct {
    const char* name;
    THolder holder;
    bool runs;
  } cases[] = {
      {"a running copy", {running.Pid(), self.ProgramName, "host-1", "machine-1", "boot-1"}, true},
      {"a running copy, named by its path",
       {running.Pid(), "/opt/x/" + self.ProgramName, "host-1", "", ""},
       true},
      {"a running process the text names no program of",
       {running.Pid(), "", "host-1", "", ""},
       true},
      {"a running process of another program", {running.Pid(), "notepad", "host-1", "", ""}, false},
      {"a process of an earlier boot",
       {running.Pid(), self.ProgramName, "host-1", "machine-1", "boot-0"},
       false},
      {"a process that ended", {ended, self.ProgramName, "host-1", "", ""}, false},
      {"this process", {self.Pid, self.ProgramName, "host-1", "", ""}, false},
      {"no process", {0, self.ProgramName, "host-1", "", ""}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::HolderRuns(c.holder, self), c.runs) << c.name;
}

// Asked by one user about another user's copy: /proc tells the second nothing
// of the first's program (EACCES), and the copy still runs.
TEST(HolderLock, AnotherUsersCopyRunsThoughItsProgramIsHidden) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can ask as another user";
  const THolder self = platform::ThisProcessHolder("host-1", "machine-1", "boot-1");
  Running otherUsers(65534);
  const pid_t asker = ::fork();
  if (asker == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65533, 65533, 65533) != 0 ||
        ::setresuid(65533, 65533, 65533) != 0)
      ::_exit(3);
    const THolder holder{otherUsers.Pid(), self.ProgramName, "host-1", "", ""};
    const THolder me = platform::ThisProcessHolder("host-1");
    ::_exit(platform::HolderRuns(holder, me) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(asker, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
