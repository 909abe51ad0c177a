#pragma once
// "Autoregressive Spectrum": the Burg spectrum of the analysed stretch with
// its band areas, ratios and result grid, the model order, units, scales,
// text files and the report it shares with the Lomb window.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/spectral/ARSpectrum.h"
#include "analysis/spectral/qt/SpectralWindow.h"
#include "analysis/spectral/qt/SpectrumView.h"

class QCheckBox;
class QCPGraph;
class QDialog;
class QLabel;
class QSpinBox;
class QToolButton;

namespace belvaro {

class TARAnForm : public TSpectralWindow {
  Q_OBJECT

 public:
  explicit TARAnForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TARAnForm() override;

  // The fit, the density and the bands with the current settings.
  void NarisiFFT();
  void Opcija();
  void GrafAxe();

  void YAxisScaleClick();
  void AreaLimitsClick();
  void SeyIndex1Click();
  void FileSaveAsItemClick();
  void ChartARMouseMove(const QPoint& pos);
  void sbResultsClick(bool down);
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

  TSpectrumView* View() const { return view_.get(); }
  QSpinBox* SpinEdit1() const { return spin_; }
  QCheckBox* CheckYAuto() const { return checkYAuto_; }
  QCPGraph* Series1() const { return series1_; }

  TARSettings Settings;
  const TARPass& Pass() const { return pass_; }

 private:
  void BuildToolBar();
  void BuildPanel();
  void BuildMenus();
  void UpdateControls();
  void SetChoice(const std::function<void()>& change);

  std::unique_ptr<TSpectrumView> view_;
  TARPass pass_;
  QCPGraph* series1_ = nullptr;
  QSpinBox* spin_ = nullptr;
  QCheckBox* checkYAuto_ = nullptr;
};

}  // namespace belvaro
