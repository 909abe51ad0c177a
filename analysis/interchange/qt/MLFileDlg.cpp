/*
 * Builds and runs the Mini Mitter options dialog on the shared preview layout.
 * AskMiniMitterOptions reads the stored options and the file's head. Fill shows the preview and
 * proposes an offset and a column. Only an accepted dialog writes the options back through
 * ApplyTo.
 */
#include "analysis/interchange/qt/MLFileDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace belvaro {

TMLFileDlgForm::TMLFileDlgForm(QWidget* parent) : TPreviewDialog("TXT Files", parent) {
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Label1 = new QLabel("Offset (lines) :", Panel1);
  // Whole lines only: zero decimals, from 0 to MiniMitterMaxOffset.
  HeaderEdit = new TNumericEdit("OFFSET", 0, MiniMitterMaxOffset, 0, Panel1);
  HeaderEdit->setObjectName("HeaderEdit");
  Label12 = new QLabel("RRI's are recorded in :", Panel1);
  DropDownECGtxt = new QComboBox(Panel1);
  DropDownECGtxt->setObjectName("DropDownECGtxt");
  auto* grid = new QGridLayout(Panel1);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(HeaderEdit, 0, 1);
  grid->addWidget(Label12, 1, 0);
  grid->addWidget(DropDownECGtxt, 1, 1);
  auto* controls = new QVBoxLayout;
  controls->addWidget(Panel1);
  SetControls(controls);
}

void TMLFileDlgForm::Fill(const std::string& source, const TMiniMitterHead& head,
                          const TMiniMitterOptions& options) {
  setWindowTitle(QString::fromStdString("Mini-Logger Data File - " + source));
  // The proposed offset is the one read from the file's head, not the stored option.
  HeaderEdit->SetValue(head.Offset);
  Memo1->clear();
  ShowPreview(head.Preview);
  // Eight columns, or as many as the rows have.
  const int columns = std::max(MiniMitterListedColumns, head.Fields);
  DropDownECGtxt->clear();
  for (int k = 1; k <= columns; ++k) DropDownECGtxt->addItem(QString("Column %1").arg(k));
  // A column found in the head wins over the stored one. The result is clamped, so with 8 columns
  // a stored 10 selects the last item, index 7.
  DropDownECGtxt->setCurrentIndex(
      std::clamp(head.Column >= 0 ? head.Column : options.Column, 0, columns - 1));
}

// Only the offset can be wrong, and a failed check keeps the dialog open.
bool TMLFileDlgForm::ControlsValid() { return HeaderEdit->Validate(); }

void TMLFileDlgForm::ApplyTo(TMiniMitterOptions& options) const {
  options.Offset = static_cast<int>(HeaderEdit->Value());
  options.Column = DropDownECGtxt->currentIndex();
}

bool AskMiniMitterOptions(TMainForm& form, const std::string& source) {
  auto& dialog = ImportDialog<TMLFileDlgForm>(form);
  TMiniMitterOptions options = MiniMitterOptions();
  dialog.Fill(source, ReadMiniMitterHead(source), options);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.ApplyTo(options);
  SetMiniMitterOptions(options);
  return true;
}

}  // namespace belvaro
