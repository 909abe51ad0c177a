#pragma once
// "FFT": the spectrum of the analysed stretch with its band areas, ratios and
// result grid, the options that recompute it, text files and the report.
#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <memory>

#include "analysis/core/qt/AnalysisShell.h"
#include "analysis/spectral/FFTSpectrum.h"
#include "analysis/spectral/qt/SpectralWindow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QCPBars;
class QCPGraph;
class QCPItemStraightLine;
class QCPTextElement;
class QCustomPlot;
class QDialog;
class QLabel;
class QSpinBox;
class QTableWidget;
class QToolBar;
class QToolButton;
class QFrame;

namespace belvaro {

class TFFTAnForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TFFTAnForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TFFTAnForm() override;

  // One computation pass with the current settings.
  void NarisiFFT();
  // Settings from the common slots and the display preset.
  void Opcija();
  void GrafAxe();

  void YAxisScaleClick();
  void AreaLimitsClick();
  void SeyIndex1Click();
  void FileSaveAsItemClick();
  void ChartFFTMouseMove(const QPoint& pos);
  void sbResClick(bool down);
  // The report form of ReportPaper, filled.
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

  // Shows a dialog modally; tests replace it.
  std::function<int(QDialog&)> ExecDialog;

  TAnalysisShell* Shell() const { return shell_; }
  QAction* Command(const QString& name) const;
  QToolButton* Button(const QString& name) const;
  QCustomPlot* ChartFFT() const { return chart_; }
  QTableWidget* FFTStringGrid() const { return grid_; }
  QLabel* Label(const QString& name) const;
  QComboBox* ComboBox1() const { return comboWindow_; }
  QComboBox* ComboCalc() const { return comboCalc_; }
  QSpinBox* SpinEdit1() const { return spin_; }
  QCheckBox* AutoScaleBox(int kind) const;  // 1 amplitude, 2 RMS, 3 power

  TFFTSettings Settings;
  const TFFTPass& Pass() const { return pass_; }
  const TFFTSignal& Signal() const { return signal_; }
  const TSpectrumData& Spectrum() const { return spectrum_; }
  QCPBars* Series1() const { return series1_; }
  QCPGraph* Series2() const { return series2_; }
  QCPGraph* Series7() const { return series7_; }
  QCPGraph* AreaSeries(int band) const { return areas_[static_cast<std::size_t>(band)]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildChart();
  void BuildToolBar();
  void BuildPanel();
  void BuildMenus();
  void UpdateControls();
  void ApplyLook();
  void FillSeries();
  void FillGrid();
  void FillRatios();
  void PlaceGrid();
  void DrawCross(const QPoint& pos);
  void EraseCross();
  void SetChoice(const std::function<void()>& change);

  TAnalysisShell* shell_ = nullptr;
  TFFTSignal signal_;
  TFFTEngine engine_;
  TSpectrumData spectrum_;
  TFFTPass pass_;
  std::unique_ptr<TSpectralParts> parts_;
  QCustomPlot* chart_ = nullptr;
  QCPBars* series1_ = nullptr;
  QCPGraph* series2_ = nullptr;
  QCPGraph* series7_ = nullptr;
  std::array<QCPGraph*, BandCount> areas_{};
  QCPGraph* areaBase_ = nullptr;  // the axis bottom the areas fill to in decibels
  QCPItemStraightLine* crossV_ = nullptr;
  QCPItemStraightLine* crossH_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QFrame* panel3_ = nullptr;
  QFrame* panel10_ = nullptr;
  QComboBox* comboWindow_ = nullptr;
  QComboBox* comboCalc_ = nullptr;
  QSpinBox* spin_ = nullptr;
  std::array<QCheckBox*, 3> autoBoxes_{};
  bool dragging_ = false;
  QPoint dragStart_;
};

}  // namespace belvaro
