#pragma once
// The About box, the "Y Axis Scale" dialog and the one-number dialog of the
// file-preparation program.
#include <QDialog>

class QLabel;
class QCheckBox;

namespace prep {

class TNumEdit;

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  QLabel* LabelPrgName = nullptr;
  QLabel* LabelPrg = nullptr;
  QLabel* LabelVer = nullptr;
  QLabel* PhysMem = nullptr;
  QLabel* FreeRes = nullptr;
};

class TYscDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TYscDlgForm(QWidget* parent = nullptr);
  TNumEdit* maxEdit = nullptr;
  TNumEdit* minEdit = nullptr;
  QCheckBox* CheckYAuto = nullptr;
  // Enabling by "Automatic": on showing and on every click.
  void FormCreate();

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
};

class TDialgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDialgForm(QWidget* parent = nullptr);
  TNumEdit* stevEdit = nullptr;

 public slots:
  void accept() override;
};

}  // namespace prep
