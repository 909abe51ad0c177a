#pragma once
// Runs the main window's modal dialogs of one type as a user would: shown,
// looked at (a screenshot when `shot` is set), then `act`; other dialogs are
// answered with `other`.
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

template <typename W>
void DriveDialog(TessinaStart& s, const QString& folder, QSize size, const QString& shot,
                 const std::function<void(W&)>& act, int other = QDialog::Rejected) {
  s.form->ExecDialog = [=](QDialog& d) {
    auto* w = qobject_cast<W*>(&d);
    if (!w) return other;
    w->resize(size);
    w->show();
    QTest::qWait(20);
    if (!shot.isEmpty()) Shot(*w, folder, shot + ".png");
    act(*w);
    const int result = w->result();
    w->hide();
    return result;
  };
}

}  // namespace prep::test
