#pragma once
// What the control panels and the reports of the time-frequency window reach
// in the window: its charts and graphs, the settings and results of the last
// run, and the handlers a control passes its change on to. The window
// implements it; the panels and reports see nothing else of the window.
#include <QString>
#include <utility>

#include "analysis/timefreq/SeqFFT.h"

class QCPGraph;
class QCustomPlot;
class QMainWindow;
class QToolButton;
class QWidget;

namespace platform {
class TChartDrawable;
}

namespace belvaro {

class TAnalysisShell;
class TChart3D;
class TIsoLineLayer;

class TTFChartHost {
 public:
  // The window: parent of the panels and of the colour dialog.
  virtual QMainWindow& Window() = 0;
  virtual TAnalysisShell* Shell() const = 0;

  // ---- Charts ---------------------------------------------------------------
  virtual TChart3D* Chartwf() const = 0;
  virtual TChart3D* Chartsur() const = 0;
  virtual QCustomPlot* ChartCon1() const = 0;
  virtual QCustomPlot* ChartCon2() const = 0;
  virtual QCustomPlot* ChartPower() const = 0;
  virtual QCustomPlot* ChartArea() const = 0;
  virtual QCustomPlot* ChartLFHF() const = 0;
  virtual QCustomPlot* ChartPc() const = 0;
  virtual QCustomPlot* ChartRRI() const = 0;
  // A 2-D chart by its name ("ChartPower", ...).
  virtual QCustomPlot* ChartNamed(const QString& name) const = 0;
  // The iso-line layer of contour chart 1 or 2.
  virtual TIsoLineLayer* ContourLayer(int chart) const = 0;
  // The chart of a kind as a widget and as a drawable (null for 8 and 10).
  virtual QWidget* ChartWidget(int kind) const = 0;
  virtual platform::TChartDrawable* ChartTable(int kind) const = 0;
  // A trend or tachogram graph by its series name ("Series9", "Series18").
  virtual QCPGraph* Graph(const QString& name) const = 0;
  // The time axis range of the charts, in chart time.
  virtual std::pair<double, double> TimeAxis() const = 0;

  // ---- Panels and tools -----------------------------------------------------
  virtual QToolButton* Button(const QString& name) const = 0;
  // The dock where the control panels go.
  virtual QWidget* PanelHost() const = 0;
  virtual void SetControlPanel(int kind, QWidget* panel) = 0;

  // ---- The last run ---------------------------------------------------------
  virtual const TSeqFFTSettings& Settings() const = 0;
  virtual const TSeqFFTRun& Run() const = 0;
  // The item shown by selector n (1..4) of the grouped view.
  virtual int GroupItem(int n) const = 0;

  // ---- Handlers a control passes its change on to ---------------------------
  virtual void ShowKind(int kind) = 0;
  virtual void RadioGroup1Click(int item) = 0;
  virtual void cbprcClick(bool checked) = 0;
  virtual void SetBox(const QString& name, bool checked) = 0;
  virtual void NarisiSegmente() = 0;
  virtual void SerijeChartiPaneli() = 0;

 protected:
  ~TTFChartHost() = default;
};

}  // namespace belvaro
