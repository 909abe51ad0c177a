#pragma once
// The lock that keeps a second copy of the program out of a work folder
// (WorkFolderLockName), taken so that it never shuts a user out for good.
//
// It is a lock file that names its holder (platform/HolderLock.h): the
// kernel's lock on it decides who holds the folder, and its text names the
// holder in the lines QLockFile writes (copies of earlier versions held the
// folder with it), so that such a copy and this one each see the other as
// holding the folder. The text alone decides where the file system keeps no
// locks, and for a lock written on another computer, which is never taken
// over.
#include <string>
#include <string_view>

#include "platform/HolderLock.h"
#include "platform/Prompt.h"

namespace prep {

// The copy a lock file names: process id, the file name of its program,
// host name, machine id and boot id, one per line.
using TLockHolder = platform::THolder;
std::string LockFileText(const TLockHolder& holder);
// The copy a lock file names, as the copy `self` reads it: its program line
// names one of the program's executables or `self`'s own program, or it is
// no lock.
TLockHolder ParseLockFileText(std::string_view text, const TLockHolder& self);

// This process as its lock file names it, on the machine given by its host
// name, machine id and boot id.
TLockHolder ThisProcessHolder(const std::string& hostName, const std::string& machineId,
                              const std::string& bootId);

// What taking the lock decided.
struct TWorkFolderLockStart {
  bool Start = true;    // false: another copy holds the folder (Refusal says which)
  std::string Refusal;  // the message of a refused start
  // Said once to the user when something that is no lock of the program
  // stood at the lock's name (set aside, removed, or in the way) or stands at
  // the turn file's name, or when the copy works without its lock.
  std::string Notice;
  platform::PromptKind NoticeKind = platform::PromptKind::Information;
};

class TWorkFolderLock {
 public:
  // Takes `folder` for the copy `self`. A folder where no lock file can be
  // made, or whose lock's name stays taken by something that cannot be moved
  // out of the way, is used without a lock, as before locks were taken, and
  // the notice says so.
  TWorkFolderLockStart Take(const std::string& folder, const TLockHolder& self);

  // This copy holds a lock file (by the kernel's lock, or by its text alone
  // where the file system keeps no locks).
  bool Holds() const { return lock_.Holds(); }

 private:
  // The lock file goes with its holder, when it is still the one this copy
  // wrote.
  platform::THolderLock lock_;
};

}  // namespace prep
