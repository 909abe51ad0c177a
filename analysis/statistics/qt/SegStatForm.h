#pragma once
// The segmented statistics window: per time segment the mean with its SD,
// the SD, RMSSD and pNN on a second axis, the tachogram and segment starts
// behind them, a values read-out and a two-segment t-test picked with the
// mouse, the text file and the report. In the long-term editions its panel
// leads on to the time-frequency displays.
#include <QMainWindow>
#include <array>
#include <memory>

#include "platform/qt/Report.h"

class QAction;
class QCheckBox;
class QCustomPlot;
class QCPBars;
class QCPErrorBars;
class QCPGraph;
class QCPItemText;
class QCPTextElement;
class QLabel;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace belvaro {

class TAnalysisShell;
class TLauncher;
class TNearestMarker;

// The eight display kinds, in the order of the tool bar.
enum TSegStatKind {
  SegShowMeanSD,
  SegShowMeanPlusSD,
  SegShowMean,
  SegShowTacho,
  SegShowStarts,
  SegShowSD,
  SegShowRMSSD,
  SegShowPNN,
  SegStatKindCount
};

class TSegStatForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TSegStatForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TSegStatForm() override;

  TAnalysisShell& Shell() const { return *shell_; }
  QCustomPlot* Chart() const { return chart_; }
  bool Shows(TSegStatKind kind) const { return show_[kind]; }
  int32_t SegmentCountShown() const { return count_; }
  int NearestPoint() const { return nearest_; }
  QString LabelText(const QString& name) const;

  // Commands (public so that tests drive them as the controls do).
  void Toggle(TSegStatKind kind);  // the "&Show" item
  void Grid1Click();
  void sbValuesClick(bool on);
  void sbtTestClick(bool on);
  void sbRRClick(int viewMode);
  void CheckSGAutoClick(bool checked);
  void RadioGroup2Click(int index);
  void Chart1MouseMove(const QPoint& pos);
  void Chart1MouseDown(const QPoint& pos, Qt::MouseButton button);
  void FileSaveAsItemClick();
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

 private:
  void BuildSidePanel(QWidget* panel);
  void BuildChart();
  void BuildCommands();
  void BuildLongTermPanel();
  void Opcija();
  void IzracunajGraf();
  void NarisiGraf();
  void ApplyModeEnabling(bool on);
  void ShowSegmentValues(int j);
  void ClearGroupMarks();
  QLabel* Value(const QString& name) const;

  TAnalysisShell* shell_ = nullptr;
  QCustomPlot* chart_ = nullptr;
  QCPTextElement* title_ = nullptr;
  QCPGraph* series1_ = nullptr;  // picking points
  QCPGraph* series2_ = nullptr;  // tachogram
  QCPBars* series3_ = nullptr;   // mean + SD bars
  QCPErrorBars* series3Error_ = nullptr;
  QCPGraph* series4_ = nullptr;  // mean +/- SD
  QCPErrorBars* series4Error_ = nullptr;
  QCPGraph* series5_ = nullptr;   // mean
  QCPGraph* series6_ = nullptr;   // SD
  QCPGraph* series7_ = nullptr;   // segment starts
  QCPGraph* series9_ = nullptr;   // RMSSD
  QCPGraph* series10_ = nullptr;  // pNN
  std::array<QCPItemText*, 2> groupMarks_{};
  std::unique_ptr<TNearestMarker> marker_;

  std::array<bool, SegStatKindCount> show_{};
  std::array<QToolButton*, SegStatKindCount> kindButtons_{};
  std::array<QAction*, SegStatKindCount> kindItems_{};
  QAction* grid1_ = nullptr;
  QToolButton* sbValues_ = nullptr;
  QToolButton* sbtTest_ = nullptr;
  QToolButton* sbRR_ = nullptr;
  QToolButton* sbHR_ = nullptr;
  std::vector<QToolButton*> longTermButtons_;
  QWidget* radioGroup2_ = nullptr;
  std::array<QRadioButton*, 3> radio_{};
  QSpinBox* nEdit1_ = nullptr;
  QCheckBox* checkSGAuto_ = nullptr;
  QStackedWidget* sidePages_ = nullptr;
  QWidget* panel13_ = nullptr;

  bool ready_ = false;  // SegStatReady
  bool measureMode_ = false;
  bool tTestMode_ = false;
  bool savedTacho_ = false;
  bool showGrid_ = false;
  bool leavingByExit_ = false;
  int lineWidth_ = 1;
  int64_t firstSegment_ = 0;
  int32_t count_ = 0;
  int nearest_ = -1;
  QPoint lastMousePos_;
  double leftLo_ = 0, leftHi_ = 1;
};

}  // namespace belvaro
