#pragma once
// The time-frequency window: the sequential FFT of the analysed stretch as
// waterfall, surface and contour charts and as trend graphs of the segment
// results (band powers, peak frequencies, ratios, Poincaré values), one kind
// at a time or four in a grouped view. Every chart draws from one series
// model, which the data export writes as it stands.
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/timefreq/Chart3D.h"
#include "analysis/timefreq/SeqFFT.h"
#include "analysis/timefreq/TFSeries.h"
#include "analysis/timefreq/qt/TFChartHost.h"
#include "analysis/timefreq/qt/TFPanels.h"

class QAction;
class QCheckBox;
class QComboBox;
class QCPAxis;
class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;
class QDialog;
class QLabel;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace platform {
class TChartDrawable;
}

namespace belvaro {

class TChart3D;
class TIsoLineLayer;

class TFFTseqForm : public QMainWindow, public TTFChartHost {
  Q_OBJECT

 public:
  explicit TFFTseqForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TFFTseqForm() override;

  // The creation steps, after the constructor has built the controls, so
  // that a derived window's hooks take part.
  void FormCreate();

  // ---- Hooks of the saved control states ----------------------------------
  // Applies the current preset and the saved control states.
  virtual void Opcija();
  // Writes the control states back; run on every way out of the window.
  virtual void ShraniNastavitve();

  // ---- Computation --------------------------------------------------------
  void SeqFFT();
  void Data2Series();
  void GrafAxe();
  void Graf567Axe();
  void NarisiSegmente();
  void SerijeChartiPaneli();
  void Velikost();
  int ComputeCount() const { return computeCount_; }
  const TSeqFFTRun& Run() const override { return run_; }
  const TSeqFFTSettings& Settings() const override { return settings_; }

  // ---- Window state (each applies its effect) ---------------------------------
  void ComboBox1Change(int windowKind);
  void sbAClick();
  void sbPClick();
  void sbsmootPlotClick(bool down);
  void Edit14Change(int smoothIndex);
  void AreaLimitsClick();
  void RadioGroup1Click(int item);  // units: 0 absolute, 1 normalised
  void RadioGroup2Click(int item);  // SD units of the Poincaré kind
  void cbprcClick(bool checked);    // "% scale"
  void sbRRClick(bool rr);
  // The graph handlers sbWFClick .. sbPCClick (kind 1..9; 10 shows nothing).
  void ShowKind(int kind);
  void sb4grClick() { ShowKind(8); }
  // Selector n (1..4) of the grouped view; false, with the warning, when
  // another selector shows that item already.
  bool SetGroupItem(int n, int item);
  int GroupItem(int n) const override { return groupItems_[static_cast<std::size_t>(n - 1)]; }
  void SetDefaultFormat(int format);  // 1 text, 2 Excel
  // A check box of the panels by its name ("CheckBox51", "cbprc", ...).
  bool Box(const QString& name) const;
  void SetBox(const QString& name, bool checked);

  // ---- File commands --------------------------------------------------------
  void SaveAsBMP1Click();
  void CopytoClipboard1Click();
  void ExportData1Click();
  void PrintSlide1Click();
  void ChartEditor2Click();

  // ---- Navigation ---------------------------------------------------------
  void Timedomainplot1Click();
  void sbStatClick();
  void sbResClick();
  void SbOpenClick();
  void FileExitItemClick();

  // ---- What the reports and tests reach -------------------------------------
  TAnalysisShell* Shell() const override { return shell_; }
  QAction* Command(const QString& name) const;
  QToolButton* Button(const QString& name) const;
  QLabel* Label(const QString& name) const;
  TChart3D* Chartwf() const { return chartwf_; }
  TChart3D* Chartsur() const { return chartsur_; }
  QCustomPlot* ChartCon1() const { return chartCon1_; }
  QCustomPlot* ChartCon2() const { return chartCon2_; }
  QCustomPlot* ChartPower() const { return chartPower_; }
  QCustomPlot* ChartArea() const { return chartArea_; }
  QCustomPlot* ChartLFHF() const { return chartLFHF_; }
  QCustomPlot* ChartPc() const { return chartPc_; }
  QCustomPlot* ChartRRI() const { return chartRRI_; }
  TIsoLineLayer* ContourLayer(int chart) const { return chart == 2 ? iso2_ : iso1_; }
  // The chart of a kind as a widget and as a drawable (null for 8 and 10).
  QWidget* ChartWidget(int kind) const override;
  platform::TChartDrawable* ChartTable(int kind) const override;
  // A trend or tachogram graph by its series name ("Series9", "Series18").
  QCPGraph* Graph(const QString& name) const;
  // The series model: every series of the charts by name.
  const TTFSeries* Series(const std::string& name) const;
  // The series the data export writes for a kind, in the chart's order.
  std::vector<const TTFSeries*> ExportSeries(int kind) const;
  // The left dock of the control panels; a kind's panel shows only while
  // that kind is shown.
  QWidget* PanelHost() const { return panelHost_; }
  QWidget* ControlPanel(int kind) const;
  QComboBox* ComboG(int n) const { return comboG_[static_cast<std::size_t>(n - 1)]; }
  double TimeAxisFrom = 0, TimeAxisTo = 1;
  // The control panels, units group, animation and saved states.
  TTFPanels* Panels() const { return tfPanels_; }
  // "Axis Scales": the kind's scale dialog, then the axis set-up.
  void sbScaleAxisClick();
  // The segment bars on the tachogram chart (the "Segments" box last set).
  bool SegmentsShown = false;

