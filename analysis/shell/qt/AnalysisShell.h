#pragma once
// The command set every analysis window carries: menus and tool bar, display
// presets, preferences, help, About, chart export, print slide, chart editor,
// report preview and print with the report tachogram, and the navigation
// group with its guards. A window creates one TAnalysisShell over itself,
// sets the hooks of what is its own (preset application, main chart, report
// form) and adds its own menus and controls.
#include <QMainWindow>
#include <QObject>
#include <functional>
#include <map>
#include <memory>

#include "analysis/core/Navigation.h"
#include "platform/qt/Report.h"

class QAction;
class QCustomPlot;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QUrl;

namespace belvaro {

class TTimeDiagramChart;

// What an analysis window needs of the main window. The main window
// implements it; tests use a fake.
class TLauncher {
 public:
  virtual ~TLauncher() = default;
  // The main window's launcher of `target` (Statistics1Click, EBars1Click,
  // sbScatClick, FFT1Click, ...). Tachogram means Timedomainplot1Click.
  virtual void Launch(AnalysisTarget target) = 0;
  // The autoregressive window from the Lomb window: the main window first
  // takes down its Lomb wait panel and button look, which the Lomb launch set.
  virtual void LaunchARFromLomb() = 0;
  // Timedomainplot1Click: the tachogram view back.
  virtual void ReturnToTachogram() = 0;
  // sbFFTseqClick: the time-frequency window with SequentialDisplayKind.
  virtual void LaunchTimeFrequency() = 0;
  virtual void FileOpen() = 0;
  virtual void FileExit() = 0;
  // Repaints the main window's tachogram.
  virtual void RepaintTachogram() = 0;
  // The preference sets editor opened on `page`, filled from the current
  // set; false when cancelled.
  virtual bool EditPreferences(int page) = 0;
  // The logo chart copied into every report header (may be null).
  virtual QCustomPlot* LogoChart() = 0;
  // The main window's "Export Results" command, which every window's File
  // menu carries as it is (null: none).
  virtual QAction* ResultsExportCommand() { return nullptr; }
};

struct TAnalysisShellOptions {
  AnalysisTarget Own = AnalysisTarget::Statistics;  // checked item, sky-blue button
  int PreferencePage = 0;                           // 0: the window has no "Preferences"
  int PreviewBusyIndex = -1;                        // its PreviewBusy flag; -1: no report commands
  bool SaveAs = false;                              // the window has a text file ("&Save As...")
  bool ChartExport = true;                          // bitmap, clipboard, print slide
  bool ChartEditor = true;
  bool ReportTachogram = true;  // a hidden whole-record tachogram for the report
  bool PresetMenu = true;
  bool NavigationGroup = true;
  bool HideNavigationInLongTerm = false;  // the spectral and time-frequency windows
  bool LongSegmentTexts = false;          // the summary-statistics window's messages
  bool ResetDisplayKindOnReturn = false;  // SequentialDisplayKind := 0 before the tachogram
};

class TAnalysisShell : public QObject {
  Q_OBJECT

 public:
  TAnalysisShell(QMainWindow* window, TLauncher& launcher, TAnalysisShellOptions options);
  ~TAnalysisShell() override;

  // ---- Hooks of the window ------------------------------------------------
  // Opcija: applies the current preset's slots to the window's charts.
  std::function<void()> ApplyPreset;
  // Redraws or recomputes after a preset change.
  std::function<void()> Redraw;
  // The chart of bitmap, clipboard, print slide and chart editor.
  std::function<QCustomPlot*()> MainChart;
  // PrintForm1Click: the window's report form, filled.
  std::function<std::unique_ptr<platform::TReportLayout>()> PrintForm1Click;

  // ---- Seams for modal parts (defaults show the real dialogs) ---------------
  std::function<void(const platform::TReportLayout&)> ShowReportPreview;
  std::function<bool(const platform::TReportLayout&)> PrintReport;
  std::function<void(QCustomPlot*, const QString& title)> ShowChartPreview;
  std::function<bool(QCustomPlot*)> RunChartEditor;
  std::function<void()> RunPrinterSetup;
  std::function<bool(const QUrl&)> OpenUrl;
  std::function<void()> ShowAbout;
  // The segment count of the guard (the statistics engine's CountSegments).
  std::function<int32_t(int32_t segmentLength)> CountSegments;

