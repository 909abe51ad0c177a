#pragma once
// A main window for analysis-window tests: records every call to it and
// answers the preference editor as told.
#include <string>
#include <vector>

#include "analysis/core/Navigation.h"
#include "analysis/shell/qt/AnalysisShell.h"

namespace belvaro::testing {

class FakeLauncher : public TLauncher {
 public:
  std::vector<std::string> calls;
  int segments = 10;
  bool preferencesAccepted = true;

  void Launch(AnalysisTarget target) override {
    calls.push_back(std::string("launch ") + NavigationEntry(target).Button);
  }
  // Made in place: a temporary string from a literal this long draws GCC 12's
  // false -Warray-bounds in Release.
  void LaunchARFromLomb() override { calls.emplace_back("launch SbAR from Lomb"); }
  void ReturnToTachogram() override { calls.push_back("tachogram"); }
  void LaunchTimeFrequency() override { calls.push_back("time-frequency"); }
  void FileOpen() override { calls.push_back("open"); }
  void FileExit() override { calls.push_back("exit"); }
  void RepaintTachogram() override { calls.push_back("repaint"); }
  bool EditPreferences(int page) override {
    calls.push_back("preferences " + std::to_string(page));
    return preferencesAccepted;
  }
  QCustomPlot* LogoChart() override { return nullptr; }
};

}  // namespace belvaro::testing
