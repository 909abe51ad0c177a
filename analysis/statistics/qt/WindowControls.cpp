/*
 * Builds the controls that the statistics windows share and wires them to caller callbacks.
 * AddViewToggles fills the "&Show" menu with one checkable action per control, each with a twin
 * tool-bar button, then adds "&Grid". Every callback gets the control's index in `controls`, so
 * the caller maps indices to its own flags. A button copies its state into its menu item before
 * calling back; a menu item passes only the index, so syncing the button is left to the caller.
 * AddViewModeButtons adds the exclusive RR/HR pair, and EnableLeavingCommands switches named shell
 * commands and navigation buttons together.
 */
#include "analysis/statistics/qt/WindowControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "analysis/core/Navigation.h"
#include "analysis/shell/qt/AnalysisShell.h"

namespace belvaro {

// The button is owned by the bar and is checkable, so its checked state is the on/off state of the
// view it stands for.
QToolButton* AddToggleButton(QToolBar* bar, const char* name, const QString& caption,
                             const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(true);
  bar->addWidget(b);
  return b;
}

TViewToggles AddViewToggles(TAnalysisShell& shell, QObject* context,
                            const std::vector<TToggleControl>& controls,
                            std::function<void(int)> menuToggle,
                            std::function<void(int, bool)> buttonToggle,
                            std::function<void()> grid) {
  TViewToggles t;
  QMenu* show = shell.AddMenu("&Show", "Show1");
  QToolBar* bar = shell.SpeedBar();
  bar->addSeparator();
  for (int k = 0; k < static_cast<int>(controls.size()); ++k) {
    const auto& c = controls[static_cast<size_t>(k)];
    auto* item = show->addAction(c.MenuCaption);
    item->setObjectName(c.MenuName);
    item->setCheckable(true);
    t.Items.push_back(item);
    // Each lambda keeps its own copy of k, so every item reports its own index. Passing `context`
    // ends the connection when that object is destroyed.
    QObject::connect(item, &QAction::triggered, context, [menuToggle, k] { menuToggle(k); });
    auto* b = AddToggleButton(bar, c.Button, c.Caption, c.Hint);
    t.Buttons.push_back(b);
    // setChecked does not emit QAction::triggered, so following the button here never calls
    // menuToggle as well.
    QObject::connect(b, &QToolButton::clicked, context, [buttonToggle, item, k](bool down) {
      item->setChecked(down);
      buttonToggle(k, down);
    });
  }
  show->addSeparator();
  t.Grid = show->addAction("&Grid");
  t.Grid->setObjectName("Grid1");
  t.Grid->setCheckable(true);
  QObject::connect(t.Grid, &QAction::triggered, context, [grid] { grid(); });
  bar->addSeparator();
  return t;
}

TViewModeButtons AddViewModeButtons(QToolBar* bar, QObject* context,
                                    std::function<void(int)> click) {
  bar->addSeparator();
  TViewModeButtons b;
  b.RR = AddToggleButton(bar, "sbRR", "RR", "RR Intervals");
  b.HR = AddToggleButton(bar, "sbHR", "HR", "Heart Rate");
  // The group belongs to `context`, and its exclusivity raises one button when the other is
  // pressed. Clicking the button that is already down emits clicked again, so click(1) or click(2)
  // may repeat the current mode.
  auto* group = new QButtonGroup(context);
  group->setExclusive(true);
  group->addButton(b.RR);
  group->addButton(b.HR);
  QObject::connect(b.RR, &QToolButton::clicked, context, [click] { click(1); });
  QObject::connect(b.HR, &QToolButton::clicked, context, [click] { click(2); });
  return b;
}

QCheckBox* NewYAutoScaleBox(QWidget* parent, const char* name) {
  auto* box = new QCheckBox("Y AutoScale", parent);
  box->setObjectName(name);
  box->setToolTip("Y Axis Autoscale");
  return box;
}

// Names the shell does not know are skipped, so a window without one of these commands still
// works.
void EnableLeavingCommands(TAnalysisShell& shell, bool enabled) {
  for (const char* name :
       {"FileExitItem", "FileOpenItem", "FileSaveAsItem", "FilePrintItem", "PrintPreviewItem",
        "File1", "Show1", "Options1", "Analyse1", "AnalyseLT", "About1"})
    if (QAction* a = shell.Command(name)) a->setEnabled(enabled);
  for (const auto& entry : NavigationTable)
    if (QToolButton* b = shell.Button(entry.Button)) b->setEnabled(enabled);
}

}  // namespace belvaro
