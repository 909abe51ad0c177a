#pragma once
// Helpers of the reader windows' tests; DriveDialog, which runs the main
// window's dialogs, is in TessinaFixture.h.
#include <QDialog>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "prep/core/InputKinds.h"
#include "prep/core/qt/TessinaFixture.h"

namespace prep::test {

// The 16-bit words of a file (a sample file with its trailer).
inline std::vector<std::int16_t> FileWords(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::int16_t> w;
  std::int16_t v = 0;
  while (in.read(reinterpret_cast<char*>(&v), 2)) w.push_back(v);
  return w;
}

// The open dialog's row of an input kind (0 when no row has it).
inline int RowOfKind(int kind) {
  for (int row = 1; row <= InputKindCount; ++row)
    if (InputKindOfRow(row) == kind) return row;
  return 0;
}

}  // namespace prep::test
