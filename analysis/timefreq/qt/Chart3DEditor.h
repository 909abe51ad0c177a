#pragma once
// The chart editor of the waterfall and surface charts. Its view, line and
// colour fields are the controls of the chart's own panel: every edit goes
// through the panel (so the chart, the panel and the saved control states
// follow at once), and every change on the panel shows in the editor. The
// chart's title, axis titles and wall colours belong to the chart alone.
// Cancel puts back what the editor found.
#include <QColor>
#include <QDialog>
#include <QString>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace belvaro {

class TChart3D;
class TTFPanelControls;

class TChart3DEditor : public QDialog {
  Q_OBJECT

 public:
  // `kind` 1 (waterfall) or 2 (surface); `chart` is that kind's chart.
  TChart3DEditor(TTFPanelControls& panels, TChart3D& chart, int kind, QWidget* parent = nullptr);

  // The editor's twin of a panel control ("CheckBox5", "UpDown12", "ComboBox2")
  // or colour button ("ButtonColor9"); null when the kind has none.
  QCheckBox* Check(const QString& control) const;
  QSpinBox* UpDown(const QString& control) const;
  QComboBox* Combo(const QString& control) const;
  QPushButton* ColourButton(const QString& button) const;
  // The chart's own texts: "Title", "Frequency", "Value", "Time".
  QLineEdit* TitleEdit(const QString& which) const;
  // The chart's own colours: "Background", "Walls".
  QPushButton* WallButton(const QString& which) const;

  // Every field from the panel and the chart.
  void Refresh();
  // The panel controls, colours, texts and walls as the editor found them.
  void Restore();

 private:
  struct Original {
    std::map<QString, int> controls;
    std::map<QString, QColor> colours;
    QString title, frequency, value, time;
    QColor background, walls;
  };
  void ControlEdited(const QString& control, int value);
  void PickPanelColour(const QString& button);
  void PickWallColour(const QString& which);
  void ApplyTexts();

  TTFPanelControls& panels_;
  TChart3D& chart_;
  bool loading_ = false;
  Original original_;
  std::vector<QString> controls_;  // in the order shown
  std::map<QString, QCheckBox*> checks_;
  std::map<QString, QSpinBox*> spins_;
  std::map<QString, QComboBox*> combos_;
  std::map<QString, QPushButton*> colours_;
  std::map<QString, QLineEdit*> titles_;
  std::map<QString, QPushButton*> walls_;
};

}  // namespace belvaro
