#pragma once
// The main window of the analysis program: an MDI frame whose children are
// the analysis windows, with the menus, tool bars and read-out panels of the
// edition.
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "analysis/core/ExMessage.h"
#include "analysis/core/Launchers.h"
#include "analysis/core/OpenFile.h"
#include "analysis/core/RRIFile.h"
#include "analysis/core/Startup.h"
#include "analysis/core/TachogramView.h"
#include "analysis/shell/qt/AnalysisShell.h"

class QMdiArea;
class QLabel;
class QToolBar;
class QToolButton;
class QCustomPlot;
class QFrame;
class QLineEdit;
class QCheckBox;
class QCPGraph;
class QCPItemStraightLine;
class QCPTextElement;
class QMenu;
class QUrl;

namespace platform {
class TRegistry;
class TMarkerDlgForm;
}  // namespace platform

namespace belvaro {

class TEdZoomDlgForm;
class TtSegDlgForm;
class TtSegFFTDlgForm;
class TYscDlgForm;
class TTimeDiagramChart;
class TPatientDlgForm;
using platform::TMarkerDlgForm;
class TDesktopForm;
struct TSegFFTState;

class TMainForm;
// The registered analysis windows (see TMainForm::RegisterAnalysisWindow).
std::map<AnalysisTarget, std::function<QWidget*(TMainForm&)>>& AnalysisFactoriesTable();

class TMainForm : public QMainWindow, public TLauncher {
  Q_OBJECT

 public:
  // Runs the whole start-up; registry may be null (tests use a memory one).
  TMainForm(const TStartupInput& input, std::unique_ptr<platform::TRegistry> registry,
            QWidget* parent = nullptr);
  ~TMainForm() override;
  // The last step of start-up: the messages of the settings and the file of
  // the command line. Runs once, when the window is first shown (tests that
  // never show the window call it).
  void FinishStartup();

  // A command (menu item or tool button) by its name, for the handlers of
  // other windows and for tests; std::logic_error for a name never given.
  QAction* Command(const QString& name) const;
  QWidget* Control(const QString& name) const;
  // Whether the window has that command or control in this edition.
  bool HasCommand(const QString& name) const;
  bool HasControl(const QString& name) const;

  void NerediVidneUkaze();
  void NerediNeVidneUkaze();
  void FileExit() override;
  void HelpContents1Click();

  // ---- What the analysis windows use (TLauncher) ----
  void Launch(AnalysisTarget target) override;
  void LaunchARFromLomb() override;
  void ReturnToTachogram() override { Timedomainplot1Click(); }
  void LaunchTimeFrequency() override { sbFFTseqClick(-1); }
  void RepaintTachogram() override;
  // The preference sets editor on `page`, filled from the current set.
  bool EditPreferences(int page) override;
  QCustomPlot* LogoChart() override { return logo_; }
  QAction* ResultsExportCommand() override { return Command("ExportResults2"); }

  // ---- Reports and small dialogs of the main window ----
  // The tachogram report: of the view when zoomed or paging, else of the
  // whole record with the patient record.
  std::unique_ptr<platform::TReportLayout> TachogramReportForm();
  void PrintForm1Click();     // print, with the printer dialog
  void FilePrintItemClick();  // preview
  void ChartEditor2Click();
  void PatientRecord1Click();
  void SpeedButton1Click();  // the event-marker list
  void About2Click();
  // Seams for the modal parts; the defaults show the real dialogs.
  std::function<void(bool isPlaceholder, const std::string& formatText, const std::string& note,
                     const TExampleFiles& examples)>
      ShowExMessage;
  std::function<void(const platform::TReportLayout&)> ShowReportPreview;
  std::function<bool(const platform::TReportLayout&)> PrintReport;
  // Opens a document with the desktop's viewer; false when none could.
  std::function<bool(const QUrl&)> OpenUrl;

  const TStartupState& StartupState() const { return state_; }

  // ---- Where later windows plug in ----
  // An analysis window, created with the main window as owner; it releases
  // itself and calls Timedomainplot1Click or another launcher when it leaves.
  using AnalysisFactory = std::function<QWidget*(TMainForm&)>;
  static void RegisterAnalysisWindow(AnalysisTarget target, AnalysisFactory factory);
  static bool AnalysisWindowAvailable(AnalysisTarget target);
  // The converter of an input kind 2..21: converts CurrentFileName into an RRI
  // file and names it in CurrentFileName; true means "show the open dialog again".
  using Importer = std::function<bool(TMainForm&)>;
  static void RegisterImporter(int kind, Importer importer);
  // The results export of the File menu: `settings` is the Export Settings
  // command, `exportResults` the export itself, which the close handler also
  // runs when the export and the export on exit are switched on.
  using ResultsExportHook = std::function<void(TMainForm&)>;
  static void RegisterResultsExport(ResultsExportHook settings, ResultsExportHook exportResults);
  void ExportResults1Click();
  void ExportResults2Click();

