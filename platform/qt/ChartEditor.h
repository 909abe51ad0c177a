#pragma once
// The chart editor: axis ranges and titles, and per series its colour, pen
// and point style. It edits a working copy and hands it to the chart on OK.
#include <QColor>
#include <QDialog>
#include <QString>
#include <vector>

class QCustomPlot;
class QAbstractPlottable;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace platform {

struct ChartAxisSettings {
  double min = 0;
  double max = 1;
  QString title;
};

struct ChartSeriesSettings {
  QString name;
  QColor color;
  int penWidth = 1;
  Qt::PenStyle penStyle = Qt::SolidLine;
  int pointStyle = 0;  // QCPScatterStyle::ScatterShape; lines only
  double pointSize = 6;
  bool hasPoints = false;  // the series is a line that can carry points
  bool visible = true;
};

struct ChartSettings {
  ChartAxisSettings bottom, left;
  std::vector<ChartSeriesSettings> series;
};

// What the editor can change, read from the chart.
ChartSettings ReadChartSettings(QCustomPlot& chart);
// Writes `settings` into the chart (series matched by position) and replots.
void ApplyChartSettings(QCustomPlot& chart, const ChartSettings& settings);

class TChartEditor : public QDialog {
  Q_OBJECT

 public:
  explicit TChartEditor(QCustomPlot* chart, QWidget* parent = nullptr);

  // The working copy, as the controls show it.
  ChartSettings Settings() const;
  // Sets the colour of the series selected in the list (the colour dialog's
  // result).
  void SetSeriesColor(const QColor& color);
  QListWidget* SeriesList() const { return seriesList_; }
  QComboBox* PenStyle() const { return penStyle_; }
  QComboBox* PointStyle() const { return pointStyle_; }
  QSpinBox* PenWidth() const { return penWidth_; }
  QDoubleSpinBox* AxisMin(bool left) const { return left ? leftMin_ : bottomMin_; }
  QDoubleSpinBox* AxisMax(bool left) const { return left ? leftMax_ : bottomMax_; }
  QLineEdit* AxisTitle(bool left) const { return left ? leftTitle_ : bottomTitle_; }

  void accept() override;

 private:
  void ShowSeries(int index);
  void StoreSeries();
  void UpdateColorButton();

  QCustomPlot* chart_;
  ChartSettings work_;
  int current_ = -1;
  bool loading_ = false;
  QDoubleSpinBox *bottomMin_, *bottomMax_, *leftMin_, *leftMax_;
  QLineEdit *bottomTitle_, *leftTitle_;
  QListWidget* seriesList_;
  QPushButton* color_;
  QSpinBox* penWidth_;
  QComboBox* penStyle_;
  QComboBox* pointStyle_;
  QDoubleSpinBox* pointSize_;
  QCheckBox* visible_;
};

// Runs the editor on `chart`; true when OK changed it.
bool EditChart(QCustomPlot* chart, QWidget* parent = nullptr);

}  // namespace platform
