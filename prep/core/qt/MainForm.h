#pragma once
// The main window of the file-preparation program: the RR series above a
// window of the ECG, the detection run that fills them, the RRI output and
// the launch of the analysis program.
//
// Readers plug in per input kind through RegisterFormatOpenHandler. A
// handler opens its reader; once the reader has written the temporary
// sample file (WorkFolder/Temp1.tmp, with SourceFileName, SourceFolder,
// RROutputFolder, RateFactor and the recording's date and start time set),
// the handler writes its settings section into SettingsIni(), sets
// ConverterMode to 7 and calls RRDClick(). Input kind 1 (the separated ADC
// channel, no filtering) calls RR() instead.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "prep/core/DetectionRun.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/Variable.h"
#include "shared/ExMessage.h"

class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemLine;
class QLabel;
class QFrame;
class QToolBar;
class QToolButton;
class QPushButton;
class QPlainTextEdit;
class QProgressBar;
class QMenu;

namespace platform {
class TMarkerDlgForm;
}

namespace prep {

class TYscDlgForm;
class TDialgForm;
class TDesktopForm;
class TRepositForm;

struct TTessinaStartup {
  char Edition = 'g';
  std::vector<std::string> Arguments;  // the command line without the program
  std::string FileVersion;             // "major.minor.patch"; empty: none
  // The work folder the start decided on and holds the lock of: the window
  // works there and decides no other, as a "ProgramDir" folder made or
  // removed since would lead it where the lock is not held.
  std::string HeldWorkFolder;
  // The folder of this program: where the analysis programs lie when the
  // registry names no folder for them.
  std::string ExecutableFolder;
  // One store per registry key under the maker key; null when there is none.
  std::function<std::unique_ptr<platform::TRegistry>(const std::string& key)> OpenRegistryKey;
  // What the start has said before the window (the lock's notice, the
  // folder's update): shown with the settings' messages in one box, of the
  // kind of the gravest.
  std::vector<std::string> Messages;
  platform::PromptKind MessagesKind = platform::PromptKind::Information;
};

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(const TTessinaStartup& input, QWidget* parent = nullptr);
  ~TMainForm() override;

  QAction* Command(const QString& name) const;
  // A tool button's place on the tool bar: hidden buttons are hidden here.
  QAction* ToolBarPlace(const QString& name) const;
  QWidget* Control(const QString& name) const;
  // Commands, tool bar places and controls by their names throw
  // std::logic_error for a name never given; these say whether there is one.
  bool HasCommand(const QString& name) const;
  bool HasControl(const QString& name) const;
  // The command, the control or both of that name (a tool button has both);
  // std::logic_error for a name that is neither.
  void SetEnabled(const char* name, bool enabled);
  // The command of that name; std::logic_error for a name never given.
  void SetChecked(const char* name, bool checked);

  // ---- Where the readers plug in ----
  // The format-open handler of an input kind (0..22); true means "show the
  // open dialog again" (the reader's "Back").
  using FormatOpenHandler = std::function<bool(TMainForm&)>;
  static void RegisterFormatOpenHandler(int kind, FormatOpenHandler handler);
  static bool FormatOpenHandlerRegistered(int kind);
  platform::TBiggerIniFile& SettingsIni() { return settingsIni_; }
  // The information box for a file that is not of the chosen format.
  void ExMessage(bool isPlaceholder, const std::string& formatText, const std::string& note,
                 const shared::TExampleFiles& examples);
  // The output path of a source file; redirects away from a read-only folder.
  std::string JeCD(const std::string& fileName, bool showMessage);
  bool OpenFromCommandLine() const { return openFromCommandLine_; }
  const std::string& CommandLineFile() const { return commandLineFile_; }
  void ClearOpenFromCommandLine() { openFromCommandLine_ = false; }

  // ---- Lifecycle ----
  void FormActivate();
  void FileExit();
  void Opcija();
  void Velikost();
  void NerediVidneUkaze();
  int ViewLayout() const { return viewLayout_; }