  // ---- Opening a data file ----
  void FileOpen() override;
  void FileNalozi();
  void HistoryListClick(const QString& fileName);
  void FileSaveAs();
  TRecentFiles RecentFiles() const { return TRecentFiles(registry_.get()); }

  // ---- Display preferences ----
  void Opcija();
  void Preferences1Click();  // page 1 of the Custom set
  void System1Click();       // the system page
  TDesktopForm* DesktopForm();
  // The live preview of page 1: slot of `set` shown on the tachogram.
  void PreviewTachogram(const PreferenceTable& set, int slot);
  void Standard1Click();
  void Presentation2Click();
  void Custom2Click();

  // ---- Tachogram ----
  void FileNarisi();
  void sbRRClick();
  void ShowRRClick();
  void ShowHRClick();
  void CheckYAutoClick();
  void Yscale1Click();
  void Seconds1Click();
  void HMS1Click();
  void Elapsed1Click();
  void Actual1Click();
  // The bookkeeping after each redraw, then the repaint; every command that
  // changes what is shown ends here.
  void Series1AfterDrawValues();
  void Chart1MouseMove(const QPoint& pos);
  void Chart1MouseDown(Qt::MouseButton button, const QPoint& pos);
  void NarisiMarkerje();
  void sbShowMarClick();
  void NarisiSegmente(int32_t segLen);
  void ShowTimeSegments1Click();
  void Grid1Click();
  void SaveAsBMP1Click();
  void CopytoClipboard1Click();
  void PrintPreview1Click();
  QCustomPlot* Chart1() const { return chart1_; }
  // The whole record, never shown: what the tachogram report copies.
  QCustomPlot* Chart2() const { return chart2_; }

  // ---- Zoom, paging, time segments ----
  void Zoom1Click();
  void Unzoom1Click();
  void sbEdZoomClick();
  void Activate1Click();
  void First1Click();
  void Next1Click();
  void Previous1Click();
  void Last1Click();
  void TimeSegments1Click();
  const TPaging& Paging() const { return paging_; }
  TEdZoomDlgForm* EdZoomDlgForm() const { return edZoomDlg_; }
  TtSegDlgForm* tSegDlgForm() const { return tSegDlg_; }
  TtSegFFTDlgForm* tSegFFTDlgForm() const { return tSegFFTDlg_; }
  TYscDlgForm* YscDlgForm() const { return yscDlg_; }

  // ---- Launchers ----
  void Statistics1Click();
  void EBars1Click();
  void Trend1Click();
  void Histogram1Click();
  void sbScatClick();
  void sbCZFClick();
  void sbLombClick();
  void ARClick();
  void FFT1Click();
  // The time-frequency window; button is the graph button (0..9) the command
  // sets down first, or -1 to take the buttons as they are.
  void sbFFTseqClick(int button = -1);
  void sbResClick();
  void sbDataEditorClick();
  void Timedomainplot1Click();
  void TimedomainNewplot();
  void TimedomainOldplot();
  void CloseWindow1Click(QWidget* form);
  void sbHRVresClick();
  // The analysis window shown, null when none.
  QMdiSubWindow* AnalysisSubWindow() const {
    return static_cast<QMdiSubWindow*>(analysisSub_.data());
  }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  // The menu bar shows the shown analysis window's menus in place of the main
  // window's own, as a child window's menus merge with their frame's; its
  // own bar is hidden. Only the commands in the bar answer their shortcuts,
  // so each shortcut has one owner.
  void MergeMenus(QMdiSubWindow* sub);
  void RestoreOwnMenus();
  // Takes down the analysis window shown (released, as when it is left).
  void ReleaseAnalysisWindow();
  void BuildToolBars();
  void BuildPanels();
  void ApplyEditionLayout();
  void ApplyViewModeControls();
  void NapisiUvod();
  void NarisiLogo();
  void Velikost();
  void VrstaVhoda(int kind);
  void UpdateCommands();
  void SetButtonVisible(const char* name, bool visible);
  void BuildReadout();
  void BuildCharts();
  void BuildDialogs();
  void ConnectCommands();
  void SetLabel(const char* name, const std::string& text);
  // The colour of a read-out field (marker, cursor and segment fields).
  void SetFieldColor(const char* name, const QColor& color);
  void ShowRangeTexts(const TRangeTexts& t);
  void ShowMarkerLabelsZero();
  void ClearCursorReadout();
  void ApplyXRange();
  void ApplyYAxis();
  void FillShownSeries();
  void ApplyAxisStyle();
  void SetPressed(const char* button, bool down);
  bool Pressed(const char* button) const;
  void UpdateHistoryMenu();
  bool RunImporter(int kind);
  void ShowNotAnRRIFile();
  void ShowFileStatus(const FileStatus& status);
  bool PassesLaunchCheck(AnalysisTarget target, bool refusalHidesWait = true);
  void RedrawKeepingView(const std::function<void()>& redraw);
  void LaunchWindow(AnalysisTarget target);
  void ResetLongTermButtons(AnalysisTarget target);
  void LongTermSegmentsRefresh(const TSegFFTState& s);
  void LoadWindowPlacement();
  void SaveWindowPlacement();
  QAction* AddCommand(QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& shortcut = {});
  QToolButton* AddButton(QToolBar* bar, const char* name, const QString& caption,
                         const QString& hint);

