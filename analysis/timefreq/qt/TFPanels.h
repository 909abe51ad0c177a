#pragma once
// The control panels of the time-frequency window: every control with its
// effect on the charts, the colour buttons, the units group and "% scale",
// the three animation timers and the chart clicks of the grouped view. The
// saved control states and preset colours go through the binding tables
// (analysis/timefreq/TFBindings.h).
//
// The panels know the window only by the charts it hands over and by the
// callbacks it names: a change the window acts on (a series box, the units,
// "% scale", a chart click, the strip colours) is reported, never handled
// here.
#include <QColor>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "analysis/timefreq/TFBindings.h"
#include "analysis/timefreq/qt/TFPanelControls.h"

class QCheckBox;
class QComboBox;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QWidget;

namespace belvaro {

class TChart3D;
class TIsoLineLayer;
struct TSeqFFTSettings;

// The charts the panels act on, built by the window before the panels.
struct TTFPanelCharts {
  TChart3D* Waterfall = nullptr;
  TChart3D* Surface = nullptr;
  QCustomPlot* Contour = nullptr;  // kind 3
  QCustomPlot* FSDmax = nullptr;   // kind 4
  QCustomPlot* Power = nullptr;
  QCustomPlot* Stacked = nullptr;
  QCustomPlot* Ratios = nullptr;
  QCustomPlot* Poincare = nullptr;
  QCustomPlot* Tachogram = nullptr;  // the strip under the trend charts
  TIsoLineLayer* ContourLayer = nullptr;
  TIsoLineLayer* FSDmaxLayer = nullptr;
  // The trend and tachogram graphs by their series names ("Series9").
  std::map<QString, QCPGraph*> Graphs;

  // The chart of a kind (1..7, 9); null for another.
  QWidget* OfKind(int kind) const;
};

// What the panels report to the window.
struct TTFPanelActions {
  // A box the window acts on (series, charts, segments, titles) was set.
  std::function<void(const QString& box, bool checked)> BoxSet;
  // The units group: 0 absolute, 1 normalised.
  std::function<void(int item)> UnitsChosen;
  // "% scale" set by the user.
  std::function<void(bool checked)> PercentScaleSet;
  // A chart of the grouped view clicked: that kind alone.
  std::function<void(int kind)> ChartChosen;
  // The tachogram strip took the colours of another kind.
  std::function<void()> StripRecoloured;
};

class TTFPanels : public QObject, public TTFPanelControls {
  Q_OBJECT

 public:
  // `window` is the parent of the panels' objects and of the colour dialog.
  TTFPanels(QWidget* window, TTFPanelCharts charts, TTFPanelActions actions);

  // The current preset's colours and the saved control states, each control
  // followed by its effect; the window then shows its kind (KindShown).
  void LoadControlsAndColours();
  // The control states back into the common block, with the spectrum and
  // window kind of `settings`; under Custom the colours written on the way
  // out.
  void SaveControlsAndColours(const TSeqFFTSettings& settings);
  // The graph kind now shown: the units group, "% scale" and the strip
  // colours of that kind.
  void KindShown(int kind);
  // The stored manual axis ranges over what the axis set-up chose: the
  // frequency and value axes of the 3-D and contour charts and the value
  // axes of the trend charts, by spectrum kind and units.
  void ApplyScales(int spectrumKind);
  // The time range the contour's "Fit to Graph" gives back, in chart time.
  std::pair<double, double> TimeAxis{0, 1};

  // Controls by their names ("CheckBox5", "UpDown12", "ButtonColor9", ...);
  // std::logic_error for a name the panels never gave.
  QCheckBox* Check(const QString& name) const;
  QSpinBox* UpDown(const QString& name) const;
  // Whether the panels have that control at all.
  bool HasCheck(const QString& name) const;
  bool HasUpDown(const QString& name) const;
  bool HasColourButton(const QString& name) const;
  QScrollBar* ScrollBar1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QPushButton* ColourButton(const QString& name) const;
  QLabel* ControlLabel(const QString& name) const;
  QWidget* Panel(int kind) const;
  // The control panels by graph kind, for the window's panel dock.
  const std::map<int, QWidget*>& ControlPanels() const { return panels_; }
  QWidget* UnitsPanel = nullptr;
  QRadioButton *Absolute = nullptr, *Normalized = nullptr;  // RadioGroup1
  QCheckBox* cbprc = nullptr;

  // A control set as the user would: the value, then its effect (and its
  // slot when the control writes it at once).
  void SetControl(const QString& name, int value) override;
  int ControlValue(const QString& name) const override;
  // A colour button pressed and the colour confirmed.
  void ChooseColour(const QString& button, const QColor& colour) override;
  bool ControlEnabled(const QString& name) const override;
  std::optional<std::pair<int, int>> ControlRange(const QString& name) const override;
  QColor ButtonColour(const QString& button) const override;
  std::optional<QColor> AskColour(const QColor& start) override;
  void WatchControl(const QString& name, QObject* context,
                    const std::function<void()>& changed) override;
  // The units group and "% scale" clicked: what the panels themselves
  // enable, then the window told.
  void ChooseUnits(int item);
  void ChoosePercentScale(bool checked);
  // A click on a chart of the grouped view makes it the single graph.
  void ChartClick(int kind);

  // The animation timers and their steps (-1 at creation).
  QTimer Timer1, Timer2, Timer3;
  int LevelStep = -1, SurfaceStep = -1, WaterfallStep = -1;
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();

  TFColourState Colours;
  // The colour dialog; nothing when cancelled.
  std::function<std::optional<QColor>(const QColor&)> PickColour;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void Effect(const QString& name);
  void ApplyColour(TPresetSlot slot);
  void ApplyContourPalette(int layer);
  void ApplyStripColours(int kind);
  void EnableColourButtons();
  void Apply3DView(bool waterfall);
  void TrendLook(const std::vector<const char*>& series, const QString& points,
                 const QString& marks, const QString& thick);
  QCPGraph* SeriesGraph(const char* name) const;
  bool Checked(const char* name) const;
  bool Custom() const;

  QWidget* window_;
  const TTFPanelCharts charts_;
  const TTFPanelActions actions_;
  std::map<QString, QCheckBox*> checks_;
  std::map<QString, QSpinBox*> spins_;
  std::map<QString, QPushButton*> colourButtons_;
  std::map<QString, QLabel*> labels_;
  std::map<int, QWidget*> panels_;
  bool restoring_ = false;
  int kind_ = 0;
};

// The "Tachogram" and "Segments" boxes of a trend kind (5, 6, 7, 9); empty
// for the other kinds.
QString TrendTachogramBox(int kind);
QString TrendSegmentsBox(int kind);

}  // namespace belvaro