  // ---- File ----
  // Shows the open dialog and runs the chosen kind's format-open handler,
  // again and again while the handler asks for the dialog (a rejected file,
  // "Back"); an opening from the command line skips the first dialog.
  // Edited beats no file holds yet are offered for saving first; an opening
  // that ends without a new detection run (Back, Cancel, a failed
  // conversion) gives the recording on show back whole.
  void Open1Click();
  // Checks the menu item of InputFormat and stores it.
  void Vrstavhoda();
  // A "Default Input Format" item (row 1..23): that kind becomes the default
  // and the dialog opens at its row.
  void WClick(int row);
  // False when nothing may be handed over: an empty series, a failed write,
  // or a refused replacement of a file that does not hold the series on show.
  bool FileSave();
  void FileSaveAs();
  void SpeedButton1Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void Elapsed1Click();
  void Actual1Click();
  void HelpContents1Click();
  void About2Click();

  // ---- Options ----
  void Standard1Click();
  void Custom2Click();
  void Preferences1Click();
  TDesktopForm* DesktopForm() const { return desktop_; }
  // Colours, flags and gradients of a preset table on the charts; the
  // preferences dialog shows its working copy with it.
  void ApplyPresetToCharts(const PresetTable& table, std::int32_t zoomBorder,
                           std::int32_t zoomArea);

  // ---- Detection run ----
  void RRDClick(bool askFile = false);
  void RR();
  void PripraviGrafe();
  void FileNalozi();
  void maliEDI();
  void NaloziSource();

  // ---- Views ----
  enum class View { None, Separation, Detection, Editor, Viewer };
  View CurrentView() const { return view_; }
  void EDIClick();
  void DediClick();
  void FileNarisi();
  void NarisiCrtice();
  void NarisiDelRR();
  void Chart1MouseMove(const QPoint& pos);
  void Chart1MouseDown(Qt::MouseButton button, const QPoint& pos);
  void Unzoom1Click();
  void SbZoomClick();
  void BitBtn1Click();  // ECG zoom
  void BitBtn2Click();  // ECG unzoom
  void PageForward();   // ">>"
  void PageBack();      // "<<"
  void Yscale1Click();
  void ECGWindow1Click();
  void ECGWindow2Click();
  void Grid1Click();
  void Grid2Click();
  void Seconds1Click();
  void HMS1Click();

  // ---- Beat editing ----
  void Chart2MouseMove(const QPoint& pos);
  void Chart2MouseDown(Qt::MouseButton button, const QPoint& pos);
  void DodajNovega(float clickS);
  void ZbrisiNajblizjega(float clickS);

  // ---- Premature beats and turbulence ----
  void sbPVCClick();
  void NarisiPVC();
  void FirstbtClick();
  void PrevbtClick();
  void NextbtClick();
  void LastbtClick();
  void sbHRTClick();
  int PVCCount() const { return static_cast<int>(pvcList_.size()); }
  int PVCCurrent() const { return pvcCurrent_; }
  QCustomPlot* Chart4() const { return chart4_; }
  QCustomPlot* Chart5() const { return chart5_; }

  // ---- Repository ----
  void Open2Click();
  void Save1Click();
  void Clear1Click();
  TRepositForm* RepositForm() const { return repositForm_; }

  // ---- Event markers and ECG text export ----
  void sbShowMarClick();
  void NarisiMarkerje();
  void SpeedButton3Click();
  void FileSaveECGItemClick();
  platform::TMarkerDlgForm* MarkerDlgForm() const { return markerDlg_; }
  int MarkerLineCount() const { return static_cast<int>(markerLines_.size()); }

  double CursorTime() const { return cursorTime_; }
  const ECGWindow& LoadedECGWindow() const { return ecgWindow_; }
  double RecordDuration() const { return recordDuration_; }
  QCustomPlot* Chart1() const { return chart1_; }
  QCustomPlot* Chart2() const { return chart2_; }
  QCustomPlot* Chart3() const { return chart3_; }
  int BeatMarkCount() const { return static_cast<int>(beatMarks_.size()); }
  TYscDlgForm* YscDlgForm() const { return yscDlg_; }
  TDialgForm* DialgForm() const { return dialg_; }