  std::unique_ptr<platform::TRegistry> registry_;
  TStartupState state_;
  std::map<QString, QAction*> commands_;
  std::map<QString, QWidget*> controls_;
  std::map<QString, QAction*> buttonActions_;
  QMdiArea* mdi_ = nullptr;
  QList<QAction*> ownMenus_;              // the main window's top-level menus
  QPointer<QObject> analysisSub_;         // the one analysis window (a QMdiSubWindow)
  QPointer<QObject> mergedBar_;           // its own (hidden) menu bar
  QList<QPointer<QAction>> mergedMenus_;  // its menus shown in the main bar
  QToolBar* speedBar_ = nullptr;
  QToolBar* speedLT_ = nullptr;
  QCustomPlot* chart1_ = nullptr;  // tachogram
  QCustomPlot* logo_ = nullptr;
  QFrame* uvod_ = nullptr;
  QFrame* uvod1_ = nullptr;
  QFrame* panel5_ = nullptr;   // cursor read-out
  QFrame* panel16_ = nullptr;  // wait panel of the Lomb program
  QLabel* label17_ = nullptr;
  QLineEdit* tsegEdit1_ = nullptr;
  QCustomPlot* chart2_ = nullptr;  // the whole record for the report
  std::unique_ptr<TTimeDiagramChart> overview_;
  TPatientDlgForm* patientDlg_ = nullptr;
  TMarkerDlgForm* markerDlg_ = nullptr;
  QToolBar* speedBarMar_ = nullptr;
  QCheckBox* checkYAuto_ = nullptr;
  QMenu* historyMenu_ = nullptr;
  QCPGraph* series1_ = nullptr;  // RR
  QCPGraph* series4_ = nullptr;  // heart rate
  QCPGraph* series6_ = nullptr;  // segment bars
  // The tachogram's points as FileNarisi found them; a graph holds them (a
  // long recording's are 16 MB per graph) only while it is shown.
  struct {
    int32_t count = 0;
    double start = 0, step = 0;  // time of point i: start + (i + 1) * step
    uint64_t version = 0;        // of the resampled series
  } drawn_;
  uint64_t seriesVersion_[2] = {};  // that series1_, series4_ hold
  QCPTextElement* title_ = nullptr;
  QCPItemStraightLine* cursorLine_ = nullptr;
  QCPItemStraightLine* marker1Line_ = nullptr;
  QCPItemStraightLine* marker2Line_ = nullptr;
  std::vector<QCPItemStraightLine*> eventLines_;
  std::function<QCPItemStraightLine*(const QColor&)> eventLineFactory_;
  TPaging paging_;
  TEdZoomDlgForm* edZoomDlg_ = nullptr;
  TtSegDlgForm* tSegDlg_ = nullptr;
  TtSegFFTDlgForm* tSegFFTDlg_ = nullptr;
  TYscDlgForm* yscDlg_ = nullptr;
  TDesktopForm* desktop_ = nullptr;
  bool fileLoaded_ = false;
  bool commandsLocked_ = false;  // while the Lomb program runs
  bool closing_ = false;
  bool startupFinished_ = false;
};

}  // namespace belvaro
