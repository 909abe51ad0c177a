#pragma once
// The file-preparation main window in a test: a work folder with the shipped
// settings of the edition and a memory registry.
#include <qcustomplot.h>

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "prep/core/InputKinds.h"
#include "prep/core/Settings.h"
#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/MainForm.h"
#include "prep/readers/qt/ReaderWindow.h"

namespace prep::test {

// The shipped settings files (data/ of the project).
inline std::filesystem::path ShippedDataFolder() {
  return std::filesystem::path(FIXTURE_DIR) / "../../../../data";
}

struct TessinaStart {
  TestFolder dir;
  std::map<std::string, platform::MemoryRegistry*> stores;
  std::unique_ptr<TMainForm> form;

  // `prepare`, when given, changes the folder and the start before the
  // window is made.
  explicit TessinaStart(
      char edition, std::vector<std::string> args = {},
      const std::function<void(const TestFolder&, TTessinaStartup&)>& prepare = {}) {
    namespace fs = std::filesystem;
    ResetVariables();
    SetEdition(edition);
    for (const auto& name :
         {SystemSettingsFileName(SmallAnimalEdition), CustomPresetFileName(SmallAnimalEdition),
          StandardPresetFileName(SmallAnimalEdition)})
      fs::copy_file(ShippedDataFolder() / name, dir / name);
    fs::create_directories(dir / "RRIsamples");
    TTessinaStartup in;
    in.Edition = edition;
    in.Arguments = std::move(args);
    in.FileVersion = "1.2.3";
    in.HeldWorkFolder = dir.path().string();
    in.ExecutableFolder = (dir / "bin").string();
    in.OpenRegistryKey = [this](const std::string& key) {
      auto r = std::make_unique<platform::MemoryRegistry>();
      stores[key] = r.get();
      return r;
    };
    if (prepare) prepare(dir, in);
    form = std::make_unique<TMainForm>(in);
    form->resize(1200, 800);
  }
};

// Where TessinaStart is used as the tests name it.
using Start = TessinaStart;

// A stand-in for an analysis program beside this one (`program` in the
// start's "bin"), which the launch buttons take for installed: a file that
// can be run. The tests catch the start itself.
inline void WriteStandInProgram(const TessinaStart& s, const std::string& program) {
  std::filesystem::create_directories(s.dir / "bin");
  const std::filesystem::path file = s.dir / "bin" / program;
  std::ofstream(file) << "#";
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

// A scripted prompt installed for one test function.
class TestPrompt {
 public:
  void Install() {
    prompt_ = std::make_unique<platform::ScriptedPrompt>();
    scope_ = std::make_unique<platform::ScopedPrompt>(*prompt_);
  }
  // Removes the prompt; returns its first scripting failure, empty when none
  // (with requireAllUsed, answers never asked for count as one).
  std::string Remove(bool requireAllUsed = true) {
    const auto& failures = prompt_->Failures();
    std::string first = failures.empty() ? std::string() : failures.front();
    if (first.empty() && requireAllUsed && prompt_->Unused() > 0)
      first = "answers scripted but never asked for";
    scope_.reset();
    prompt_.reset();
    return first;
  }
  platform::ScriptedPrompt* operator->() const { return prompt_.get(); }
  platform::ScriptedPrompt* get() const { return prompt_.get(); }

 private:
  std::unique_ptr<platform::ScriptedPrompt> prompt_;
  std::unique_ptr<platform::ScopedPrompt> scope_;
};

// Ends a test function: the prompt's first scripting failure (empty when
// none); a window still open writes neither settings nor an RRI file.
inline std::string EndWindowTest(TestPrompt& prompt) {
  SaveSettingsMode = 1;
  AutosaveRRIMode = 1;
  return prompt.Remove();
}

// The same, for tests that keep the prompt as a pointer: Begin in init(),
// End in cleanup().
struct PromptScope {
  TestPrompt prompt;
  platform::ScriptedPrompt* Begin() {
    prompt.Install();
    return prompt.get();
  }
  std::string End() { return prompt.Remove(false); }
};

// The bytes of a file; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// MIT-BIH records of the shared data.
inline std::filesystem::path MitdbFolder() {
  return std::filesystem::path(SHARED_DATA_DIR) / "mitdb";
}

// The point of the ECG chart at `tS` on its time axis, halfway up.
inline QPoint ECGPoint(TMainForm& form, double tS) {
  QCustomPlot* ecg = form.Chart2();
  return {static_cast<int>(std::lround(ecg->xAxis->coordToPixel(tS))),
          static_cast<int>(ecg->axisRect()->center().y())};
}

// Saves a picture of `w` as $BELVARO_SCREENSHOT_DIR/<folder's last name>/<name>
// when that variable is set.
inline void Shot(QWidget& w, const QString& folder, const QString& name) {
  const char* root = std::getenv("BELVARO_SCREENSHOT_DIR");
  if (!root) return;
  const auto dir =
      std::filesystem::path(root) / std::filesystem::path(folder.toStdString()).filename();
  std::filesystem::create_directories(dir);
  w.grab().save(QString::fromStdString((dir / name.toStdString()).string()));
}

// Runs the main window's modal dialogs of type W as a user would: shown
// (at `size` when valid), looked at (a screenshot when `shot` is set), then
// `act`; other dialogs are answered with `other`.
template <typename W>
void DriveDialog(TessinaStart& s, const QString& folder, QSize size, const QString& shot,
                 const std::function<void(W&)>& act, int other = QDialog::Rejected) {
  s.form->ExecDialog = [=](QDialog& d) {
    auto* w = qobject_cast<W*>(&d);
    if (!w) return other;
    if (size.isValid()) w->resize(size);
    w->show();
    QTest::qWait(20);
    if (!shot.isEmpty()) Shot(*w, folder, shot + ".png");
    act(*w);
    const int result = w->result();
    w->hide();
    return result;
  };
}

// Shows the window and loads MIT record 100 through the open dialog's MIT
// row and its reader; the RRI file goes to RRIsamples of the work folder.
inline void OpenRecord100(TessinaStart& s, platform::ScriptedPrompt& prompt) {
  s.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
  RRIPathIsECGPath = false;
  RRFolder = (s.dir / "RRIsamples").string();
  prompt.ChooseFile((MitdbFolder() / "100.hea").string(), RowOfInputKind(12));
  DriveDialog<TReaderWindow>(s, {}, QSize(), {}, [](TReaderWindow& w) { w.OKBtnClick(); });
  s.form->Open1Click();
}

}  // namespace prep::test
