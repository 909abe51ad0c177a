#pragma once
// The data editor: the recording in two stacked charts, manual correction by
// dragging beats, and the automatic identification and correction of
// abnormal beats. Changes count once accepted; "Use changes" writes the
// accepted series into the recording, "Cancel" drops them.
#include <QMainWindow>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "analysis/core/DataEditor.h"

class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPTextElement;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QFrame;
class QVBoxLayout;

namespace belvaro {

class TAnalysisShell;
class TLauncher;

class TDataEditorForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TDataEditorForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TDataEditorForm() override;

  // ---- What the main window provides ----
  // TimedomainNewplot (changes kept) and TimedomainOldplot (reload).
  std::function<void()> NewPlot;
  std::function<void()> OldPlot;
  // The event-marker list dialog.
  std::function<void()> ShowMarkerList;

  TDataEditorModel& Model() { return model_; }
  TAnalysisShell* Shell() const { return shell_; }
  QCustomPlot* Chart1() const { return chart1_; }
  QCustomPlot* Chart2() const { return chart2_; }
  QWidget* Control(const QString& name) const;

  // ---- Commands ----
  void sbManualClick();
  void sbAutomaticClick();
  void sbAcceptClick();  // manual Accept
  void sbUndoLastClick();
  void sbUndoAllClick();
  void SpeedButton4Click();  // Apply
  void SpeedButton2Click();  // automatic Accept
  void btBackClick();        // Use changes
  void btCancelClick();
  void SbUnzoomClick();
  void Grid1Click();
  void sbShowMarClick();
  // A finished drag of beat `index` to `value`.
  void DragPoint(size_t index, double value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildCharts();
  QWidget* BuildManualPanel();
  QWidget* BuildAutomaticPanel();
  struct TPanelButton {
    const char* Name;
    const char* Caption;
    const char* Hint;
    void (TDataEditorForm::*Handler)();
  };
  void AddPanelButtons(QWidget* panel, QVBoxLayout* layout,
                       std::initializer_list<TPanelButton> buttons);
  void BuildMarkerBar();
  QToolButton* AddButton(const char* name, const QString& caption, const QString& hint);
  void Push(std::unique_ptr<TEditorCommand> command);
  void Opcija();
  void SwitchMode();
  void Refresh();
  void ApplyDisplayRules();
  void SetAxes();
  void NarisiMarkerje();
  void UpdateMarkerBar(double axisSeconds);
  void ShowPanelState();
  void StoreControls(const TEntryCheck& entries);
  int Identification() const;
  void Close(const std::function<void()>& then);

  TLauncher& launcher_;
  TAnalysisShell* shell_ = nullptr;
  TDataEditorModel model_;
  TEditorHistory history_;
  std::map<QString, QWidget*> controls_;
  QCustomPlot* chart1_ = nullptr;
  QCustomPlot* chart2_ = nullptr;
  QCPGraph* modified_ = nullptr;   // Series1 / Series3
  QCPGraph* reference_ = nullptr;  // Series4 / Series5
  QCPGraph* corrected_ = nullptr;  // Series7 / Series9
  QCPTextElement* title1_ = nullptr;
  QCPTextElement* title2_ = nullptr;
  std::vector<QCPItemStraightLine*> markerLines_;
  std::vector<QCPItemText*> valueLabels_;
  QStackedWidget* panels_ = nullptr;
  QFrame* markerBar_ = nullptr;
  QLineEdit* nEdit_ = nullptr;        // NEdit3
  QLineEdit* percentEdit_ = nullptr;  // Nedit1
  QLineEdit* sdEdit_ = nullptr;       // NEdit2
  QRadioButton* percentRule_ = nullptr;
  QRadioButton* sdRule_ = nullptr;
  QRadioButton* deleting_ = nullptr;
  QRadioButton* interpolating_ = nullptr;
  bool gridVisible_ = true;  // EditorGridVisible
  bool pointsVisible_ = false;
  bool labelsVisible_ = false;
  long dragging_ = -1;
  double dragValue_ = 0;
  bool closed_ = false;
};

}  // namespace belvaro
