#pragma once
// Failed renames on demand: for the life of the scope, each rename of a
// writer's temporary onto its target first asks `answer` with the target; a
// non-zero answer is taken as the errno of a failed rename. One at a time.
#include <filesystem>
#include <functional>

namespace test_support {

class InjectedRenameFailure {
 public:
  explicit InjectedRenameFailure(std::function<int(const std::filesystem::path& target)> answer);
  ~InjectedRenameFailure();
  InjectedRenameFailure(const InjectedRenameFailure&) = delete;
  InjectedRenameFailure& operator=(const InjectedRenameFailure&) = delete;
};

// Failed syncs on demand, as failed renames above: each sync of a writer's
// temporary (before it takes its target's name) first asks `answer`.
class InjectedSyncFailure {
 public:
  explicit InjectedSyncFailure(std::function<int(const std::filesystem::path& target)> answer);
  ~InjectedSyncFailure();
  InjectedSyncFailure(const InjectedSyncFailure&) = delete;
  InjectedSyncFailure& operator=(const InjectedSyncFailure&) = delete;
};

}  // namespace test_support
