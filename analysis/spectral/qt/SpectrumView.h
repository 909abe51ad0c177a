#pragma once
// What the autoregressive and Lomb windows show alike: the spectrum chart with
// its title, foot, five band areas and cross cursor, the draggable result
// grid, the value labels of the right panel, and the report tachogram of the
// analysed samples.
#include <QObject>
#include <QPoint>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/TimeDiagram.h"
#include "analysis/spectral/BandLimits.h"
#include "analysis/spectral/FFTScale.h"
#include "analysis/spectral/FFTSpectrum.h"
#include "analysis/spectral/SpectralDialogs.h"
#include "analysis/spectral/qt/SpectralWindow.h"

class QAction;
class QCPGraph;
class QDialog;
class QMenu;
class QCPItemStraightLine;
class QCPTextElement;
class QCustomPlot;
class QGridLayout;
class QLabel;
class QPen;
class QTableWidget;
class QWidget;

namespace belvaro {

class TAnalysisShell;
class TYscSpectForm;

// The result grid of a spectral window inside its chart: filled from grid
// cells, kept where the user last dropped it (two common slots) and dragged
// with the mouse.
class TResultGrid : public QObject {
  Q_OBJECT

 public:
  TResultGrid(QWidget* chart, const char* name, TCommonSlot leftSlot, TCommonSlot topSlot);
  QTableWidget* Table() const { return grid_; }
  void Fill(const std::vector<std::array<std::string, 6>>& rows);
  // Where the user last dropped it; when that hides the data or the value
  // axis, the top corner of the plot that hides the least (right first),
  // and with an automatic value axis as much headroom as the data under the
  // grid need. Only a drop stores a place.
  void Place();
  // The value axis is scaled to the data, so the grid may raise its top.
  bool ValueAxisAutomatic = false;
  // Called when a drag starts (the cross cursor goes first).
  std::function<void()> DragStarted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* chart_;
  QTableWidget* grid_;
  TCommonSlot leftSlot_, topSlot_;
  bool dragging_ = false;
  QPoint dragStart_;
};

// The dialogs of the spectral windows, shown through the window's seam.
using TExecDialog = std::function<int(QDialog&)>;
// An axis-scale dialog: checked as a whole, Retry on a fault, stored on OK.
void RunScaleDialog(TYscSpectForm& dialog, const TExecDialog& exec, const TFFTScaleEntry& entry,
                    const std::function<std::optional<std::string>(const TFFTScaleEntry&)>& check,
                    const std::function<void(const TFFTScaleEntry&)>& store);
// The five-band limits dialog; the window recomputes afterwards.
void RunAreaLimits(QWidget* owner, const TExecDialog& exec, double& nuLowLimit, TBandLabels labels);
// The model-order / smoothing-index dialog: on OK its value goes to `value`
// and to common slot `slot`.
void RunIndexDialog(QWidget* owner, const TExecDialog& exec, TSmDlgCaller caller, int& value,
                    TCommonSlot slot);

// The cross cursor of a chart on its overlay layer: a vertical line, and a
// horizontal one when common slot 39 is 1. A drawing of the chart forgets it
// (CrossCursorX = -1) unless it is shown.
class TCrossCursor {
 public:
  explicit TCrossCursor(QCustomPlot* chart);
  void Draw(const QPoint& pos);
  void Erase();
  void SetPen(const QPen& pen);

 private:
  QCustomPlot* chart_;
  QCPItemStraightLine* v_;
  QCPItemStraightLine* h_;
};

// The cross cursor moved to `pos`: drawn there when it lies in the plot
// rectangle (true), else only erased; the overlay is drawn again.
bool MoveCrossCursor(QCustomPlot* chart, TCrossCursor& cross, const QPoint& pos);

class TSpectrumView : public QObject {
  Q_OBJECT

 public:
  // `areaNames`: the object names of the ULF .. VHF area series; the grid's
  // drop position goes to the common slots gridLeftSlot, gridTopSlot.
  TSpectrumView(QWidget* parent, const char* chartName, const char* gridName,
                const std::array<const char*, BandCount>& areaNames, TCommonSlot gridLeftSlot,
                TCommonSlot gridTopSlot);

  QCustomPlot* Chart() const { return chart_; }
  QTableWidget* Grid() const { return grid_->Table(); }
  QCPGraph* Area(int band) const { return areas_[static_cast<std::size_t>(band)]; }
  // A line series drawn over the areas.
  QCPGraph* AddLine(const char* name);
  void SetTitle(const std::string& title, const std::string& foot);

  // The band areas of a pass; shown for the enabled bands when `show`.
  void FillAreas(const TFFTPass& pass, bool show);
  // Preset colours of the chart, its foot, the areas and the cursor.
  void ApplyLook(const TFFTLook& look);
  // Fixed axis ranges with ten ticks, or automatic ones over the data.
  void SetXAxis(bool automatic, double min, double max, double dataMax);
  void SetYAxis(bool automatic, double min, double max, const std::vector<double>& shown);
  void ShowGridLines(bool on);

  // The result grid: cells, size and the place it was last dropped.
  void FillGrid(const std::vector<std::array<std::string, 6>>& rows) { grid_->Fill(rows); }
  void PlaceGrid() { grid_->Place(); }

  // The cross cursor: false (and nothing drawn) outside the plot rectangle.
  bool DrawCross(const QPoint& pos);
  void EraseCross();
  double FrequencyAt(const QPoint& pos) const;

 private:
  QCustomPlot* chart_ = nullptr;
  QCPTextElement* title_ = nullptr;
  QCPTextElement* foot_ = nullptr;
  std::array<QCPGraph*, BandCount> areas_{};
  std::unique_ptr<TCrossCursor> cross_;
  TResultGrid* grid_ = nullptr;
};

// The central widget of the autoregressive and Lomb windows: their spectrum
// view in a row the right panel joins, the chart's mouse moves to `mouseMove`.
std::unique_ptr<TSpectrumView> NewSpectrumRow(QMainWindow* window, const char* chartName,
                                              const char* gridName,
                                              const std::function<void(const QPoint&)>& mouseMove);
// The band areas' preset pens and brushes.
void ApplyAreaLook(const std::array<QCPGraph*, BandCount>& areas, const TFFTLook& look);

// A sunken, right-aligned value label registered under `name`.
QLabel* ValueLabel(QWidget* parent, const char* name, std::map<QString, QLabel*>& labels);
// The names of the ratio value labels of the autoregressive and Lomb windows.
inline constexpr std::array<const char*, 5> SpectrumRatioNames = {
    "LabelLFHF", "LabelLFLFHF", "LabelHFLFHF", "LabelCCVLF", "LabelCCVHF"};
// The ratio rows "LF/HF:" .. "CCVHF (%):" with their value labels, named in
// that order, added to `grid` from row `row` on.
void AddRatioRows(QGridLayout* grid, int row, const std::array<const char*, 5>& names,
                  std::map<QString, QLabel*>& labels);
void ShowRatios(const TFFTRatioTexts& t, const std::array<const char*, 5>& names,
                std::map<QString, QLabel*>& labels);
// The shell's report tachogram cut to the analysed samples: `points` + 1
// samples from the view's start (the record's end bounds them).
void DrawAnalysedTachogram(TAnalysisShell& shell, int points);
// A text file written whole or not at all; a failure is reported.
void WriteTextFile(const std::string& path, const std::string& text);
// The preset brush of an area pattern (0 solid .. 7 diagonal cross).
Qt::BrushStyle AreaBrush(int pattern);

}  // namespace belvaro