  // ---- Seams for tests; the defaults start processes and open documents ----
  std::function<bool(const std::string& program, const std::vector<std::string>& args)>
      StartProgram;
  std::function<bool(const std::string& path)> OpenDocument;
  std::function<void(bool, const std::string&, const std::string&, const shared::TExampleFiles&)>
      ShowExMessage;
  // Modal dialogs run through these so that tests can fill and answer them.
  std::function<int(QDialog&)> ExecDialog;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate(const TTessinaStartup& input);
  // False when the window stays open.
  bool FormClose();
  void BuildMenus();
  void BuildToolBar();
  void BuildCharts();
  void BuildPanels();
  void ApplyEditionControls();
  void NapisiUvod();
  QAction* AddCommand(QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& shortcut = {});
  QAction* AddButton(const char* name, const QString& caption, const QString& hint,
                     QAction* command = nullptr);
  void Launch(int kind);
  // How a save of the RR series to RRIFileName ended.
  enum class SaveOutcome {
    Written,
    Kept,     // replacement refused; the file there holds the series on show
    Refused,  // replacement refused; the file there holds other beats
    Failed,   // nothing written, and the user was told why
  };
  SaveOutcome SaveRRI();
  bool WriteRRI(const std::string& file, std::string& error);
  // False, after saying why, when there is no series with RR intervals.
  bool SeriesToSave(const char* emptyMessage, const char* noSeriesMessage);
  // "Save RR Interval File?" with Yes, No and Cancel.
  platform::PromptAnswer AskToSaveRRI();
  // Asks about edited beats that no file holds yet; false: keep everything.
  bool EditsMayGo();
  // Saves the RR series at exit as AutosaveRRIMode says; false when the
  // window is to stay open: the question was cancelled, or the series could
  // not be written, or edited beats stay unsaved because replacing the file
  // was refused, and the user did not choose to close without saving them.
  bool SaveOnExit();
  // JeCD's place with whether anything can be written there.
  OutputPlace AnnouncedPlace(const std::string& fileName, bool showMessage);
  // What an opening resets of the recording on show, and its hand-over
  // files moved aside, until the opening ends.
  struct TKeptRecording {
    unsigned runs = 0;
    std::string rriFileName, currentRRFile, ecgFileName, sourceFileName, adcFileName,
        repositoryName, markerFileName, recordingDate, recordingStartTime, rrOutputFolder;
    bool startTimeKnown = false, fromRepository = false, editsUnsaved = false;
    int inputFormat = 0, converterMode = 0, beatCount = 0;
    double rateFactor = 1, wavDisplayDivisor = 1;
    TMarkerList markers;
    std::map<std::string, bool> enabled;
    std::vector<std::pair<std::string, std::string>> movedAside;  // file, where it waits
  };
  void KeepRecording();
  void EndOpening();
  bool CommandEnabled(const char* name) const;
  void RedrawPositionLine();
  // A change of the time axis format: everything drawn again on the new axis
  // from the beats in memory, edited or not, which stay as they are.
  void RedrawViews();
  bool OpenOnce();
  void CheckInputKindItem();
  void SetTimeAxisHMS(bool hms);
  void SetTimeOfDayAxis(bool actual);
  void AskECGWindow(int slot, int maximum);
  void SetTimeAxes();
  void ApplyRRYAxis();
  void UpdateReadouts();
  double X(double tS) const;
  std::string TimeLabel(double x) const;
  void SetECGRange(double lower, double upper);
  void AfterECGPage();
  void ReportRunError(const std::string& message);
  void EnableAfterLoad();
  bool MoveCrosshair(QCustomPlot* chart, QCPItemStraightLine* line, const QPoint& pos,
                     const char* readout);
  void BuildEditingControls();
  // Beats (s, ms) on `graph` at the axis mapping in force.
  void DrawBeats(QCPGraph* graph, const double* timesS, const double* rrMs, int count);
  void DrawEditedSeries();
  bool SearchPVC();
  void NarisiZoomRRI();
  void ClearTurbulenceMarks();
  void ShowTurbulenceLabels(bool average);
  std::string RepositoryEntryStem() const;
  void SaveWindowPlacement();
  void RestoreWindowPlacement();

