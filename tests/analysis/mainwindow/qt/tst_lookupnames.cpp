// Every name that the analysis program's windows look up by name (commands,
// tool buttons, controls, labels, check boxes, graphs), read from their
// sources, resolves in the built window: a misspelt name in the code fails
// here instead of in front of the user.
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/DataEditorForm.h"
#include "analysis/mainwindow/qt/Desktops.h"
#include "analysis/mainwindow/qt/FakeLauncher.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/spectral/qt/ARAn.h"
#include "analysis/spectral/qt/CZFAn.h"
#include "analysis/spectral/qt/FFTAn.h"
#include "analysis/spectral/qt/LombAn.h"
#include "analysis/statistics/qt/HistForm.h"
#include "analysis/statistics/qt/ScatForm.h"
#include "analysis/statistics/qt/SegStatForm.h"
#include "analysis/statistics/qt/StatForm.h"
#include "analysis/statistics/qt/TrendForm.h"
#include "analysis/timefreq/TimeFreqFixture.h"
#include "analysis/timefreq/qt/FFTres.h"
#include "analysis/timefreq/qt/FFTseq.h"
#include "analysis/timefreq/qt/TFPanels.h"
#include "platform/Prompt.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/NamedLookupScan.h"

using namespace belvaro;

namespace {

// FIXTURE_DIR comes from the build. Four levels up from it is the source tree, whose .cpp files
// are scanned at test time.
const QString SourceRoot = QString(FIXTURE_DIR) + "/../../../..";

// Resolves one name through the window's own lookup; throws std::logic_error
// for a name the window does not have.
using Resolve = std::function<void(const QString& lookup, const QString& name)>;

// The names `files` hand to `lookups`, each resolved; a failure lists every
// name that did not resolve with its file and line.
void ResolveAll(const QStringList& files, const QStringList& lookups, const Resolve& resolve) {
  // Every failure is collected before verifying, so a single run reports all unresolved names at
  // once instead of stopping at the first one.
  QStringList missing;
  for (const QString& file : files) {
    // Each use found in the source carries the lookup called, the name passed to it, and its line.
    // Only the lookups listed in `lookups` are scanned.
    const auto uses = platform::testing::NamesLookedUp(SourceRoot + "/" + file, lookups);
    // If a file yields no names at all, the test fails here rather than passing without checking
    // anything.
    QVERIFY2(!uses.empty(), qPrintable(file + " names nothing to look up: moved or renamed?"));
    for (const auto& use : uses) {
      // Only std::logic_error is recorded as a missing name. Any other exception escapes the test.
      try {
        resolve(use.Lookup, use.Name);
      } catch (const std::logic_error& e) {
        missing << QString("%1:%2 %3(\"%4\"): %5")
                       .arg(file)
                       .arg(use.Line)
                       .arg(use.Lookup, use.Name, QString::fromUtf8(e.what()));
      }
    }
  }
  QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
}

// The command, tool button and (where it has labels) label lookups of a
// window or a shell; a window's own lookups fall back to its shell's.
template <class Form>
Resolve Lookups(Form& w) {
  // The form is captured by reference, so the returned Resolve must not outlive it. Each lookup is
  // called only for its throw, and void() discards the result. The "Label" branch is compiled only
  // for forms that have Label, so on other forms "Label" falls through to the throw.
  return [&w](const QString& lookup, const QString& name) {
    if (lookup == "Command") return void(w.Command(name));
    if (lookup == "Button") return void(w.Button(name));
    if constexpr (requires { w.Label(name); })
      if (lookup == "Label") return void(w.Label(name));
    throw std::logic_error("no lookup " + lookup.toStdString());
  };
}

// A record long enough for every window: 30 one-minute segments of a
// rhythm, with the shipped presets.
void LoadRecord() {
  // 30 × 120 values. The sine advances 2π × 0.05 per sample, a period of 20 samples, so the series
  // swings between 760 and 840.
  std::vector<double> rr(30 * 120);
  for (std::size_t i = 0; i < rr.size(); ++i)
    rr[i] = 800 + 40 * std::sin(2 * M_PI * 0.1 * 0.5 * static_cast<double>(i + 1));
  testing::LoadSeries(rr, 0.5);
  testing::LoadShippedPreferences(SourceRoot.toStdString());
  CurrentPreferenceSet = 1;
  YAutoScale = 1;
  DataFileTitle = "series.RRI";
  ViewStart = 0;
  // The view and the stretch end both cover the whole loaded series.
  StretchEndTime = ViewEnd = WindowEnd;
  SegmentLength = 60;
  FFTPoints = 128;
  // SegmentCount is derived from SegmentLength, so it has to be computed after that line.
  SegmentCount = CountSegments(SegmentLength);
}

template <class Form>
std::unique_ptr<Form> Open(testing::FakeLauncher& launcher) {
  auto w = std::make_unique<Form>(launcher);
  // The unique_ptr owns the window. Deleting on close as well would free it twice.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->resize(1200, 760);
  w->show();
  // Handles the events queued by resizing and showing before any lookup is made.
  QCoreApplication::processEvents();
  return w;
}

// A window that looks up only its shell's commands and buttons.
template <class Form>
void ResolveShellNames(testing::FakeLauncher& launcher, const QString& file) {
  auto w = Open<Form>(launcher);
  TAnalysisShell* shell = nullptr;
  // Some forms return their shell as a pointer and others as a reference. This branch takes its
  // address only in the reference case.
  if constexpr (std::is_pointer_v<decltype(w->Shell())>)
    shell = w->Shell();
  else
    shell = &w->Shell();
  ResolveAll({file}, {"Command", "Button"}, Lookups(*shell));
}

}  // namespace

