/*
 * The dialog reads a QCustomPlot's bottom and left axes and each plottable's pen, visibility and,
 * for graphs, point style into a ChartSettings working copy, lets the user edit it, and writes it
 * back to the chart on OK. ReadChartSettings takes the snapshot when the dialog is built. Each
 * control's change signal calls StoreSeries, which copies the controls into the series shown.
 * ShowSeries loads a series into the controls with loading_ set, so that those same signals do not
 * write half-loaded values. Axis fields live only in their widgets until Settings reads them at
 * accept.
 */
#include "platform/qt/ChartEditor.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace platform {

namespace {

// Pen-style choices, listed in the order the combo box shows them; each style is stored as the
// item's data and is looked up by it in ShowSeries.
struct NamedPen {
  const char* name;
  Qt::PenStyle style;
};
const NamedPen PenStyles[] = {{"Solid", Qt::SolidLine},
                              {"Dash", Qt::DashLine},
                              {"Dot", Qt::DotLine},
                              {"Dash Dot", Qt::DashDotLine},
                              {"Dash Dot Dot", Qt::DashDotDotLine},
                              {"None", Qt::NoPen}};

struct NamedShape {
  const char* name;
  QCPScatterStyle::ScatterShape shape;
};
// Point-shape choices, found by item data just as the pen styles are; a shape missing from this
// table is shown as the first entry, "None".
const NamedShape PointShapes[] = {{"None", QCPScatterStyle::ssNone},
                                  {"Dot", QCPScatterStyle::ssDot},
                                  {"Cross", QCPScatterStyle::ssCross},
                                  {"Plus", QCPScatterStyle::ssPlus},
                                  {"Circle", QCPScatterStyle::ssCircle},
                                  {"Disc", QCPScatterStyle::ssDisc},
                                  {"Square", QCPScatterStyle::ssSquare},
                                  {"Diamond", QCPScatterStyle::ssDiamond},
                                  {"Star", QCPScatterStyle::ssStar},
                                  {"Triangle", QCPScatterStyle::ssTriangle},
                                  {"Inverted Triangle", QCPScatterStyle::ssTriangleInverted}};

// An axis-limit box spanning the whole double range. Because it keeps 4 decimals, value() comes
// back rounded to 4 places, and that rounded value is what accept applies.
QDoubleSpinBox* Number(QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
  box->setDecimals(4);
  box->setMinimumWidth(110);
  return box;
}

}  // namespace

// Series are read one per plottable, in plottable order, and ApplyChartSettings matches them back
// by that same index. An unnamed plottable gets a 1-based label, so the third plottable shows as
// "Series 3".
ChartSettings ReadChartSettings(QCustomPlot& chart) {
  ChartSettings s;
  s.bottom = {chart.xAxis->range().lower, chart.xAxis->range().upper, chart.xAxis->label()};
  s.left = {chart.yAxis->range().lower, chart.yAxis->range().upper, chart.yAxis->label()};
  for (int i = 0; i < chart.plottableCount(); ++i) {
    const QCPAbstractPlottable* p = chart.plottable(i);
    ChartSeriesSettings series;
    series.name = p->name().isEmpty() ? QString("Series %1").arg(i + 1) : p->name();
    series.color = p->pen().color();
    // The cast truncates the pen width: 2.7 becomes 2, and applying the settings then writes 2
    // back.
    series.penWidth = static_cast<int>(p->pen().widthF());
    series.penStyle = p->pen().style();
    series.visible = p->visible();
    // Only graphs have a scatter style, so only they are marked hasPoints and get their shape and
    // size read.
    if (auto* g = qobject_cast<const QCPGraph*>(p)) {
      series.hasPoints = true;
      series.pointStyle = g->scatterStyle().shape();
      series.pointSize = g->scatterStyle().size();
    }
    s.series.push_back(series);
  }
  return s;
}

