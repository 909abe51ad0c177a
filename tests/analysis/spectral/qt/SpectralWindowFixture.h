#pragma once
// What the spectral window tests share: a fake main window that records the
// launches, the recording they open, scripted prompts, screenshots, file
// contents and the text of a report's PDF.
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
#include "analysis/core/qt/FakeLauncher.h"
#include "analysis/core/qt/MainFormFixture.h"
#include "analysis/spectral/SpectralFixture.h"
#include "platform/Prompt.h"
#include "platform/qt/Report.h"

namespace belvaro::testing {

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

// The report saved as `pdf`, a PNG of its page as folder/name.png, and its
// text as pdftotext lays it out.
inline QString ReportText(const platform::TReportLayout& report, const QString& pdf,
                          const QString& folder, const QString& name) {
  if (!platform::SaveReportPdf(report, pdf)) return {};
  QProcess::execute("pdftoppm", {"-png", "-r", "80", "-singlefile", pdf, folder + "/" + name});
  QProcess text;
  text.start("pdftotext", {"-layout", pdf, "-"});
  text.waitForFinished();
  return QString::fromUtf8(text.readAllStandardOutput());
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

inline void ShotInto(const QString& folder, QWidget* w, const QString& name) {
  Shot(w, folder, name);
}

inline std::string ReadWholeFile(const QString& path) { return ReadFile(path.toStdString()); }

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
  ShotInto(shotFolder, main.get(), shotName);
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

}  // namespace belvaro::testing