  // ---- Seams for modal parts ----------------------------------------------
  std::function<int(QDialog&)> ExecDialog;
  std::function<void(platform::TChartDrawable&, const QString&)> ShowChartPreview;
  std::function<bool(QCustomPlot*)> RunChartEditor;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct PlotParts;
  void BuildCharts();
  void BuildPanel3();
  void BuildGroupPanel();
  void BuildToolBar();
  void BuildMenus();
  void BuildPanels();
  void SetControlPanel(int kind, QWidget* panel);
  void PercentScaleChosen(bool checked);
  void PanelsOfKind(int kind);
  void AddSeriesGraph(QCustomPlot* chart, const char* name, const QString& legend,
                      const QColor& color, bool rightAxis);
  void FillTachogram();
  void Fill3D();
  void FillTrendGraphs();
  void FillMarkers();
  void SetGraphData(QCPGraph* graph, const TTFSeries& s);
  void ApplyTimeAxis(QCustomPlot* chart, QCPAxis* axis, bool setRange);
  void UpdateTachogramRange();
  void ShowPanelOf(int kind);
  void Recompute();
  void Leave(const std::function<void()>& go);
  void PoincareRightTitle();

  TAnalysisShell* shell_ = nullptr;
  TLauncher& launcher_;
  TSeqFFTSettings settings_;
  TSeqFFTRun run_;
  TSeqFFTSpectra spectra_;
  bool hasRun_ = false;
  int computeCount_ = 0;
  int kind_ = 0;
  bool updating_ = false;  // the controls are being set, not by the user
  std::array<int, 4> groupItems_{0, 2, 5, 6};
  std::map<std::string, TTFSeries> model_;
  std::map<QString, bool> boxes_;
  std::map<QString, QAction*> commands_;
  std::map<QString, QToolButton*> buttons_;
  std::map<QString, QLabel*> labels_;
  std::map<QString, QCPGraph*> graphs_;
  std::map<int, QWidget*> panels_;
  std::vector<QCPItemStraightLine*> markers1_, markers2_;

  QWidget* client_ = nullptr;
  QWidget* panelHost_ = nullptr;
  QWidget* panel3_ = nullptr;
  QWidget* panel1_ = nullptr;
  QWidget* panelG_ = nullptr;
  QComboBox* comboBox1_ = nullptr;
  QSpinBox* edit14_ = nullptr;
  std::array<QComboBox*, 4> comboG_{};
  TChart3D* chartwf_ = nullptr;
  TChart3D* chartsur_ = nullptr;
  QCustomPlot* chartCon1_ = nullptr;
  QCustomPlot* chartCon2_ = nullptr;
  QCustomPlot* chartPower_ = nullptr;
  QCustomPlot* chartArea_ = nullptr;
  QCustomPlot* chartLFHF_ = nullptr;
  QCustomPlot* chartPc_ = nullptr;
  QCustomPlot* chartRRI_ = nullptr;
  QCPAxis* tachoAxis_ = nullptr;  // the tachogram's axis on the FSDmax chart
  class TPartialTicker* tachoTicker_ = nullptr;
  TIsoLineLayer* iso1_ = nullptr;
  TIsoLineLayer* iso2_ = nullptr;
  std::map<QCustomPlot*, std::unique_ptr<platform::TChartDrawable>> plotDrawables_;
  // The charts by kind, as the panels get them.
  TTFPanelCharts charts_;
  TTFPanels* tfPanels_ = nullptr;
};

}  // namespace belvaro
