#pragma once
// "CZF Analysis": the variogram of the analysed stretch with its band areas,
// sums, shares and ratios, the FFT/CZF ratios, text files, the report and the
// link to the method document.
#include <QMainWindow>
#include <QPoint>
#include <array>
#include <functional>
#include <memory>

#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/spectral/CZFDisplay.h"
#include "analysis/spectral/qt/SpectralWindow.h"

class QAction;
class QCheckBox;
class QCPGraph;
class QCPItemStraightLine;
class QCPTextElement;
class QCustomPlot;
class QDialog;
class QFrame;
class QLabel;
class QToolButton;

namespace belvaro {

class TCZFanForm : public TSpectralWindow {
  Q_OBJECT

 public:
  explicit TCZFanForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TCZFanForm() override;

  // The variogram, the length test, the sums, the panel and the store.
  void IzracunajCZF();
  // The chart: curve, band areas, title, foot and axes.
  void NarisiCZF();
  // Settings from the common slots and the display preset.
  void Opcija();
  void GrafAxe();

  void YAxisScaleClick();
  void AreaLimitsClick();
  void Grid1Click();
  void View2Click();
  void sbAreaPlotClick(bool down);
  void CheckYAutoClick(bool checked);
  void FileSaveAsItemClick();
  void ChartCZFMouseMove(const QPoint& pos);
  // The link "click here.": the method document of the program folder.
  void mxLinkLabel2Click();
  // The report form of ReportPaper, filled.
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

  QCustomPlot* ChartCZF() const { return chart_; }
  QFrame* Panel8() const { return panel8_; }
  QCheckBox* CheckYAuto() const { return checkYAuto_; }
  QCPGraph* Series1() const { return series1_; }
  // Band 0 VLF (Series2), 1 LF (Series3), 2 HF (Series4).
  QCPGraph* AreaSeries(int band) const { return areas_[static_cast<std::size_t>(band)]; }
  QString ChartTitle() const;
  QString ChartFoot() const;

  TCZFSettings Settings;
  const TCZFVariogram& Variogram() const { return variogram_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildChart();
  void BuildPanel();
  void BuildRatioPanel();
  void BuildMenus();
  void BuildToolBar();
  void ApplyLook();
  void CenterPanel8();
  void EraseCross();
  QLabel* ValueLabel(QWidget* parent, const char* name);

  TCZFVariogram variogram_;
  QCPTextElement* title_ = nullptr;
  QCPTextElement* foot_ = nullptr;
  QCheckBox* checkYAuto_ = nullptr;
  QCustomPlot* chart_ = nullptr;
  QCPGraph* series1_ = nullptr;
  std::array<QCPGraph*, 3> areas_{};
  QCPItemStraightLine* crossV_ = nullptr;
  QFrame* panel8_ = nullptr;
  QFrame* panel3_ = nullptr;
  QFrame* panel9_ = nullptr;
};

}  // namespace belvaro
