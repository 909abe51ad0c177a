#include "prep/core/WorkFolderLock.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/FileLock.h"
#include "platform/ProgramFolder.h"
#include "prep/core/Startup.h"

namespace prep {

namespace {

// The computer a lock names, as the messages say it after "on the computer":
// by its host name, or by its machine id where it has no host name or has
// this computer's (two computers of one name).
std::string HostOf(const TLockHolder& holder, const TLockHolder& self) {
  if (holder.HostName.empty()) return "with the machine id " + holder.MachineId;
  if (holder.HostName == self.HostName)
    return "with the machine id " + holder.MachineId + ", also named " + holder.HostName;
  return holder.HostName;
}

// The file names a copy of the program runs under, and so writes into its
// lock: one executable per edition (programs/CMakeLists.txt), and `self`'s
// own, so that copies started under another name know each other too.
std::vector<std::string> OwnPrograms(const TLockHolder& self) {
  std::vector<std::string> programs{"tessina",   "tessina-a", "tessina-b",
                                    "tessina-f", "tessina-k", "tessina-l"};
  if (!self.ProgramName.empty()) programs.push_back(self.ProgramName);
  return programs;
}

// Whether `uid`, a file's owner, is a user this process's user namespace
// does not know (a sandbox's, a rootless container's): the system shows
// every such owner as the overflow user, which is then no user of the
// namespace's own.
bool UnknownInThisUserNamespace(uid_t uid) {
  unsigned long long overflow = 0;
  std::ifstream map("/proc/self/uid_map");
  if (!(std::ifstream("/proc/sys/kernel/overflowuid") >> overflow) || uid != overflow || !map)
    return false;
  // "<first id inside> <first id outside> <count>" a line.
  for (unsigned long long inside = 0, outside = 0, count = 0; map >> inside >> outside >> count;)
    if (uid >= inside && uid - inside < count) return false;
  return true;
}

// A file at the lock's name that this user cannot read, said with whose it
// is where it is another user's. Only a user with an account starts copies
// that take it over and give it to the group; root's keep to root's umask,
// and one this user namespace does not know may have none.
std::string UnreadableLockMessage(const std::string& place, int error, const std::string& folder) {
  struct stat file {};
  struct stat in {};
  const bool others = ::lstat(place.c_str(), &file) == 0 && file.st_uid != ::geteuid();
  const bool unknown = others && UnknownInThisUserNamespace(file.st_uid);
  const bool ownerMends =
      others && !unknown && file.st_uid != 0 && ::getpwuid(file.st_uid) != nullptr;
  return LockPlaceUnreadableMessage(
      place, std::strerror(error), folder, others ? platform::UserName(file.st_uid) : "",
      ownerMends && ::stat(folder.c_str(), &in) == 0 && (in.st_mode & S_IWGRP) != 0, unknown);
}

void Tell(TWorkFolderLockStart& start, platform::PromptKind kind, const std::string& text) {
  start.Notice += (start.Notice.empty() ? "" : "\r\n") + text;
  if (kind == platform::PromptKind::Warning) start.NoticeKind = kind;
}

}  // namespace

std::string LockFileText(const TLockHolder& holder) {
  return platform::HolderText(holder, platform::THolderTextForm::Full);
}

TLockHolder ParseLockFileText(std::string_view text, const TLockHolder& self) {
  return platform::ParseHolderText(text, platform::THolderTextForm::Full, OwnPrograms(self));
}

TLockHolder ThisProcessHolder(const std::string& hostName, const std::string& machineId,
                              const std::string& bootId) {
  return platform::ThisProcessHolder(hostName, machineId, bootId);
}

TWorkFolderLockStart TWorkFolderLock::Take(const std::string& folder, const TLockHolder& self) {
  TWorkFolderLockStart start;
  const std::string place = (std::filesystem::path(folder) / WorkFolderLockName).string();
  const std::string turnPlace = (std::filesystem::path(folder) / WorkFolderTurnName).string();
  const platform::THolderLockStart taken =
      lock_.Take(folder, WorkFolderLockName, self, platform::THolderTextForm::Full,
                 platform::LockFileModeFor(folder), WorkFolderTurnName, OwnPrograms(self));
  for (const platform::TPlaceEvent& e : taken.Events) {
    const std::string what = platform::PlaceThingName(e.What);
    if (e.Turn && !e.Aside.empty())
      Tell(start, platform::PromptKind::Information, LockTurnSetAsideMessage(turnPlace, e.Aside));
    else if (e.Turn)
      Tell(start, platform::PromptKind::Warning,
           LockTurnBlockedMessage(what, turnPlace, e.Error != 0 ? std::strerror(e.Error) : "",
                                  folder));
    else if (!e.Hidden.empty())
      Tell(start, platform::PromptKind::Information,
           LockLeftoverMessage(what, e.Hidden, e.Aside, e.LinkTarget));
    else if (e.Unreadable)
      Tell(start, platform::PromptKind::Warning, UnreadableLockMessage(place, e.Error, folder));
    else if (e.Error != 0)
      Tell(start, platform::PromptKind::Warning,
           LockPlaceBlockedMessage(what, place, std::strerror(e.Error), folder));
    else if (e.What == platform::TPlaceThing::SymbolicLink)
      Tell(start, platform::PromptKind::Information,
           LockPlaceLinkRemovedMessage(place, e.LinkTarget));
    else
      Tell(start, platform::PromptKind::Information,
           LockPlaceSetAsideMessage(what, place, e.Aside));
  }
  // A folder where no lock file can be made (one this user cannot write),
  // unless what stands at the lock's name has said why.
  const bool blockedSaid = std::any_of(taken.Events.begin(), taken.Events.end(),
                                       [](const auto& e) { return e.Error != 0 && !e.Turn; });
  if (taken.Outcome == platform::THolderLockOutcome::Unlocked && !blockedSaid)
    Tell(start, platform::PromptKind::Warning,
         LockUnavailableMessage(place, taken.Error != 0 ? std::strerror(taken.Error) : "", folder));
  if (taken.Outcome == platform::THolderLockOutcome::FolderBusy) {
    start.Start = false;
    start.Refusal = FolderBusyMessage(folder, turnPlace,
                                      taken.Error == ESTALE ? 0 : platform::kTurnWaitSeconds);
    return start;
  }
  if (taken.Outcome != platform::THolderLockOutcome::Refused) return start;
  const TLockHolder& holder = taken.Holder;
  start.Start = false;
  start.Refusal =
      holder.Pid == 0    ? FolderLockHeldMessage(folder, place, taken.OtherPid, taken.OtherHidden)
      : !taken.Elsewhere ? FolderInUseMessage(folder, holder.Pid)
      : taken.Busy       ? FolderInUseMessage(folder, holder.Pid, HostOf(holder, self))
                   : FolderHeldElsewhereMessage(folder, holder.Pid, HostOf(holder, self), place);
  return start;
}

}  // namespace prep
