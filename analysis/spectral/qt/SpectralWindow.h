#pragma once
// What the spectral windows build alike around their shell: the chart with a
// title above and a foot below and its vertical cursor line, the tool-bar row
// SpeedBarF, their own commands, tool buttons and labels found by name, the
// axis and look helpers of their charts and the fixed-pitch table of their
// reports.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/core/TimeDiagram.h"
#include "platform/qt/Report.h"

class QAction;
class QCPAxis;
class QCPItemStraightLine;
class QCPTextElement;
class QCustomPlot;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

namespace belvaro {

class TAnalysisShell;

class TSpectralParts {
 public:
  TSpectralParts(QMainWindow* window, TAnalysisShell* shell);

  // The window's own commands, buttons and labels first, then the shell's.
  QAction* Command(const QString& name) const;
  QToolButton* Button(const QString& name) const;
  QLabel* Label(const QString& name) const;
  void AddCommand(const QString& name, QAction* action) { commands_[name] = action; }
  void AddButton(const QString& name, QToolButton* button) { buttons_[name] = button; }
  void AddLabel(const QString& name, QLabel* label) { labels_[name] = label; }

  // A command of the window's own menus; `triggered` is not run while the
  // controls are being set from the settings (Updating).
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption, bool checkable,
                   const std::function<void()>& triggered);
  // The row of the window's own tools, below the navigation row.
  QToolBar* SpeedBarF();
  // A tool button of SpeedBarF: a toggle reports its new state, a plain
  // button its click; nothing while Updating.
  QToolButton* AddTool(const char* name, const QString& caption, const QString& hint, bool toggle,
                       const std::function<void(bool)>& clicked);

  // The chart with its title and foot elements, the overlay layer buffered
  // for the cursor; it tracks the mouse.
  QCustomPlot* NewChart(QWidget* parent, const char* name);
  QCPTextElement* Title() const { return title_; }
  QCPTextElement* Foot() const { return foot_; }
  // The vertical (or horizontal) cursor line on the overlay layer, hidden.
  QCPItemStraightLine* NewCursorLine(QCustomPlot* chart) const;

  bool Updating = false;  // the controls are being set from the settings

 private:
  QMainWindow* window_;
  TAnalysisShell* shell_;
  QToolBar* speedBarF_ = nullptr;
  QCPTextElement* title_ = nullptr;
  QCPTextElement* foot_ = nullptr;
  std::map<QString, QAction*> commands_;
  std::map<QString, QToolButton*> buttons_;
  std::map<QString, QLabel*> labels_;
};

// A fixed axis range in ten steps.
void SetFixedAxis(QCPAxis* axis, double min, double max);
// The preset's frame look, axis titles of size 10, title and foot colours.
void ApplySpectralLook(QCustomPlot* chart, const TSpectralParts& parts,
                       const TTimeDiagramLook& look, uint32_t footColor, bool grid);

// The width of one character of a fixed-pitch report font, in millimetres.
double ReportCharWidthMm(const platform::ReportFont& font);
// The lines of a fixed-pitch table ("name_0", "name_1", ...) from `y` at
// `x` (the right edge when right-aligned) and a rule under them; returns the
// rule's height on the page.
double AddReportTableLines(platform::TReportLayout& report, const QString& name, double x, double y,
                           const std::vector<std::string>& lines, const platform::ReportFont& font,
                           Qt::Alignment alignment);

}  // namespace belvaro
