#pragma once
// What root makes in a folder of root's that a trusted group may write is
// as root's umask says: the one rule for root's seeding, lock and turn
// files, below both.
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// This process's umask, read without changing it.
mode_t ProcessUmask();

// Whether `gid` is root's group or staff, which may write /usr/local on older
// systems and whose members an administrator trusts.
bool IsRootOrStaffGroup(gid_t gid);

// Root's start in a folder of root's that group root or staff may write
// gives what it makes there (`mode`) no more than root's (masked) umask
// leaves, as root's saves there do: that group gets nothing from a root whose
// umask shuts it out. `mode` as it is for everyone else and elsewhere.
mode_t AsRootsUmaskSays(const struct stat& folder, mode_t mode);

}  // namespace platform