class TestLookupNames : public QObject {
  Q_OBJECT

  testing::FakeLauncher launcher_;
  // One scripted prompt serves every test function. init installs it again each time through a new
  // ScopedPrompt.
  platform::ScriptedPrompt prompt_;
  std::unique_ptr<platform::ScopedPrompt> scoped_;

 private slots:
  void init() {
    scoped_ = std::make_unique<platform::ScopedPrompt>(prompt_);
    LoadRecord();
  }
  void cleanup() {
    // Flushes the deleteLater requests posted during the test while the scripted prompt is still
    // installed, and only then uninstalls the prompt.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scoped_.reset();
  }

  void mainWindowAndItsDialogs() {
    QTemporaryDir dir;
    auto form = testing::StartMainForm('a', testing::InstalledFolder(dir));
    ResolveAll(
        {"analysis/mainwindow/qt/MainForm.cpp", "analysis/mainwindow/qt/MainFormFile.cpp",
         "analysis/mainwindow/qt/MainFormLaunch.cpp", "analysis/mainwindow/qt/MainFormView.cpp"},
        {"Command", "Control"}, [&](const QString& lookup, const QString& name) {
          // Only Command and Control are scanned here, so any other lookup is resolved as Control.
          lookup == "Command" ? void(form->Command(name)) : void(form->Control(name));
        });
    // These sources call the lookups through a variable named `form`, so the scan looks for
    // "form.Command" and "form.Control", resolved against the same main window.
    ResolveAll(
        {"analysis/interchange/qt/ExpSettDlg.cpp", "analysis/interchange/qt/ImporterWindow.cpp"},
        {"form.Command", "form.Control"}, [&](const QString& lookup, const QString& name) {
          lookup == "form.Command" ? void(form->Command(name)) : void(form->Control(name));
        });
    TDesktopForm* desktops = form->DesktopForm();
    ResolveAll({"analysis/mainwindow/qt/Desktops.cpp"}, {"Control", "ColorButton"},
               [&](const QString& lookup, const QString& name) {
                 lookup == "Control" ? void(desktops->Control(name))
                                     : void(desktops->ColorButton(name));
               });
  }

  void shellAndSpectralWindows() {
    auto fft = Open<TFFTAnForm>(launcher_);
    ResolveAll({"analysis/shell/qt/AnalysisShell.cpp"}, {"Command", "Button"},
               Lookups(*fft->Shell()));
    ResolveAll({"analysis/spectral/qt/FFTAn.cpp"}, {"Command", "Button", "Label"}, Lookups(*fft));
    auto ar = Open<TARAnForm>(launcher_);
    ResolveAll({"analysis/spectral/qt/ARAn.cpp"}, {"Command", "Button", "Label"}, Lookups(*ar));
    auto lomb = Open<TLombAnForm>(launcher_);
    ResolveAll({"analysis/spectral/qt/LombAn.cpp"}, {"Command", "Button", "Label"}, Lookups(*lomb));
    auto czf = Open<TCZFanForm>(launcher_);
    ResolveAll({"analysis/spectral/qt/CZFAn.cpp"}, {"Command", "Button", "Label"}, Lookups(*czf));
  }

  void statisticsWindows() {
    auto hist = Open<THistForm>(launcher_);
    const Resolve shell = Lookups(*hist->Shell());
    // The histogram's own tool buttons and menu items carry their names.
    ResolveAll({"analysis/statistics/qt/HistForm.cpp"}, {"Command", "Button", "Named"},
               [&](const QString& lookup, const QString& name) {
                 // "Named" uses are resolved by searching the histogram's children for the name.
                 // Named receives that object, or null if no child has the name, together with the
                 // word used in its message.
                 if (lookup == "Command" || lookup == "Button")
                   shell(lookup, name);
                 else
                   platform::Named(hist->findChild<QObject*>(name), name, "control");
               });
    // These windows are checked only against their shells' command and button lookups.
    ResolveShellNames<TScatForm>(launcher_, "analysis/statistics/qt/ScatForm.cpp");
    ResolveShellNames<TSegStatForm>(launcher_, "analysis/statistics/qt/SegStatForm.cpp");
    ResolveShellNames<TStatForm>(launcher_, "analysis/statistics/qt/StatForm.cpp");
    ResolveShellNames<TTrendForm>(launcher_, "analysis/statistics/qt/TrendForm.cpp");
  }

