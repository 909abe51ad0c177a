#pragma once
// "Lomb Periodogram": the periodogram of the analysed stretch's beats from the
// outside program add1, with its band areas, smoothed line, ratios and result
// grid, the options that rerun the program or redraw, text files and the
// report it shares with the autoregressive window.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/spectral/LombSpectrum.h"
#include "analysis/spectral/qt/SpectralWindow.h"
#include "analysis/spectral/qt/SpectrumView.h"

class QCheckBox;
class QComboBox;
class QCPGraph;
class QDialog;
class QLabel;
class QSpinBox;
class QToolButton;

namespace belvaro {

// The Lomb program the window starts: LombProgramName beside the running
// program. It is defined alone in LombProgram.cpp, so that a test program
// may link its own in its place (a stand-in program).
std::string LombProgramFile();

class TLombAnForm : public TSpectralWindow {
  Q_OBJECT

 public:
  explicit TLombAnForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TLombAnForm() override;

  // Reads the program's output and computes and draws everything on it.
  void NarisiFFT();
  // Runs the program again on the existing beat file with the current
  // options, then redraws.
  void IzracunajLomb();
  void Opcija();
  void GrafAxe();
  void NarediNeVidno();
  void NarediVidno();

  void YAxisScaleClick();
  void AreaLimitsClick();
  void SetIndex1Click();
  void FileSaveAsItemClick();
  void ChartLOMouseMove(const QPoint& pos);
  void sbResultsClick(bool down);
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

  TSpectrumView* View() const { return view_.get(); }
  QSpinBox* SpinEdit1() const { return spin_; }
  QComboBox* ComboCalc() const { return comboCalc_; }
  QCPGraph* Series1() const { return series1_; }
  QCPGraph* Series9() const { return series9_; }

  TLombSettings Settings;
  const TLombPass& Pass() const { return pass_; }
  // False when the last reading failed (nothing drawn).
  bool SpectrumValid() const { return valid_; }

 private:
  void BuildToolBar();
  void BuildPanel();
  void BuildMenus();
  void UpdateControls();
  void ClearSpectrum();
  // Starts add1 on the beat file in the program folder and waits for it;
  // false when it could not run, refused the input (after a message) or the
  // user stopped it.
  bool RunLomb();
  bool RunLombProgram();
  void SetChoice(const std::function<void()>& change);
  void SetPower(bool power);
  // Changes a program option and runs the program again with it.
  void RerunWith(const std::function<void()>& option);

  std::unique_ptr<TSpectrumView> view_;
  TLombPass pass_;
  bool valid_ = false;
  bool spectrumDrawn_ = false;  // LombSpectrumDrawn
  bool runFailed_ = false;      // the last run gave no output (and said why)
  std::string inputPath_;
  QCPGraph* series1_ = nullptr;
  QCPGraph* series9_ = nullptr;
  QSpinBox* spin_ = nullptr;
  QComboBox* comboCalc_ = nullptr;
  QCheckBox* checkBox2_ = nullptr;
  QCheckBox* checkYAuto_ = nullptr;
  QLabel* panel16_ = nullptr;
};

}  // namespace belvaro
