#pragma once
// Controls the segmented statistics and trend windows build alike: the
// "&Show" menu with its twin tool-bar toggles and "&Grid", the measurement
// buttons, the RR/HR pair, and the commands a read-out mode locks.
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QWidget;
class QObject;
class QToolBar;
class QToolButton;

namespace belvaro {

class TAnalysisShell;

struct TToggleControl {
  const char* Button;
  const char* Caption;
  const char* Hint;
  const char* MenuName;
  const char* MenuCaption;
};

struct TViewToggles {
  std::vector<QToolButton*> Buttons;
  std::vector<QAction*> Items;
  QAction* Grid = nullptr;
};

// The "&Show" menu and one checkable tool-bar button per control, then
// "&Grid". A menu item calls menuToggle(k); a button calls buttonToggle(k,
// down) after its item's check has followed it.
TViewToggles AddViewToggles(TAnalysisShell& shell, QObject* context,
                            const std::vector<TToggleControl>& controls,
                            std::function<void(int)> menuToggle,
                            std::function<void(int, bool)> buttonToggle,
                            std::function<void()> grid);

// A checkable tool-bar button.
QToolButton* AddToggleButton(QToolBar* bar, const char* name, const QString& caption,
                             const QString& hint);

// The RR/HR pair, one of them down; click(1) or click(2).
struct TViewModeButtons {
  QToolButton* RR = nullptr;
  QToolButton* HR = nullptr;
};
TViewModeButtons AddViewModeButtons(QToolBar* bar, QObject* context,
                                    std::function<void(int)> click);

// The side panel's "Y AutoScale" box.
QCheckBox* NewYAutoScaleBox(QWidget* parent, const char* name);

// Enables or disables what leaves the window or changes its file: the file
// commands, the menus, About and the navigation group.
void EnableLeavingCommands(TAnalysisShell& shell, bool enabled);

}  // namespace belvaro
