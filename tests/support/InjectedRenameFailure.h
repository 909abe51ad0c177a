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

}  // namespace test_support
