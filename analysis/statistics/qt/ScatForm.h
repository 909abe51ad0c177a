#pragma once
// "Poincare Plot": RRn+1 over RRn for the analysed stretch with the identity
// line, the SD1 and SD2 axes, the SD ellipse and the descriptors; its text
// files and report.
#include <QMainWindow>
#include <memory>

#include "analysis/statistics/Poincare.h"
#include "platform/qt/Report.h"

class QCheckBox;
class QCPCurve;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QSpinBox;
class QToolButton;

namespace belvaro {

class TAnalysisShell;
class TChartCross;
class TLauncher;

class TScatForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TScatForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TScatForm() override;

  TAnalysisShell* Shell() const { return shell_; }
  const TPoincareValues& Values() const { return values_; }

  void NafilajSerije();
  void NarisiGraf();
  void Velikost();
  void ToggleView(int which, bool on);  // 0 points, 1 slope, 2 SD, 3 ellipse, 4 grid
  void SpinEdit1Change(int size);
  void CheckSGAutoClick();
  void ChartMouseMove(const QPoint& pos);
  void FileSaveAsItemClick();
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

  QCustomPlot* Chart3 = nullptr;
  QCPGraph* Series1 = nullptr;  // points
  QCPGraph *Series2 = nullptr, *Series10 = nullptr, *Series3 = nullptr, *Series4 = nullptr;
  QCPCurve *Series5 = nullptr, *Series7 = nullptr, *Series8 = nullptr, *Series9 = nullptr;
  QCheckBox* CheckSGAuto = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QLabel* CursorX = nullptr;  // "RRn (ms)"
  QLabel* CursorY = nullptr;  // "RRn+1 (ms)"

  // The value box of a result caption ("SD1 (ms)", "CSI", "SEE", ...).
  QLabel* ValueBox(const QString& caption) const;

 protected:
  // The plot follows the size of the room it is placed in.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Opcija();
  void ShowValues();

  TAnalysisShell* shell_ = nullptr;
  QWidget* plotArea_ = nullptr;
  QWidget* panel3_ = nullptr;
  std::array<bool, 5> view_{};  // points, slope, SD, ellipse, grid
  bool crossLine_ = false;
  std::unique_ptr<TChartCross> cross_;
  std::array<QAction*, 5> viewActions_{};
  std::array<QToolButton*, 4> viewButtons_{};
  std::vector<std::pair<QString, QLabel*>> boxes_;
  TPoincareValues values_;
};

}  // namespace belvaro
