#pragma once
// The column dialog of the spreadsheet CSV, Nexfin and Finometer importers:
// the first lines of the file as a table, the list of its columns, the data
// column, the lines to skip, the gain, the kind of value and (Finometer) the
// marker column, with the chosen columns and skipped rows coloured.
#include <QDialog>
#include <array>
#include <string>

#include "analysis/interchange/CsvColumns.h"
#include "analysis/interchange/qt/ImporterWindow.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace belvaro {

// Two arrow buttons, up and down, without a value of their own.
class TSpinButton : public QWidget {
  Q_OBJECT

 public:
  explicit TSpinButton(QWidget* parent = nullptr);
  QToolButton *Up, *Down;
};

class TCSVFileDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TCSVFileDlgForm(QWidget* parent = nullptr);

  // Caption, preview and controls for `source` of `kind` with `options`.
  void Fill(int kind, const std::string& source, const TCsvColumnOptions& options);
  // The confirmed controls into `options`.
  void ApplyTo(TCsvColumnOptions& options) const;
  const TCsvDialogState& State() const { return state_; }

  void FormCreate();
  void RadioGroup1Click();
  void CBmarClick();
  void Pobarvaj();
  int RadioGroup1Index() const;
  void SetRadioGroup1Index(int index);

  // The preview cell of row 1..25 and column 1..N.
  QTableWidgetItem* PreviewCell(int row, int column) const;
  // The colours of the preview.
  static QColor ShadeColour(TCsvShade shade);

  QTableWidget *SGrid1, *SGrid2;
  QLabel *Label8, *Label12, *LabelEcg, *Label1, *FnpEditCh, *Label2, *Label3, *Label6, *LabelMar;
  QFrame *Panel1, *Panel2, *Panel3;
  TSpinButton *SpinButton1, *SpinButton2, *SpinButton3;
  TNumericEdit* GainEdit;
  QGroupBox* RadioGroup1;
  std::array<QRadioButton*, 3> RadioItems{};
  QCheckBox* CBmar;
  QPushButton *OKBtn, *CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Spin(void (TCsvDialogState::*step)());
  void OKBtnClick();
  TCsvDialogState state_;
};

// The options step of one of the three kinds.
ImportOptionsDialog CsvColumnOptionsDialog(int kind);

}  // namespace belvaro
