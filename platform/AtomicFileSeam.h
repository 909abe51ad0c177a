#pragma once
// The tests' way into the writers' renames and syncs, kept out of
// AtomicFile.h: no program defines these functions, so there they are null
// and never called. A test program that links the seam in
// (tests/support/InjectedRenameFailure) defines them; each rename of a
// temporary onto its target (Commit, MoveKeptTemporary), and each sync of a
// temporary's content (Finish), then asks first with the target, and a
// non-zero answer is taken as the errno of a failed rename or sync.
#include <filesystem>

namespace platform::seam {

__attribute__((weak)) int RenameFailure(const std::filesystem::path& target);
__attribute__((weak)) int SyncFailure(const std::filesystem::path& target);

}  // namespace platform::seam
