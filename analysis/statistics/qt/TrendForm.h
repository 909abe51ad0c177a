#pragma once
// The trend window: least-squares lines of the whole record, the analysed
// stretch and each time segment over the tachogram, their coefficients in
// the side panel, a measurement read-out per segment, the "TREND ANALYSIS"
// text file and the report.
#include <QMainWindow>
#include <array>
#include <memory>

#include "platform/qt/Report.h"

class QAction;
class QCheckBox;
class QCustomPlot;
class QCPBars;
class QCPGraph;
class QCPTextElement;
class QLabel;
class QToolButton;

namespace belvaro {

class TAnalysisShell;
class TLauncher;
class TNearestMarker;

// The view flags, with their common slots 48, 49, 50, 51 and 53.
enum TTrendView {
  TrendShowWhole,
  TrendShowSegments,
  TrendShowTachogram,
  TrendShowBars,
  TrendShowZoomed,
  TrendViewCount
};

class TTrendForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TTrendForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TTrendForm() override;

  TAnalysisShell& Shell() const { return *shell_; }
  QCustomPlot* Chart() const { return chart_; }
  bool Shows(TTrendView view) const { return show_[view]; }
  int NearestPoint() const { return nearest_; }
  QString LabelText(const QString& name) const;

  void Toggle(TTrendView view);  // the Show item
  void Grid1Click();
  void sbValuesClick(bool on);
  void sbRRClick(int viewMode);
  void CheckYAutoClick(bool checked);
  void Chart1MouseMove(const QPoint& pos);
  void FileSaveAsItemClick();
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

 private:
  void BuildChart();
  void BuildSidePanel(QWidget* panel);
  void BuildCommands();
  void DefinirajSerije();
  void NarisiTrend();
  void Opcija();
  void SetLeftRange();
  QLabel* Value(const QString& name) const;

  TAnalysisShell* shell_ = nullptr;
  QCustomPlot* chart_ = nullptr;
  QCPTextElement* title_ = nullptr;
  QCPGraph* series1_ = nullptr;  // measurement points
  QCPGraph* series2_ = nullptr;  // segment lines
  QCPGraph* series3_ = nullptr;  // whole record
  QCPGraph* series4_ = nullptr;  // RR tachogram
  QCPGraph* series5_ = nullptr;  // heart-rate tachogram
  QCPGraph* series6_ = nullptr;  // analysed stretch
  QCPBars* series7_ = nullptr;   // segment boundaries
  std::unique_ptr<TNearestMarker> marker_;

  std::array<bool, TrendViewCount> show_{};
  bool showGrid_ = false;
  std::array<QToolButton*, TrendViewCount> viewButtons_{};
  std::array<QAction*, TrendViewCount> viewItems_{};
  QAction* grid1_ = nullptr;
  QToolButton* sbValues_ = nullptr;
  QToolButton* sbRR_ = nullptr;
  QToolButton* sbHR_ = nullptr;
  QCheckBox* checkYAuto_ = nullptr;

  bool measureMode_ = false;
  bool savedTachogram_ = false, savedSegments_ = false;
  int lineWidth_ = 1;
  int nearest_ = -1;
};

}  // namespace belvaro