  void timeFrequencyWindows() {
    LongTermEdition = true;
    SequentialDisplayKind = 5;
    // This window is built and set up with FormCreate instead of Open, after the edition flag and
    // display kind it is created for have been set.
    auto seq = std::make_unique<TFFTseqForm>(launcher_);
    seq->setAttribute(Qt::WA_DeleteOnClose, false);
    seq->resize(1100, 700);
    seq->FormCreate();
    const Resolve seqOwn = Lookups(*seq);
    ResolveAll({"analysis/timefreq/qt/FFTseq.cpp"}, {"Command", "Button", "Label", "Graph", "Box"},
               [&](const QString& lookup, const QString& name) {
                 if (lookup == "Graph")
                   seq->Graph(name);
                 else if (lookup == "Box")
                   seq->Box(name);
                 else
                   seqOwn(lookup, name);
               });
    // The panel lookups belong to the sequential window's panels, except SeriesGraph, whose names
    // are resolved as graphs of the sequential window itself.
    TTFPanels* panels = seq->Panels();
    ResolveAll({"analysis/timefreq/qt/TFPanels.cpp"},
               {"Check", "UpDown", "ColourButton", "ControlLabel", "SeriesGraph"},
               [&](const QString& lookup, const QString& name) {
                 if (lookup == "Check")
                   panels->Check(name);
                 else if (lookup == "UpDown")
                   panels->UpDown(name);
                 else if (lookup == "ColourButton")
                   panels->ColourButton(name);
                 else if (lookup == "ControlLabel")
                   panels->ControlLabel(name);
                 else
                   seq->Graph(name);
               });
    auto res = Open<TFFTresForm>(launcher_);
    const Resolve resOwn = Lookups(*res);
    ResolveAll({"analysis/timefreq/qt/FFTres.cpp"}, {"Command", "Button", "Box", "Label"},
               [&](const QString& lookup, const QString& name) {
                 if (lookup == "Box")
                   res->Box(name);
                 else
                   resOwn(lookup, name);
               });
  }

  void dataEditor() {
    auto editor = Open<TDataEditorForm>(launcher_);
    const Resolve shell = Lookups(*editor->Shell());
    ResolveAll({"analysis/mainwindow/qt/DataEditorForm.cpp"}, {"Control", "Command", "Button"},
               [&](const QString& lookup, const QString& name) {
                 if (lookup == "Control")
                   editor->Control(name);
                 else
                   shell(lookup, name);
               });
  }

  // A name no window gave stops at the lookup, naming it.
  void aMisspeltNameStopsWithItsName() {
    QTemporaryDir dir;
    auto form = testing::StartMainForm('a', testing::InstalledFolder(dir));
    // Reloads the record after starting the main window, so the analysis windows below are opened
    // on the same series as in the other tests.
    LoadRecord();  // the main window started afresh
    auto fft = Open<TFFTAnForm>(launcher_);
    LongTermEdition = true;
    SequentialDisplayKind = 5;
    auto seq = std::make_unique<TFFTseqForm>(launcher_);
    seq->FormCreate();
    // Each entry pairs a misspelt name's lookup with the text expected after "no " in the error,
    // so the wording of the error is checked exactly.
    const std::vector<std::pair<const char*, std::function<void()>>> lookups{
        {"command named \"Reslts1\"", [&] { fft->Command("Reslts1"); }},
        {"tool button named \"sbFFFT\"", [&] { fft->Shell()->Button("sbFFFT"); }},
        {"label named \"LabelLFH\"", [&] { fft->Label("LabelLFH"); }},
        {"command named \"Histogram\"", [&] { form->Command("Histogram"); }},
        {"control named \"Panel55\"", [&] { form->Control("Panel55"); }},
        {"graph named \"Series177\"", [&] { seq->Graph("Series177"); }},
        {"check box named \"CheckBox155\"", [&] { seq->Box("CheckBox155"); }},
        {"check box named \"CheckBox0\"", [&] { seq->Panels()->Check("CheckBox0"); }},
    };
    for (const auto& [message, lookup] : lookups) {
      try {
        lookup();
        // Reached only if the lookup did not throw, which means a misspelt name resolved.
        QFAIL(qPrintable(QString("resolved: ") + message));
      } catch (const std::logic_error& e) {
        QCOMPARE(QString(e.what()), QString("no ") + message);
      }
    }
  }
};

QTEST_MAIN(TestLookupNames)
#include "tst_lookupnames.moc"
