#pragma once
// "Histogram": the distribution of the RR intervals or the heart rate of the
// analysed stretch with bars, frequency line, fitted normal curve, statistics
// marks, class table and results; its text file and report.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

#include "analysis/statistics/Histogram.h"
#include "platform/qt/Report.h"

class QCheckBox;
class QCPBars;
class QCPGraph;
class QCPItemText;
class QCustomPlot;
class QLabel;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace belvaro {

class TAnalysisShell;
class TChartCross;
class TLauncher;

class THistForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit THistForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~THistForm() override;

  TAnalysisShell* Shell() const { return shell_; }
  const THistogramResult& Result() const { return result_; }

  // A refused computation is said to the user unless `sayRefusal` is off.
  void IzracunajHist(bool sayRefusal = true);
  void NarisiHist();  // view-state update
  void sbRRClick(bool heartRate);
  void CheckYAutoClick();
  void SetBarWidth1Click();
  void SpinEdit1Change(int percent);
  // Bars and line: 0 "&Bar", 1 "&Line", 2 "B&oth", 3 "&None".
  void PlotKind(int kind);
  void ChartMouseMove(const QPoint& pos);
  void FileSaveAsItemClick();
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

  // The class-width dialog, modal; false when cancelled. Tests replace it.
  std::function<bool(double& width)> RunClassWidthDialog;

  QCustomPlot* ChartHist = nullptr;
  QCPBars* Series1 = nullptr;   // bars
  QCPGraph* Series5 = nullptr;  // frequency line
  QCPGraph* Series2 = nullptr;  // fitted curve
  QCPGraph* Series3 = nullptr;  // lifts the left axis to 1.2 H
  QCPBars* Series4 = nullptr;   // statistics marks
  QTableWidget* SGrid1 = nullptr;
  QCheckBox* CheckYAuto = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QLabel *LabelMean = nullptr, *LabelSigma = nullptr, *LabelMode = nullptr, *LabelMedian = nullptr,
         *LabelX1 = nullptr, *LabelSkew = nullptr, *LabelKurt = nullptr, *LabelIndex = nullptr,
         *LabelFreq = nullptr, *LabelY = nullptr, *LabelX2 = nullptr;
  QToolButton *sbRR = nullptr, *sbHR = nullptr;

 private:
  void Opcija();
  void SetRange(double lo, double hi);
  void ShowMarks(bool visible);
  QToolButton* AddToggle(const char* name, const QString& caption, const QString& hint);
  QAction* AddGraphItem(QMenu* menu, const char* name, const QString& caption, bool checkable);

  TAnalysisShell* shell_ = nullptr;
  THistogramResult result_;
  std::vector<QCPItemText*> marks_;
  std::unique_ptr<TChartCross> cross_;
  std::map<QString, QToolButton*> toggles_;
  std::map<QString, QAction*> items_;
  bool presetApplied_ = false;
};

}  // namespace belvaro
