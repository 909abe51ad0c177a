/*
 * Builds what the spectral windows share: shell options, named menu items and tool buttons, the
 * SpeedBarF tool-bar row, and charts with title and foot rows, cursor lines and fixed axes. It
 * also provides the "Save As" prompt for text files and the table lines of reports. The command
 * table stores a pointer to the window's updating flag, so each action or button reads the flag
 * when it fires and does nothing while the window sets its controls from the settings.
 */
#include "analysis/spectral/qt/SpectralWindow.h"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/Prompt.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtColors.h"

namespace belvaro {

TAnalysisShellOptions SpectralShellOptions(AnalysisTarget own, int preferencePage,
                                           int previewBusyIndex) {
  TAnalysisShellOptions o;
  o.Own = own;
  o.PreferencePage = preferencePage;
  o.PreviewBusyIndex = previewBusyIndex;
  o.SaveAs = true;
  o.HideNavigationInLongTerm = true;
  return o;
}

QAction* TCommandTable::AddItem(QMenu* menu, const char* name, const QString& caption,
                                bool checkable, const std::function<void()>& change) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setCheckable(checkable);
  Actions[name] = a;
  // The pointer, not the value, is captured; copying *Updating here would freeze the guard at its
  // state during construction.
  const bool* updating = Updating;
  QObject::connect(a, &QAction::triggered, Owner, [updating, change] {
    if (!*updating) change();
  });
  return a;
}

QToolButton* TCommandTable::AddTool(QWidget* bar, const char* name, const QString& caption,
                                    const QString& hint, bool toggle,
                                    const std::function<void(bool)>& clicked) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(toggle);
  if (auto* toolBar = qobject_cast<QToolBar*>(bar)) toolBar->addWidget(b);
  Buttons[name] = b;
  const bool* updating = Updating;
  // A toggle passes its new checked state. A plain button uses clicked, whose argument is its
  // checked state, which stays false when the button is not checkable.
  QObject::connect(b, toggle ? &QToolButton::toggled : &QToolButton::clicked, Owner,
                   [updating, clicked](bool down) {
                     if (!*updating) clicked(down);
                   });
  return b;
}

QAction* TCommandTable::Command(const QString& name, const TAnalysisShell& shell) const {
  const auto it = Actions.find(name);
  // A name the window did not register falls through to the shell, so shell commands are reached
  // the same way.
  return it != Actions.end() ? it->second : shell.Command(name);
}

QToolButton* TCommandTable::Button(const QString& name, const TAnalysisShell& shell) const {
  const auto it = Buttons.find(name);
  return it != Buttons.end() ? it->second : shell.Button(name);
}

QToolBar* AddSpeedBarF(QMainWindow* window) {
  // A row of its own: the navigation group fills the first one.
  window->addToolBarBreak();
  QToolBar* bar = window->addToolBar("SpeedBarF");
  bar->setObjectName("SpeedBarF");
  bar->setMovable(false);
  return bar;
}

QCustomPlot* NewSpectralChart(QWidget* parent, const char* name, const QString& fontFamily,
                              QCPTextElement*& title, QCPTextElement*& foot) {
  auto* chart = new QCustomPlot(parent);
  chart->setObjectName(name);
  // Inserting row 0 moves the plot area to row 1; the title goes into row 0 and the foot into a
  // new row 2.
  chart->plotLayout()->insertRow(0);
  title = new QCPTextElement(chart, "", QFont(fontFamily, 10, QFont::Bold));
  chart->plotLayout()->addElement(0, 0, title);
  foot = new QCPTextElement(chart, "", QFont(fontFamily, 9));
  chart->plotLayout()->addElement(2, 0, foot);
  // A buffered overlay can be replotted on its own, so moving the cursor line does not redraw the
  // graphs beneath it.
  chart->layer("overlay")->setMode(QCPLayer::lmBuffered);
  return chart;
}

QCPItemStraightLine* NewCursorLine(QCustomPlot* chart) {
  auto* line = new QCPItemStraightLine(chart);
  line->setLayer("overlay");
  line->setVisible(false);
  line->setSelectable(false);
  return line;
}

void SetFixedAxis(QCPAxis* axis, double min, double max) {
  auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
  // For example, 0 to 0.5 gives ticks every 0.05; an empty or reversed range falls back to a step
  // of 1.
  ticker->setTickStep(max > min ? (max - min) / 10 : 1);
  axis->setTicker(ticker);
  axis->setRange(min, max);
}

void ApplySpectralLook(QCustomPlot* chart, QCPTextElement* title, QCPTextElement* foot,
                       const TTimeDiagramLook& look, uint32_t footColor, bool grid) {
  ApplyChartLook(chart, look, grid);
  for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
    QFont f = axis->labelFont();
    f.setPointSize(10);
    axis->setLabelFont(f);
  }
  title->setTextColor(platform::ColorToQColor(look.TitleColor));
  foot->setTextColor(platform::ColorToQColor(footColor));
}

std::optional<std::pair<std::string, int>> AskTextFileName(const char* filter,
                                                           TCommonSlot indexSlot, int kinds) {
  int32_t& slot = Slot(indexSlot);
  // A stored filter outside 1..kinds is clamped, so 0 opens filter 1 and 7 with three kinds opens
  // filter 3.
  int index = std::clamp<int>(slot, 1, kinds);
  auto name = platform::CurrentPrompt().SaveFileName("Save As", ResultsFolder, filter, &index);
  // On cancel or an empty name the slot keeps its old filter.
  if (!name || name->empty()) return std::nullopt;
  // ".txt" is added only when the name has no suffix, so "a.dat" stays as typed.
  if (QFileInfo(QString::fromStdString(*name)).suffix().isEmpty()) *name += ".txt";
  slot = index;
  return std::pair{*name, index};
}

double ReportCharWidthMm(const platform::ReportFont& font) {
  // The advance of '0' in pixels at ReportDpi is converted to millimetres.
  return QFontMetricsF(platform::ReportQFont(font)).horizontalAdvance('0') * platform::MmPerInch /
         platform::ReportDpi;
}

double AddReportTableLines(platform::TReportLayout& report, const QString& name, double x, double y,
                           const std::vector<std::string>& lines, const platform::ReportFont& font,
                           Qt::Alignment alignment) {
  // The lines step by a fixed 4.4 mm and the rule sits 1 mm below the last one. For example, three
  // lines from y 50 land at 50, 54.4 and 58.8, with the rule at 64.2. The rule always spans 21.7
  // to 191.3 whatever x is.
  const double lineHeight = 4.4;
  for (std::size_t i = 0; i < lines.size(); ++i)
    report.Text(QString("%1_%2").arg(name).arg(i), x, y + lineHeight * static_cast<double>(i),
                QString::fromStdString(lines[i]), font, alignment);
  const double bottom = y + lineHeight * static_cast<double>(lines.size()) + 1.0;
  report.Line("QRShape1b", 21.7, bottom, 191.3, bottom);
  return bottom;
}

}  // namespace belvaro