void ApplyChartSettings(QCustomPlot& chart, const ChartSettings& s) {
  chart.xAxis->setRange(s.bottom.min, s.bottom.max);
  chart.xAxis->setLabel(s.bottom.title);
  chart.yAxis->setRange(s.left.min, s.left.max);
  chart.yAxis->setLabel(s.left.title);
  // If the chart's plottables changed since the snapshot, only the first n are matched, each by
  // index.
  const int n = std::min<int>(chart.plottableCount(), static_cast<int>(s.series.size()));
  for (int i = 0; i < n; ++i) {
    QCPAbstractPlottable* p = chart.plottable(i);
    const auto& series = s.series[static_cast<std::size_t>(i)];
    QPen pen = p->pen();
    pen.setColor(series.color);
    pen.setWidthF(series.penWidth);
    pen.setStyle(series.penStyle);
    p->setPen(pen);
    // The brush is recoloured only where the plottable already fills, keeping its brush style.
    if (p->brush().style() != Qt::NoBrush) {
      QBrush brush = p->brush();
      brush.setColor(series.color);
      p->setBrush(brush);
    }
    p->setVisible(series.visible);
    if (auto* g = qobject_cast<QCPGraph*>(p)) {
      QCPScatterStyle style = g->scatterStyle();
      style.setShape(static_cast<QCPScatterStyle::ScatterShape>(series.pointStyle));
      style.setSize(series.pointSize);
      // The scatter pen becomes a plain pen in the series colour, so any earlier scatter pen width
      // or style is replaced.
      style.setPen(QPen(series.color));
      g->setScatterStyle(style);
    }
  }
  // Replot so the new settings show at once.
  chart.replot();
}

