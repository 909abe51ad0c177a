#pragma once
// The lock that keeps a second copy of the program out of a work folder
// (WorkFolderLockName), taken so that it never shuts a user out for good.
//
// The kernel's lock (platform/FileLock.h) on the lock file decides who holds
// the folder on this machine: a copy that gets it takes the file over,
// whatever it holds. The file's text names the holder in the lines QLockFile
// writes (copies of earlier versions held the folder with it), so that such
// a copy and this one each see the other as holding the folder. The text
// alone decides where the file system keeps no locks, and for a lock written
// on another computer, which is never taken over.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Prompt.h"

namespace prep {

// The copy a lock file names: process id, the file name of its program,
// host name, machine id and boot id, one per line.
struct TLockHolder {
  long long Pid = 0;  // 0: the text names no process (empty, damaged, other text)
  std::string ProgramName, HostName, MachineId, BootId;
};
std::string LockFileText(const TLockHolder& holder);
TLockHolder ParseLockFileText(std::string_view text);

// This process as its lock file names it, on the machine given by its host
// name, machine id and boot id.
TLockHolder ThisProcessHolder(const std::string& hostName, const std::string& machineId,
                              const std::string& bootId);

// What taking the lock decided.
struct TWorkFolderLockStart {
  bool Start = true;    // false: another copy holds the folder (Refusal says which)
  std::string Refusal;  // the message of a refused start
  // Said once to the user when something that is no lock of the program
  // stood at the lock's name: set aside, or in the way.
  std::string Notice;
  platform::PromptKind NoticeKind = platform::PromptKind::Information;
};

class TWorkFolderLock {
 public:
  TWorkFolderLock() = default;
  // The lock file goes with its holder, when it is still the one this copy
  // wrote.
  ~TWorkFolderLock();
  TWorkFolderLock(const TWorkFolderLock&) = delete;
  TWorkFolderLock& operator=(const TWorkFolderLock&) = delete;

  // Takes `folder` for the copy `self`. A folder where no lock file can be
  // made, or whose lock's name stays taken by something that cannot be moved
  // out of the way, is used without a lock, as before locks were taken.
  TWorkFolderLockStart Take(const std::string& folder, const TLockHolder& self);

  // This copy holds a lock file (by the kernel's lock, or by its text alone
  // where the file system keeps no locks).
  bool Holds() const { return fd_ >= 0; }

 private:
  void TakeOver(int fd, bool kernelLock, const TLockHolder& self);

  int fd_ = -1;
  std::filesystem::path file_;
  bool kernelLock_ = false;
  bool wrote_ = false;   // this copy wrote the file's text
  std::string written_;  // what the file held once written
};

}  // namespace prep
