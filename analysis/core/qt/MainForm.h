#pragma once
// The main window of the analysis program: an MDI frame whose children are
// the analysis windows, with the menus, tool bars and read-out panels of the
// edition.
#include <QMainWindow>
#include <map>
#include <memory>

#include "analysis/core/Startup.h"

class QMdiArea;
class QLabel;
class QToolBar;
class QToolButton;
class QCustomPlot;
class QFrame;
class QLineEdit;

namespace platform {
class TRegistry;
}

namespace belvaro {

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // Runs the whole start-up; registry may be null (tests use a memory one).
  TMainForm(const TStartupInput& input, std::unique_ptr<platform::TRegistry> registry,
            QWidget* parent = nullptr);
  ~TMainForm() override;

  // A command (menu item or tool button) by its name, for the handlers of
  // other windows and for tests.
  QAction* Command(const QString& name) const;
  QWidget* Control(const QString& name) const;

  void NerediVidneUkaze();
  void NerediNeVidneUkaze();
  void FileExit();
  void HelpContents1Click();

  const TStartupState& StartupState() const { return state_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBars();
  void BuildPanels();
  void ApplyEditionLayout();
  void ApplyViewModeControls();
  void NapisiUvod();
  void NarisiLogo();
  void Velikost();
  void VrstaVhoda(int kind);
  void UpdateCommands();
  void SetButtonVisible(const char* name, bool visible);
  void LoadWindowPlacement();
  void SaveWindowPlacement();
  QAction* AddCommand(QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& shortcut = {});
  QToolButton* AddButton(QToolBar* bar, const char* name, const QString& caption,
                         const QString& hint);

  std::unique_ptr<platform::TRegistry> registry_;
  TStartupState state_;
  std::map<QString, QAction*> commands_;
  std::map<QString, QWidget*> controls_;
  std::map<QString, QAction*> buttonActions_;
  QMdiArea* mdi_ = nullptr;
  QToolBar* speedBar_ = nullptr;
  QToolBar* speedLT_ = nullptr;
  QCustomPlot* chart1_ = nullptr;  // tachogram
  QCustomPlot* logo_ = nullptr;
  QFrame* uvod_ = nullptr;
  QFrame* uvod1_ = nullptr;
  QFrame* panel5_ = nullptr;   // cursor read-out
  QFrame* panel16_ = nullptr;  // wait panel of the Lomb program
  QLabel* label17_ = nullptr;
  QLineEdit* tsegEdit1_ = nullptr;
  bool fileLoaded_ = false;
  bool closing_ = false;
};

}  // namespace belvaro
