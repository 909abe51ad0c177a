#pragma once
// What the spectral window tests share: a fake main window that records the
// launches, the recording they open, the standard bands and colours, scripted
// prompts, screenshots, file contents and the text of a report's PDF.
#include <qcustomplot.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/core/Editions.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/mainwindow/qt/FakeLauncher.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/spectral/SpectralFixture.h"
#include "platform/Prompt.h"
#include "platform/qt/Report.h"

namespace belvaro::testing {

// The source tree, where data/RRIsamples and the reference files are.
inline const std::string SourceRoot = std::string(FIXTURE_DIR) + "/../../../..";

inline void Shot(QWidget* w, const QString& folder, const QString& name) {
  QDir().mkpath(folder);
  w->grab().save(folder + "/" + name + ".png");
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string ReadFile(const QString& path) { return ReadFile(path.toStdString()); }

// The text of a PDF as pdftotext lays it out.
inline QString PdfText(const QString& pdf) {
  QProcess text;
  text.start("pdftotext", {"-layout", pdf, "-"});
  text.waitForFinished();
  return QString::fromUtf8(text.readAllStandardOutput());
}

// The report saved as `pdf`, a PNG of its page as folder/name.png, and its
// text as pdftotext lays it out; empty when the PDF cannot be saved.
inline QString ReportText(const platform::TReportLayout& report, const QString& pdf,
                          const QString& folder, const QString& name) {
  if (!platform::SaveReportPdf(report, pdf)) return {};
  QProcess::execute("pdftoppm", {"-png", "-r", "80", "-singlefile", pdf, folder + "/" + name});
  return PdfText(pdf);
}

// The bands every window test starts from (ULF and VHF off), and preference
// set 1 chosen with the tachogram's colours; the set is returned for the
// window's own colours.
inline PreferenceTable& SetStandardBandsAndTachogram() {
  BandLow = {0.0, 0.003, 0.04, 0.15, 0.4};
  BandHigh = {0.003, 0.04, 0.15, 0.4, 1.0};
  BandEnabled = {false, true, true, true, false};
  CurrentPreferenceSet = 1;
  auto& set = PreferenceTables[1];
  Slot(set, Preset::Tachogram::Plot) = 0x800000;
  Slot(set, Preset::Tachogram::Panel) = 0xFFFFFF;
  Slot(set, Preset::Tachogram::PlotBack) = 0xF8F8F8;
  Slot(set, Preset::Tachogram::Grid) = 0xC0C0C0;
  return set;
}

// A file of data/RRIsamples (or a path from there) whole in edition 'a', the
// tachogram's view on the whole record.
inline bool OpenSampleForWindows(const std::string& file, const std::string& root) {
  if (!LoadSampleRecord(file, root)) return false;
  DataFileTitle = file.substr(file.rfind('/') + 1);
  DecodeEdition('a');
  SamplingInterval = 0.5;
  ViewStart = 0;
  ViewEnd = RecordDuration;
  YAutoScale = 1;
  return true;
}
inline bool OpenSample100ForWindows(const std::string& root) {
  return OpenSampleForWindows("100.RRI", root);
}
// The reference sine series (make_reference_sine.py).
inline bool OpenReferenceSineForWindows(const std::string& root) {
  return OpenSampleForWindows("../../tests/analysis/spectral/reference_sine.RRI", root);
}

// Scripted prompts of one test function: Start in init, Stop in cleanup.
class TTestPrompts {
 public:
  void Start() {
    scoped_.reset();
    prompt_ = std::make_unique<platform::ScriptedPrompt>();
    scoped_ = std::make_unique<platform::ScopedPrompt>(*prompt_);
  }
  // True when nothing went wrong with the script.
  bool Stop() {
    const bool clean = prompt_->Failures().empty();
    scoped_.reset();
    return clean;
  }
  platform::ScriptedPrompt* operator->() const { return prompt_.get(); }

 private:
  std::unique_ptr<platform::ScriptedPrompt> prompt_;
  std::unique_ptr<platform::ScopedPrompt> scoped_;
};

// What the result grid hides of a chart, described; empty when nothing. The
// grid hides a data point of a shown line or area series when the point lies
// in the grid's columns at or above its bottom edge (an area fills down
// from its points), and the value axis when it reaches left of the plot.
inline QString GridCovers(const QWidget& grid, QCustomPlot& chart) {
  const QRect g = grid.geometry();
  if (g.left() < chart.axisRect()->left())
    return QString("the value axis: grid left %1, plot left %2")
        .arg(g.left())
        .arg(chart.axisRect()->left());
  for (int i = 0; i < chart.graphCount(); ++i) {
    QCPGraph* graph = chart.graph(i);
    if (!graph->visible()) continue;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
      if (!graph->keyAxis()->range().contains(it->key)) continue;
      const double x = graph->keyAxis()->coordToPixel(it->key);
      const double y = graph->valueAxis()->coordToPixel(it->value);
      if (x >= g.left() && x <= g.right() && y <= g.bottom())
        return QString("%1 at (%2, %3) px under the grid %4, %5 .. %6, %7")
            .arg(graph->name())
            .arg(x)
            .arg(y)
            .arg(g.left())
            .arg(g.top())
            .arg(g.right())
            .arg(g.bottom());
    }
  }
  return {};
}

// The result grid of a window with a spectrum view hides nothing of its
// chart; a screenshot as folder/name.png.
template <typename Form>
void CheckGridInSight(Form& form, const QString& folder, const QString& name) {
  QVERIFY(form.View()->Grid()->isVisible());
  const QString hidden = GridCovers(*form.View()->Grid(), *form.View()->Chart());
  QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
  Shot(&form, folder, name);
}

// The window shown at the size of the screenshots.
template <typename Form>
Form* Shown(Form* form) {
  form->resize(1200, 760);
  form->show();
  QCoreApplication::processEvents();
  return form;
}

// The main window started on a copy of 100.RRI with the shipped presets:
// `launch` opens the window, `check` looks at it, a screenshot of the main
// window is saved, and the tachogram command must release the window.
template <typename Form>
void CheckOpenedFromMainWindow(const std::string& root, const QString& shotFolder,
                               const QString& shotName,
                               const std::function<void(TMainForm&)>& launch,
                               const std::function<void(Form&)>& check) {
  QTemporaryDir dir;
  const std::string folder = InstalledFolder(dir);
  const std::string data = folder + "/100.RRI";
  std::filesystem::copy_file(root + "/data/RRIsamples/100.RRI", data);
  auto main = StartMainForm('a', folder, {data});
  main->resize(1280, 800);
  main->show();
  QCoreApplication::processEvents();
  launch(*main);
  QCoreApplication::processEvents();
  auto* form = main->findChild<Form*>();
  QVERIFY(form);
  check(*form);
  Shot(main.get(), shotFolder, shotName);
  form->Command("sbTD")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!main->findChild<Form*>());
  main->close();
}

// A navigation button calls the main window's launcher and releases the
// window.
template <typename Form>
void CheckNavigationReleases(Form* shown, FakeLauncher& launcher, const char* button) {
  QPointer<Form> form(shown);
  form->Command(button)->trigger();
  QCOMPARE(launcher.calls.back(), std::string("launch ") + button);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(form.isNull());
}

// The state every window test keeps: the fake main window and the scripted
// prompts, fresh for each test function, and the window shown on them.
template <typename Form>
class TWindowTest {
 protected:
  void StartTest() {
    launcher_ = FakeLauncher();
    prompt_.Start();
  }
  // The whole of 100.RRI open with the window's own settings, then a fresh
  // start; false when the recording cannot be read.
  bool StartOnSample100(void (*settings)()) {
    if (!OpenSample100ForWindows(SourceRoot)) return false;
    settings();
    StartTest();
    return true;
  }
  bool StopTest() { return prompt_.Stop(); }
  Form* NewForm() { return Shown(new Form(launcher_)); }

  TTestPrompts prompt_;
  FakeLauncher launcher_;
};

}  // namespace belvaro::testing
