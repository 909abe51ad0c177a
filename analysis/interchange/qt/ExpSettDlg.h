#pragma once
// The export settings dialog: the export switched on or off, the CSV results
// file, the export on exit and one check box per column of the results row.
#include <QDialog>
#include <array>
#include <vector>

#include "analysis/core/Variable.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace belvaro {

class TMainForm;

class TfrmExpSettDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmExpSettDlg(QWidget* parent = nullptr);

  // The boxes of a group in item order (info: items 0..5).
  const std::vector<QCheckBox*>& Boxes(int group) const {
    return boxes_[static_cast<size_t>(group)];
  }
  // A control by its form name ("CheckBox8", "Edit49", "t23", "a17", ...).
  QWidget* Control(const QString& name) const;

  void FormCreate();
  void CheckBox8Click();
  void Button97Click();
  void Button1Click();
  void ButtonOKClick();

  QCheckBox* CheckBox8;
  QLabel* Label17;
  QLineEdit* Edit49;
  QPushButton* Button97;
  QCheckBox* exex1;
  QPushButton* Button1;
  QPushButton *ButtonOK, *ButtonCancel;
  bool SelectAllState = false;

 private:
  QGroupBox* GroupBox(int group);
  std::array<std::vector<QCheckBox*>, ExportGroups> boxes_;
  std::vector<QWidget*> texts_;  // heading, warnings, band captions, notes
  std::vector<QGroupBox*> groups_;
};

// The Export Settings command of the main window.
void ExportResults1Click(TMainForm& form);
// The Export Results command: the export in the running locale's formats.
void ExportResultsCommand(TMainForm& form);

}  // namespace belvaro
