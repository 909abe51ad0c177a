#include "prep/core/WorkFolderLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/FileLock.h"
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

void Tell(TWorkFolderLockStart& start, platform::PromptKind kind, const std::string& text) {
  start.Notice += (start.Notice.empty() ? "" : "\r\n") + text;
  if (kind == platform::PromptKind::Warning) start.NoticeKind = kind;
}

}  // namespace

std::string LockFileText(const TLockHolder& holder) {
  return platform::HolderText(holder, platform::THolderTextForm::Full);
}

TLockHolder ParseLockFileText(std::string_view text) {
  return platform::ParseHolderText(text, platform::THolderTextForm::Full);
}

TLockHolder ThisProcessHolder(const std::string& hostName, const std::string& machineId,
                              const std::string& bootId) {
  return platform::ThisProcessHolder(hostName, machineId, bootId);
}

TWorkFolderLockStart TWorkFolderLock::Take(const std::string& folder, const TLockHolder& self) {
  TWorkFolderLockStart start;
  const std::string place = (std::filesystem::path(folder) / WorkFolderLockName).string();
  const platform::THolderLockStart taken =
      lock_.Take(folder, WorkFolderLockName, self, platform::THolderTextForm::Full,
                 platform::LockFileModeFor(folder), WorkFolderTurnName);
  for (const platform::TPlaceEvent& e : taken.Events) {
    const std::string what = platform::PlaceThingName(e.What);
    if (!e.Hidden.empty())
      Tell(start, platform::PromptKind::Information,
           LockLeftoverMessage(what, e.Hidden, e.Aside, e.LinkTarget));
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
  if (taken.Outcome == platform::THolderLockOutcome::FolderBusy) {
    start.Start = false;
    start.Refusal =
        FolderBusyMessage(folder, (std::filesystem::path(folder) / WorkFolderTurnName).string(),
                          taken.Error == ESTALE ? 0 : platform::kTurnWaitSeconds);
    return start;
  }
  if (taken.Outcome != platform::THolderLockOutcome::Refused) return start;
  const TLockHolder& holder = taken.Holder;
  start.Start = false;
  start.Refusal = !taken.Elsewhere ? FolderInUseMessage(folder, holder.Pid)
                  : taken.Busy
                      ? FolderInUseMessage(folder, holder.Pid, HostOf(holder, self))
                      : FolderHeldElsewhereMessage(folder, holder.Pid, HostOf(holder, self), place);
  return start;
}

}  // namespace prep