TChartEditor::TChartEditor(QCustomPlot* chart, QWidget* parent)
    : QDialog(parent), chart_(chart), work_(ReadChartSettings(*chart)) {
  setObjectName("ChartEditor");
  setWindowTitle("Chart Editor");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* axes = new QGroupBox("Axes", this);
  auto* axesGrid = new QGridLayout(axes);
  bottomMin_ = Number(axes);
  bottomMax_ = Number(axes);
  leftMin_ = Number(axes);
  leftMax_ = Number(axes);
  bottomTitle_ = new QLineEdit(axes);
  leftTitle_ = new QLineEdit(axes);
  axesGrid->addWidget(new QLabel("Minimum", axes), 0, 1);
  axesGrid->addWidget(new QLabel("Maximum", axes), 0, 2);
  axesGrid->addWidget(new QLabel("Title", axes), 0, 3);
  axesGrid->addWidget(new QLabel("Bottom axis", axes), 1, 0);
  axesGrid->addWidget(bottomMin_, 1, 1);
  axesGrid->addWidget(bottomMax_, 1, 2);
  axesGrid->addWidget(bottomTitle_, 1, 3);
  axesGrid->addWidget(new QLabel("Left axis", axes), 2, 0);
  axesGrid->addWidget(leftMin_, 2, 1);
  axesGrid->addWidget(leftMax_, 2, 2);
  axesGrid->addWidget(leftTitle_, 2, 3);
  bottomMin_->setValue(work_.bottom.min);
  bottomMax_->setValue(work_.bottom.max);
  bottomTitle_->setText(work_.bottom.title);
  leftMin_->setValue(work_.left.min);
  leftMax_->setValue(work_.left.max);
  leftTitle_->setText(work_.left.title);

  auto* seriesBox = new QGroupBox("Series", this);
  seriesList_ = new QListWidget(seriesBox);
  seriesList_->setMinimumWidth(150);
  // List rows map one to one onto work_.series, so a row number is a series index.
  for (const auto& s : work_.series) seriesList_->addItem(s.name);
  auto* form = new QFormLayout;
  color_ = new QPushButton(seriesBox);
  color_->setObjectName("ColorButton");
  color_->setFixedWidth(70);
  penWidth_ = new QSpinBox(seriesBox);
  penWidth_->setRange(0, 10);
  penStyle_ = new QComboBox(seriesBox);
  for (const auto& p : PenStyles) penStyle_->addItem(p.name, static_cast<int>(p.style));
  pointStyle_ = new QComboBox(seriesBox);
  for (const auto& p : PointShapes) pointStyle_->addItem(p.name, static_cast<int>(p.shape));
  pointSize_ = new QDoubleSpinBox(seriesBox);
  pointSize_->setRange(1, 30);
  pointSize_->setDecimals(0);
  visible_ = new QCheckBox("Visible", seriesBox);
  form->addRow("Colour:", color_);
  form->addRow("Pen width:", penWidth_);
  form->addRow("Pen style:", penStyle_);
  form->addRow("Points:", pointStyle_);
  form->addRow("Point size:", pointSize_);
  form->addRow(visible_);
  auto* seriesLayout = new QHBoxLayout(seriesBox);
  seriesLayout->addWidget(seriesList_);
  seriesLayout->addLayout(form);

  // The working copy follows every edit, so switching series keeps it.
  connect(seriesList_, &QListWidget::currentRowChanged, this, [this](int row) { ShowSeries(row); });
  // Each edit is stored into the current series straight away. Nothing reaches the chart before
  // accept.
  connect(penWidth_, &QSpinBox::valueChanged, this, [this] { StoreSeries(); });
  connect(penStyle_, &QComboBox::currentIndexChanged, this, [this] { StoreSeries(); });
  connect(pointStyle_, &QComboBox::currentIndexChanged, this, [this] { StoreSeries(); });
  connect(pointSize_, &QDoubleSpinBox::valueChanged, this, [this] { StoreSeries(); });
  connect(visible_, &QCheckBox::toggled, this, [this] { StoreSeries(); });
  connect(color_, &QPushButton::clicked, this, [this] {
    // With no series selected the button does nothing. getColor returns an invalid colour when
    // cancelled, which leaves the colour unchanged.
    if (current_ < 0) return;
    const QColor c = QColorDialog::getColor(work_.series[static_cast<std::size_t>(current_)].color,
                                            this, "Series Colour");
    if (c.isValid()) SetSeriesColor(c);
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(axes);
  layout->addWidget(seriesBox);
  layout->addWidget(buttons);
  // setCurrentRow(0) emits currentRowChanged, which reaches ShowSeries(0). With no series no
  // signal fires, so ShowSeries(-1) is called directly to disable the controls.
  if (!work_.series.empty())
    seriesList_->setCurrentRow(0);
  else
    ShowSeries(-1);
}

// current_ is set first so that UpdateColorButton and StoreSeries act on the newly chosen series.
void TChartEditor::ShowSeries(int index) {
  current_ = index;
  const bool any = index >= 0 && index < static_cast<int>(work_.series.size());
  for (QWidget* w : std::initializer_list<QWidget*>{color_, penWidth_, penStyle_, pointStyle_,
                                                    pointSize_, visible_})
    w->setEnabled(any);
  if (!any) return;
  // Each setter below emits its change signal. Without loading_, StoreSeries would write the
  // partly loaded controls into this series.
  loading_ = true;
  const auto& s = work_.series[static_cast<std::size_t>(index)];
  penWidth_->setValue(s.penWidth);
  penStyle_->setCurrentIndex(std::max(0, penStyle_->findData(static_cast<int>(s.penStyle))));
  pointStyle_->setCurrentIndex(std::max(0, pointStyle_->findData(s.pointStyle)));
  pointSize_->setValue(s.pointSize);
  // This comes after the loop enabled every control, so the point controls end up enabled only for
  // graphs.
  pointStyle_->setEnabled(s.hasPoints);
  pointSize_->setEnabled(s.hasPoints);
  visible_->setChecked(s.visible);
  loading_ = false;
  UpdateColorButton();
}

void TChartEditor::StoreSeries() {
  // The guard skips signals raised while loading and any out-of-range index, such as -1 when there
  // are no series.
  if (loading_ || current_ < 0 || current_ >= static_cast<int>(work_.series.size())) return;
  auto& s = work_.series[static_cast<std::size_t>(current_)];
  s.penWidth = penWidth_->value();
  s.penStyle = static_cast<Qt::PenStyle>(penStyle_->currentData().toInt());
  s.pointStyle = pointStyle_->currentData().toInt();
  s.pointSize = pointSize_->value();
  s.visible = visible_->isChecked();
}

void TChartEditor::UpdateColorButton() {
  if (current_ < 0) return;
  const QColor c = work_.series[static_cast<std::size_t>(current_)].color;
  // QColor::name() gives "#rrggbb", so the button shows the colour without its alpha.
  color_->setStyleSheet(QString("QPushButton { background: %1; }").arg(c.name()));
}

void TChartEditor::SetSeriesColor(const QColor& color) {
  if (current_ < 0) return;
  work_.series[static_cast<std::size_t>(current_)].color = color;
  UpdateColorButton();
}

// Series come from the working copy, while axis limits and titles are read from their widgets at
// the moment of the call.
ChartSettings TChartEditor::Settings() const {
  ChartSettings s = work_;
  s.bottom = {bottomMin_->value(), bottomMax_->value(), bottomTitle_->text()};
  s.left = {leftMin_->value(), leftMax_->value(), leftTitle_->text()};
  return s;
}

// Cancel goes to reject, which leaves the chart untouched because work_ is only a copy.
void TChartEditor::accept() {
  ApplyChartSettings(*chart_, Settings());
  QDialog::accept();
}

// Runs the dialog modally. It returns true only when OK applied the settings, and false for a null
// chart or Cancel.
bool EditChart(QCustomPlot* chart, QWidget* parent) {
  if (!chart) return false;
  TChartEditor editor(chart, parent);
  return editor.exec() == QDialog::Accepted;
}

}  // namespace platform
