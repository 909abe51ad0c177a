#pragma once
// The waterfall and surface charts of the time-frequency window: our own
// QPainter renderer over the spectra matrix (frequency across, value up,
// time into the depth), and the contour charts' iso-line layer for
// QCustomPlot. Both draw through the chart commands' drawable, so the screen,
// images, the clipboard, the printer and PDF reports share one drawing.
#include <qcustomplot.h>

#include <QColor>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "analysis/timefreq/Chart3D.h"
#include "platform/qt/ChartExport.h"

namespace belvaro {

enum class T3DChartKind { Waterfall, Surface };

// Every parameter the chart's control panel sets.
struct T3DChartStyle {
  T3DView View;
  bool Filled = true;      // waterfall: spectra filled down to the floor
  bool WireFrame = false;  // surface: the mesh lines only
  QColor Pen = QColor(0, 0, 128);
  QColor Fill = QColor(255, 255, 255);
  int PenWidth = 1;
  bool WaterLines = true;  // waterfall: the floor line of every spectrum
  QColor WaterLinePen = QColor(128, 128, 128);
  int WaterLineWidth = 1;
  bool ColorRange = true;  // surface: two-colour range by value, else one colour
  QColor LowColor = QColor(0, 0, 255), HighColor = QColor(255, 0, 0);
  bool SideSkirts = true;  // surface: the edges closed down to the floor
  QColor Background = QColor(255, 255, 255);
  QColor Walls = QColor(128, 128, 128);
  bool AxisTitles = true;
};

struct TAxisRange {
  bool Automatic = true;
  double Min = 0, Max = 1;
};

class TChart3D : public QWidget, public platform::TChartDrawable {
  Q_OBJECT
 public:
  explicit TChart3D(T3DChartKind kind, QWidget* parent = nullptr);

  T3DChartKind Kind() const { return kind_; }
  // The spectra, one row per segment (RowPos the times in the chart's time
  // unit), one column per bin (ColPos in Hz).
  void SetGrid(TGrid grid);
  const TGrid& Grid() const { return grid_; }
  T3DChartStyle& Style() { return style_; }
  void SetStyle(const T3DChartStyle& style);
  TAxisRange FrequencyRange, ValueRange;
  double TimeFrom = 0, TimeTo = 1;  // the depth axis range
  QString FrequencyTitle = "Frequency (Hz)", ValueTitle, TimeTitle = "Time (s)";
  QString Title;  // over the plot; none when empty
  // Custom depth labels (time, text); the automatic ticks when empty.
  std::vector<std::pair<double, QString>> TimeLabels;

  QSize DrawSize() const override { return size(); }
  void DrawTo(QPainter& painter, const QRect& rect) override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void DrawWaterfall(QPainter& p, const TProjection& proj, const TGrid& g);
  void DrawSurface(QPainter& p, const TProjection& proj, const TGrid& g);
  void DrawBox(QPainter& p, const TProjection& proj, bool back);
  void DrawAxes(QPainter& p, const TProjection& proj);

  T3DChartKind kind_;
  TGrid grid_;
  T3DChartStyle style_;
  double f0_ = 0, f1_ = 1, v0_ = 0, v1_ = 1;  // ranges of the current drawing
  // The grid cut and reduced for the plot size (independent of the view).
  int gridVersion_ = 0, cacheVersion_ = -1, cacheAcross_ = 0;
  double cacheF0_ = 0, cacheF1_ = 0, cacheTop_ = 0;
  TGrid cache_;
};

// The iso-lines of a grid as one plottable of a QCustomPlot chart: every
// level in its palette colour. Columns (frequency) go on the key axis unless
// `swapped`, then on the value axis (time across).
class TIsoLineLayer : public QCPAbstractPlottable {
  Q_OBJECT
 public:
  TIsoLineLayer(QCPAxis* keyAxis, QCPAxis* valueAxis);
  void SetGrid(const TGrid& grid, bool swapped);
  int Levels = 10;
  bool Stepped = false;
  int Steps = 10;
  std::array<uint32_t, 3> Palette{0x0000FF, 0x00FF00, 0xFF0000};
  int LineWidth = 1;
  const std::vector<std::pair<double, std::vector<TSegment2>>>& Lines() const { return lines_; }
  void Rebuild();

  double selectTest(const QPointF&, bool, QVariant* = nullptr) const override { return -1; }
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain = QCP::sdBoth,
                         const QCPRange& = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  TGrid grid_;
  bool swapped_ = false;
  std::vector<std::pair<double, std::vector<TSegment2>>> lines_;  // level, pieces
  QSize builtFor_;  // the plot size the lines were built for
};

}  // namespace belvaro
