#pragma once
// What the spectral windows build alike around their shell: the window base
// with the shell's options and hooks, their own commands, tool buttons and
// labels found by name and the tool-bar row SpeedBarF; the chart with a
// title above and a foot below, its frame look, fixed axes and vertical
// cursor line; the "Save As" dialog of their text files and the fixed-pitch
// table of their reports.
#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/TimeDiagram.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "platform/qt/NamedLookup.h"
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

// The shell of a spectral window: a text file, no navigation in the
// long-term mode.
TAnalysisShellOptions SpectralShellOptions(AnalysisTarget own, int preferencePage,
                                           int previewBusyIndex);

// Hands the shell a window's chart and its hooks: the preset, the redraw,
// the report and "Save As".
template <class Window>
void HookSpectralShell(TAnalysisShell& shell, Window* window, std::function<QCustomPlot*()> chart,
                       void (Window::*redraw)()) {
  shell.MainChart = std::move(chart);
  shell.ApplyPreset = [window] { window->Opcija(); };
  shell.Redraw = [window, redraw] { (window->*redraw)(); };
  shell.PrintForm1Click = [window] { return window->PrintForm1Click(); };
  QObject::connect(shell.Command("FileSaveAsItem"), &QAction::triggered, window,
                   &Window::FileSaveAsItemClick);
}

// The menu items and tool buttons of a window, registered by name; none
// reacts while the window sets its controls from the settings (`updating`).
struct TCommandTable {
  QObject* Owner;
  const bool* Updating;
  std::map<QString, QAction*>& Actions;
  std::map<QString, QToolButton*>& Buttons;
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption, bool checkable,
                   const std::function<void()>& change);
  // A toggle reports its new state, a plain button its click; added to
  // `bar` when it is a tool bar.
  QToolButton* AddTool(QWidget* bar, const char* name, const QString& caption, const QString& hint,
                       bool toggle, const std::function<void(bool)>& clicked);
  // The window's own command or button by name, else the shell's.
  QAction* Command(const QString& name, const TAnalysisShell& shell) const;
  QToolButton* Button(const QString& name, const TAnalysisShell& shell) const;
};
// The window's own tool bar "SpeedBarF", in a row of its own under the
// navigation group.
QToolBar* AddSpeedBarF(QMainWindow* window);

// What the spectral windows hold alike: their shell,
// the seam their dialogs are shown through, and their own commands, tool
// buttons and labels by name.
class TSpectralWindow : public QMainWindow {
 public:
  using QMainWindow::QMainWindow;

  // Shows a dialog modally; tests replace it.
  std::function<int(QDialog&)> ExecDialog = [](QDialog& d) { return d.exec(); };

  TAnalysisShell* Shell() const { return shell_; }
  // The window's own command, button or label by name, else the shell's.
  QAction* Command(const QString& name) const { return table_.Command(name, *shell_); }
  QToolButton* Button(const QString& name) const { return table_.Button(name, *shell_); }
  QLabel* Label(const QString& name) const { return platform::Named(labels_, name, "label"); }

 protected:
  TAnalysisShell* shell_ = nullptr;
  bool updating_ = false;  // the controls are being set from the settings
  std::map<QString, QAction*> commands_;
  std::map<QString, QToolButton*> buttons_;
  std::map<QString, QLabel*> labels_;
  TCommandTable table_{this, &updating_, commands_, buttons_};
};

// A spectral chart: the title row above the plot (bold, 10 pt) and the foot
// row below it (9 pt) in `fontFamily`, the overlay layer buffered for the
// cursor.
QCustomPlot* NewSpectralChart(QWidget* parent, const char* name, const QString& fontFamily,
                              QCPTextElement*& title, QCPTextElement*& foot);
// The vertical (or horizontal) cursor line on the chart's overlay layer,
// hidden.
QCPItemStraightLine* NewCursorLine(QCustomPlot* chart);
// A fixed axis range in ten steps.
void SetFixedAxis(QCPAxis* axis, double min, double max);
// The preset's frame look, axis titles of size 10, title and foot colours.
void ApplySpectralLook(QCustomPlot* chart, QCPTextElement* title, QCPTextElement* foot,
                       const TTimeDiagramLook& look, uint32_t footColor, bool grid);

// The "Save As" dialog of a window's text files, opened on the filter its
// common slot `indexSlot` holds (1 .. kinds): the file name (".txt" added
// when it has none) and the filter chosen, which the slot keeps; nothing
// when cancelled.
std::optional<std::pair<std::string, int>> AskTextFileName(const char* filter,
                                                           TCommonSlot indexSlot, int kinds);

// The width of one character of a fixed-pitch report font, in millimetres.
double ReportCharWidthMm(const platform::ReportFont& font);
// The lines of a fixed-pitch table ("name_0", "name_1", ...) from `y` at
// `x` (the right edge when right-aligned) and a rule under them; returns the
// rule's height on the page.
double AddReportTableLines(platform::TReportLayout& report, const QString& name, double x, double y,
                           const std::vector<std::string>& lines, const platform::ReportFont& font,
                           Qt::Alignment alignment);

}  // namespace belvaro