  static std::map<int, FormatOpenHandler>& Handlers();

  std::function<std::unique_ptr<platform::TRegistry>(const std::string&)> openRegistryKey_;
  std::map<std::string, std::unique_ptr<platform::TRegistry>> registryStores_;
  RegistryAccess registry_;
  std::string executableFolder_;
  platform::TBiggerIniFile settingsIni_;
  bool settingsReleased_ = false;
  std::map<QString, QAction*> commands_;
  std::map<QString, QWidget*> controls_;
  std::map<QString, QAction*> toolbarActions_;  // the tool bar's places of the buttons

  QToolBar* speedBar_ = nullptr;
  QWidget* client_ = nullptr;
  QCustomPlot* chart1_ = nullptr;  // RR series
  QCustomPlot* chart2_ = nullptr;  // ECG window
  QCustomPlot* chart3_ = nullptr;  // detector
  QCustomPlot* chart4_ = nullptr;  // premature beats
  QCustomPlot* chart5_ = nullptr;  // turbulence
  QCPGraph* series1_ = nullptr;
  QCPGraph* series3_ = nullptr;
  QCPGraph* series4_ = nullptr;
  QCPGraph* series7_ = nullptr;
  QCPGraph* series5_ = nullptr;
  QCPGraph* ecg_ = nullptr;  // FastLineSeries1
  QCPGraph* series6_ = nullptr;
  std::vector<QCPItemLine*> beatMarks_;  // Series2
  QCPItemStraightLine* crosshair_ = nullptr;
  QFrame* panel5_ = nullptr;
  QFrame* panel8_ = nullptr;
  QFrame* uvod_ = nullptr;
  QFrame* uvod1_ = nullptr;
  QLabel* panel7_ = nullptr;
  QProgressBar* progress_ = nullptr;
  TYscDlgForm* yscDlg_ = nullptr;
  TDialgForm* dialg_ = nullptr;
  TDesktopForm* desktop_ = nullptr;
  TRepositForm* repositForm_ = nullptr;
  platform::TMarkerDlgForm* markerDlg_ = nullptr;
  QCPItemStraightLine* crosshair2_ = nullptr;
  QCPItemStraightLine* series8_ = nullptr;         // the premature beat shown
  std::vector<QCPItemStraightLine*> series9_;      // the premature beats averaged
  std::vector<QCPItemStraightLine*> markerLines_;  // the event markers
  QCPGraph* lineSeries1_ = nullptr;
  QCPGraph* lineSeries2_ = nullptr;
  QCPGraph* series10_ = nullptr;
  QCPGraph* series11_ = nullptr;
  QCPGraph* series12_ = nullptr;
  QCPGraph* series13_ = nullptr;
  QCPGraph* series15_ = nullptr;
  QCPGraph* series16_ = nullptr;
  QCPGraph* series17_ = nullptr;
  std::vector<int> pvcList_;
  int pvcCurrent_ = 0;

  int viewLayout_ = 0;
  View view_ = View::None;
  int currentMode_ = 0;
  double cursorTime_ = 0;
  double clockStart_ = 0;  // days
  double rrMin_ = 0, rrMax_ = 0;
  double recordDuration_ = 0;
  ECGWindow ecgWindow_;
  bool ecgZoomed_ = false;
  bool rrGrid_ = false, ecgGrid_ = false;
  int editorZoomFactor_ = 200, viewerZoomFactor_ = 140;
  bool openFromCommandLine_ = false;
  std::string commandLineFile_;
  // What the start has to say, said once the window is shown.
  std::string startBox_;
  platform::PromptKind startBoxKind_ = platform::PromptKind::Information;
  bool closing_ = false;
  // Beats inserted or removed since the series was loaded or last written.
  bool editsUnsaved_ = false;
  // The series as loaded (s, ms), which Series1 shows under the edited one:
  // the beat arrays hold the edits.
  std::vector<double> loadedTimesS_, loadedRRMs_;
  // Counts the detection runs started: an opening that saw none gives back
  // what it kept.
  unsigned runs_ = 0;
  std::unique_ptr<TKeptRecording> kept_;
};

}  // namespace prep
