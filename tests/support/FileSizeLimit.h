#pragma once
// Files larger than `bytes` cannot be written while this lives, as on a full
// disk or past a quota (and for root too, unlike permissions): a write past
// the limit fails (SIGXFSZ ignored) instead of ending the process. A way to
// make a save or a print fail half-way. The limit is the whole process's.
#include <signal.h>
#include <sys/resource.h>

#include <csignal>

namespace test_support {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = old_;
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// For a program started by a test, in the child between fork and exec (only
// calls that are safe there): files larger than `bytes` cannot be written,
// and SIGXFSZ is back to its default, which ends the process, and not
// blocked. An ignored or blocked signal stays so across exec, and the test
// runner may have ignored it: the program must then be seen to survive the
// limit by its own start. False when the limit could not be set.
inline bool LimitFileSizeForProgram(rlim_t bytes) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigset_t xfsz;
  sigemptyset(&xfsz);
  sigaddset(&xfsz, SIGXFSZ);
  const rlimit limit{bytes, bytes};
  return sigaction(SIGXFSZ, &byDefault, nullptr) == 0 &&
         sigprocmask(SIG_UNBLOCK, &xfsz, nullptr) == 0 && setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace test_support
