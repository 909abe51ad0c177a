#pragma once
// The tests' way into the writers' renames, kept out of AtomicFile.h: no
// program defines this function, so there it is null and never called. A
// test program that links the seam in (tests/support/InjectedRenameFailure)
// defines it; each rename of a temporary onto its target (Commit,
// MoveKeptTemporary) then asks it first with the target, and a non-zero
// answer is taken as the errno of a failed rename.
#include <filesystem>

namespace platform::seam {

__attribute__((weak)) int RenameFailure(const std::filesystem::path& target);

}  // namespace platform::seam