  // ---- What the window builds on -----------------------------------------
  QMainWindow* Window() const { return window_; }
  // A command or menu by its name ("FileOpenItem", "Standard1", "sbFFT", ...);
  // std::logic_error for a name the shell never gave.
  QAction* Command(const QString& name) const;
  QToolButton* Button(const QString& name) const;
  // Whether this window has the command or tool button at all.
  bool HasCommand(const QString& name) const;
  bool HasButton(const QString& name) const;
  QMenu* FileMenu() const { return fileMenu_; }
  QMenu* OptionsMenu() const { return optionsMenu_; }
  QMenu* AnalyseMenu() const { return analyseMenu_; }
  // A menu of the window's own, placed before "&Options".
  QMenu* AddMenu(const QString& title, const QString& name);
  QToolBar* SpeedBar() const { return speedBar_; }
  // The hidden whole-record tachogram copied into the report (null when the
  // window has none).
  TTimeDiagramChart* ReportTachogram() const { return reportTachogram_.get(); }
  QCustomPlot* ReportTachogramChart() const { return reportChart_; }
  const TAnalysisShellOptions& Options() const { return options_; }
  // The warning row about RR intervals of 0 ms or less in the series (null
  // when the series holds none). It is placed under every tool bar of the
  // window when the window is first shown.
  QLabel* SeriesWarning() const { return seriesWarning_; }
  // A report form of ReportPaper with the common header (the main window's
  // logo chart), for PrintForm1Click to fill.
  std::unique_ptr<platform::TReportLayout> NewReportForm(const QString& caption,
                                                         const QString& title,
                                                         int previewZoomPercent = 100) const;

  // ---- Commands -----------------------------------------------------------
  void Opcija();
  void Standard1Click();
  void Presentation2Click();
  void Custom2Click();
  void Preferences1Click();
  void HelpContents1Click();
  void About1Click();
  void SaveAsBMP1Click();
  void CopytoClipboard1Click();
  void PrintPreview1Click();
  void FilePrintSetupItemClick();
  void ChartEditor2Click();
  void NarisiTimeDiagram();
  void sbPreviewClick();
  void SbPrintClick();
  // A navigation command: guard, launcher, release. Refused moves beep, show
  // their message and leave everything as it was; false then.
  bool Navigate(AnalysisTarget target);
  // The long-term group: SequentialDisplayKind := kind, the tachogram, the
  // time-frequency window; release.
  void LaunchLongTerm(int kind);
  void SbOpenClick();
  void Exit1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildFileMenu(QMenuBar* bar);
  void BuildOptionsMenu(QMenuBar* bar);
  void BuildAnalyseMenu(QMenuBar* bar);
  void BuildHelpMenu(QMenuBar* bar);
  void BuildToolBar();
  void BuildSeriesWarning();
  void SetPreset(int set);
  void Release();
  QAction* AddCommand(QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& shortcut = {});
  QToolButton* AddButton(const char* name, const QString& caption, const QString& hint,
                         const char* command);

  QMainWindow* window_;
  TLauncher& launcher_;
  TAnalysisShellOptions options_;
  std::map<QString, QAction*> commands_;
  std::map<QString, QToolButton*> buttons_;
  QMenu* fileMenu_ = nullptr;
  QMenu* optionsMenu_ = nullptr;
  QMenu* analyseMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QToolBar* speedBar_ = nullptr;
  QCustomPlot* reportChart_ = nullptr;
  std::unique_ptr<TTimeDiagramChart> reportTachogram_;
  QLabel* seriesWarning_ = nullptr;
  QToolBar* seriesWarningBar_ = nullptr;  // not yet placed while not null
  bool released_ = false;
};

}  // namespace belvaro
