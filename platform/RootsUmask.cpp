#include "platform/RootsUmask.h"

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform {

mode_t ProcessUmask() {
  // Read where the system shows it: setting it to read it would leave, for
  // a moment, another thread's new file open to everyone.
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool IsRootOrStaffGroup(gid_t gid) {
  if (gid == 0) return true;
  struct group entry {};
  struct group* found = nullptr;
  char buffer[4096];
  return ::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found &&
         std::strcmp(found->gr_name, "staff") == 0;
}

mode_t AsRootsUmaskSays(const struct stat& folder, mode_t mode) {
  const bool rootsGroupFolder =
      folder.st_uid == 0 && (folder.st_mode & S_IWGRP) && IsRootOrStaffGroup(folder.st_gid);
  return ::geteuid() == 0 && rootsGroupFolder ? mode & ~(ProcessUmask() & 0777) : mode;
}

}  // namespace platform
