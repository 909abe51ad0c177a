#include "analysis/spectral/qt/SpectralWindow.h"

#include <qcustomplot.h>

#include <QFontMetricsF>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/qt/QtColors.h"

namespace belvaro {

TSpectralParts::TSpectralParts(QMainWindow* window, TAnalysisShell* shell)
    : window_(window), shell_(shell) {}

QAction* TSpectralParts::Command(const QString& name) const {
  const auto it = commands_.find(name);
  return it != commands_.end() ? it->second : shell_->Command(name);
}

QToolButton* TSpectralParts::Button(const QString& name) const {
  const auto it = buttons_.find(name);
  return it != buttons_.end() ? it->second : shell_->Button(name);
}

QLabel* TSpectralParts::Label(const QString& name) const {
  const auto it = labels_.find(name);
  return it == labels_.end() ? nullptr : it->second;
}

QAction* TSpectralParts::AddItem(QMenu* menu, const char* name, const QString& caption,
                                 bool checkable, const std::function<void()>& triggered) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setCheckable(checkable);
  commands_[name] = a;
  QObject::connect(a, &QAction::triggered, window_, [this, triggered] {
    if (!Updating) triggered();
  });
  return a;
}

QToolBar* TSpectralParts::SpeedBarF() {
  if (!speedBarF_) {
    // A row of its own: the navigation group fills the first one.
    window_->addToolBarBreak();
    speedBarF_ = window_->addToolBar("SpeedBarF");
    speedBarF_->setObjectName("SpeedBarF");
    speedBarF_->setMovable(false);
  }
  return speedBarF_;
}

QToolButton* TSpectralParts::AddTool(const char* name, const QString& caption, const QString& hint,
                                     bool toggle, const std::function<void(bool)>& clicked) {
  auto* b = new QToolButton(SpeedBarF());
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(toggle);
  speedBarF_->addWidget(b);
  buttons_[name] = b;
  QObject::connect(b, toggle ? &QToolButton::toggled : &QToolButton::clicked, window_,
                   [this, clicked](bool down) {
                     if (!Updating) clicked(down);
                   });
  return b;
}

QCustomPlot* TSpectralParts::NewChart(QWidget* parent, const char* name) {
  auto* chart = new QCustomPlot(parent);
  chart->setObjectName(name);
  chart->plotLayout()->insertRow(0);
  const QString family = window_->font().family();
  title_ = new QCPTextElement(chart, "", QFont(family, 10, QFont::Bold));
  chart->plotLayout()->addElement(0, 0, title_);
  foot_ = new QCPTextElement(chart, "", QFont(family, 9));
  chart->plotLayout()->addElement(2, 0, foot_);
  chart->layer("overlay")->setMode(QCPLayer::lmBuffered);
  chart->setMouseTracking(true);
  return chart;
}

QCPItemStraightLine* TSpectralParts::NewCursorLine(QCustomPlot* chart) const {
  auto* line = new QCPItemStraightLine(chart);
  line->setLayer("overlay");
  line->setVisible(false);
  line->setSelectable(false);
  return line;
}

void SetFixedAxis(QCPAxis* axis, double min, double max) {
  auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
  ticker->setTickStep(max > min ? (max - min) / 10 : 1);
  axis->setTicker(ticker);
  axis->setRange(min, max);
}

void ApplySpectralLook(QCustomPlot* chart, const TSpectralParts& parts,
                       const TTimeDiagramLook& look, uint32_t footColor, bool grid) {
  ApplyChartLook(chart, look, grid);
  for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
    QFont f = axis->labelFont();
    f.setPointSize(10);
    axis->setLabelFont(f);
  }
  parts.Title()->setTextColor(platform::ColorToQColor(look.TitleColor));
  parts.Foot()->setTextColor(platform::ColorToQColor(footColor));
}

double ReportCharWidthMm(const platform::ReportFont& font) {
  return QFontMetricsF(platform::ReportQFont(font)).horizontalAdvance('0') * platform::MmPerInch /
         platform::ReportDpi;
}

double AddReportTableLines(platform::TReportLayout& report, const QString& name, double x, double y,
                           const std::vector<std::string>& lines, const platform::ReportFont& font,
                           Qt::Alignment alignment) {
  const double lineHeight = 4.4;
  for (std::size_t i = 0; i < lines.size(); ++i)
    report.Text(QString("%1_%2").arg(name).arg(i), x, y + lineHeight * static_cast<double>(i),
                QString::fromStdString(lines[i]), font, alignment);
  const double bottom = y + lineHeight * static_cast<double>(lines.size()) + 1.0;
  report.Line("QRShape1b", 21.7, bottom, 191.3, bottom);
  return bottom;
}

}  // namespace belvaro
