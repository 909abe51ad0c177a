/*
 * Answers the writer's rename and sync seams from process-wide callbacks, returning 0 (no failure)
 * when none is set; each scoped class installs its callback on construction and clears it on
 * destruction, so a second instance replaces the first.
 */
#include "support/InjectedRenameFailure.h"

#include <utility>

#include "platform/AtomicFileSeam.h"

namespace {

// Empty until a scope installs one; shared by every thread's calls.
std::function<int(const std::filesystem::path&)> answer, syncAnswer;

}  // namespace

namespace platform::seam {

int RenameFailure(const std::filesystem::path& target) { return answer ? answer(target) : 0; }

int SyncFailure(const std::filesystem::path& target) { return syncAnswer ? syncAnswer(target) : 0; }

}  // namespace platform::seam

namespace test_support {

InjectedRenameFailure::InjectedRenameFailure(
    std::function<int(const std::filesystem::path& target)> failure) {
  answer = std::move(failure);
}

// Clears rather than restores, so nested scopes leave no failure behind.
InjectedRenameFailure::~InjectedRenameFailure() { answer = nullptr; }

InjectedSyncFailure::InjectedSyncFailure(
    std::function<int(const std::filesystem::path& target)> failure) {
  syncAnswer = std::move(failure);
}

InjectedSyncFailure::~InjectedSyncFailure() { syncAnswer = nullptr; }

}  // namespace test_support
