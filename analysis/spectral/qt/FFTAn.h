#pragma once
// "FFT": the spectrum of the analysed stretch with its band areas, ratios and
// result grid, the options that recompute it, text files and the report.
#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <map>
#include <memory>

#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/spectral/FFTSpectrum.h"
#include "analysis/spectral/qt/SpectralWindow.h"
#include "analysis/spectral/qt/SpectrumView.h"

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

class TFFTAnForm : public TSpectralWindow {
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

  QCustomPlot* ChartFFT() const { return chart_; }
  QTableWidget* FFTStringGrid() const { return grid_->Table(); }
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
  void EraseCross();
  void SetChoice(const std::function<void()>& change);
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption, bool checkable,
                   const std::function<void()>& change);
  // A tool button of SpeedBarF: a toggle reports its new state, a plain
  // button its click.
  QToolButton* AddTool(const char* name, const QString& caption, const QString& hint, bool toggle,
                       const std::function<void(bool)>& clicked);

  TFFTSignal signal_;
  TFFTEngine engine_;
  TSpectrumData spectrum_;
  TFFTPass pass_;
  QToolBar* speedBarF_ = nullptr;
  QCustomPlot* chart_ = nullptr;
  QCPTextElement* title_ = nullptr;
  QCPTextElement* foot_ = nullptr;
  QCPBars* series1_ = nullptr;
  QCPGraph* series2_ = nullptr;
  QCPGraph* series7_ = nullptr;
  std::array<QCPGraph*, BandCount> areas_{};
  QCPGraph* areaBase_ = nullptr;  // the axis bottom the areas fill to in decibels
  std::unique_ptr<TCrossCursor> cross_;
  TResultGrid* grid_ = nullptr;
  QFrame* panel3_ = nullptr;
  QFrame* panel10_ = nullptr;
  QComboBox* comboWindow_ = nullptr;
  QComboBox* comboCalc_ = nullptr;
  QSpinBox* spin_ = nullptr;
  std::array<QCheckBox*, 3> autoBoxes_{};
};

}  // namespace belvaro
