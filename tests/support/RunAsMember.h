#pragma once
// A piece of a test run as another user, a member of a lab's group say, in a
// child process. Only root can become another user: callers skip without it.
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct TMember {
  uid_t uid;
  gid_t own;                  // their own group, which their files get by default
  std::vector<gid_t> groups;  // the groups they are a member of besides
};

// Runs `act` as `member` under the umask `mask` in a child process, which
// ends there whatever happens: it never returns into the test runner, whose
// threads it lacks. What `act` returned (what it found wrong; empty when all
// was well), or why it could not run.
inline std::string RunAsMember(const TMember& member, mode_t mask,
                               const std::function<std::string()>& act) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    std::string said = "cannot become the member";
    std::vector<gid_t> groups = member.groups;
    groups.push_back(member.own);
    if (::setgroups(groups.size(), groups.data()) == 0 &&
        ::setresgid(member.own, member.own, member.own) == 0 &&
        ::setresuid(member.uid, member.uid, member.uid) == 0) {
      ::umask(mask);
      try {
        said = act();
      } catch (const std::exception& e) {
        said = std::string("threw: ") + e.what();
      } catch (...) {
        said = "threw";
      }
    }
    (void)!::write(out[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return "no child";
  }
  std::string said;
  char block[512];
  for (ssize_t got; (got = ::read(out[0], block, sizeof block)) > 0;)
    said.append(block, static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    said += "\nthe child did not end";
  return said;
}

// The mode and group of a file or folder (its link not followed), as "0660
// 64100": what a member's save left, as the tests compare it.
inline std::string ModeAndGroup(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "missing";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return std::string(mode) + " " + std::to_string(st.st_gid);
}

}  // namespace test_support
