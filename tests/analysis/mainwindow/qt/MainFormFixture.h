#pragma once
// Starting the main window in a window test: a program folder holding the
// shipped files, as an install has it, and a registry that lives in memory.
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/app/RegisterWindows.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/Screenshot.h"
#include "platform/Registry.h"

namespace belvaro::testing {

inline const std::filesystem::path ShippedDataFolder =
    std::filesystem::path(FIXTURE_DIR) / "../../../../data";

// Copies the shipped files (not the sub-folders) into folder.
inline std::string InstalledFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(ShippedDataFolder))
    if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(folder) / e.path().filename());
  return folder;
}
inline std::string InstalledFolder(const QTemporaryDir& dir) {
  return InstalledFolder(dir.path().toStdString());
}

// Thirty minutes of a sine around 1 s as an RRI file, with three intervals of
// 0 ms after beat 900.
inline void WriteSeriesWithZeroIntervals(const std::string& file) {
  std::ofstream out(file, std::ios::binary);
  double t = 0;
  for (int i = 0; i < 1800; ++i) {
    if (i == 900)
      for (int z = 0; z < 3; ++z) out << int(t * 1000) << "\t0.00\r\n";
    const double rr = 1000 + 50 * std::sin(2 * M_PI * 0.1 * t);
    t += rr / 1000;
    out << int(t * 1000) << "\t" << rr << "\r\n";
  }
}

// The main window as its constructor leaves it, before the start-up messages
// and the command-line file (which come when it is first shown).
inline std::unique_ptr<TMainForm> NewMainForm(char edition, const std::string& folder,
                                              std::vector<std::string> args = {}) {
  RegisterWindows();
  ResetVariables();
  TStartupInput input;
  input.Edition = edition;
  input.ExecutableFolder = folder;
  input.ShippedDefaultsFolder = folder;
  input.PerUserFolder = folder + "/user";
  input.Arguments = std::move(args);
  input.FileVersion = "1.2.3";
  return std::make_unique<TMainForm>(input, std::make_unique<platform::MemoryRegistry>());
}

// The main window with its start-up finished: the command-line file is loaded.
inline std::unique_ptr<TMainForm> StartMainForm(char edition, const std::string& folder,
                                                std::vector<std::string> args = {}) {
  auto form = NewMainForm(edition, folder, std::move(args));
  form->FinishStartup();
  return form;
}

}  // namespace belvaro::testing
