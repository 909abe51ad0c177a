#pragma once
// What the spectral window tests share: a fake main window that records the
// launches, screenshots into a folder and whole-file reads.
#include <QDir>
#include <QString>
#include <QWidget>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/core/Navigation.h"
#include "analysis/core/qt/AnalysisShell.h"

namespace belvaro::testing {

class FakeLauncher : public TLauncher {
 public:
  std::vector<std::string> calls;
  void Launch(AnalysisTarget target) override {
    calls.push_back(std::string("launch ") + NavigationEntry(target).Button);
  }
  void ReturnToTachogram() override { calls.push_back("tachogram"); }
  void LaunchTimeFrequency() override {}
  void FileOpen() override {}
  void FileExit() override {}
  void RepaintTachogram() override {}
  bool EditPreferences(int) override { return false; }
  QCustomPlot* LogoChart() override { return nullptr; }
};

inline void ShotInto(const QString& folder, QWidget* w, const QString& name) {
  QDir().mkpath(folder);
  w->grab().save(folder + "/" + name + ".png");
}

inline std::string ReadWholeFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace belvaro::testing
