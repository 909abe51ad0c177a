/*
 * Builds the modal option dialogs for the two Zymed importers. TTXTSDlgForm only previews the TXT
 * export and writes nothing back. TBEAFileDlgForm shows the file name, a preview of the BEA beat
 * list, the beat-class check boxes and an ectopic-correction box. In each form, Fill loads the
 * controls from a TZymedOptions and ApplyTo copies them back. Both Ask functions hand their form
 * to AskDialogOptions with the shared ZymedOptions and SetZymedOptions pair.
 */
#include "analysis/interchange/qt/ZymedDlgs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/interchange/qt/EctopicCorrectionBox.h"

namespace belvaro {

TTXTSDlgForm::TTXTSDlgForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("Zymed\u2122 TXT file"));
  setModal(true);
  Memo1 = PreviewMemo(this, "Memo1", false);
  // The height fits five lines of the memo's font plus 16 px for the frame and margins.
  Memo1->setFixedSize(520, 5 * Memo1->fontMetrics().lineSpacing() + 16);
  AddContinueBack(*this, OKBtn, CancelBtn);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addLayout(buttons);
}

// The options are ignored because this form has no controls beyond the preview.
void TTXTSDlgForm::Fill(const std::string& source, const TZymedOptions&) {
  Memo1->setPlainText(FileTextLines(ZymedTxtPreview(source)));
}

TBEAFileDlgForm::TBEAFileDlgForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("BEA Files");
  setModal(true);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Memo1 = PreviewMemo(this, "Memo1", false);
  Memo1->setFixedSize(420, 300);
  Label1 = new QLabel("Exclude beats:", this);
  Label1->setObjectName("Label1");
  CheckBox1 = new QCheckBox("APC", this);
  CheckBox2 = new QCheckBox("SUBTYPE", this);
  CheckBox3 = new QCheckBox("ARFCT", this);
  CheckBox4 = new QCheckBox("AESC", this);
  int k = 1;
  for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
    box->setObjectName(QString("CheckBox%1").arg(k++));
  // Stored with the other classes, but no conversion reads it.
  CheckBox4->setVisible(false);
  // The correction box gets the dRRI bounds and the text it reports for an entry outside them.
  Ectopics = new TEctopicCorrectionBox(
      ZymedMinDRRI, ZymedMaxDRRI,
      "Invalid MAX dRRI entry!\r\n(MAX dRRI must be in the range of 5 to 100 %)", this);
  // Inserting from index 0 puts the caption and the check boxes above whatever CorrectionColumn
  // already placed in the column, followed by a 12 px gap.
  QVBoxLayout* side = CorrectionColumn(*this, Ectopics, OKBtn, CancelBtn);
  int row = 0;
  side->insertWidget(row++, Label1);
  for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
    side->insertWidget(row++, box);
  side->insertSpacing(row, 12);
  auto* body = new QHBoxLayout;
  body->addWidget(Memo1);
  body->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label2);
  layout->addLayout(body);
}

void TBEAFileDlgForm::Fill(const std::string& source, const TZymedOptions& options) {
  // Fill replaces the constructor's title, so "BEA Files" shows only on a form that is never
  // filled.
  setWindowTitle(QString::fromUtf8("Philips\u2122 Zymed\u2122 holter file"));
  Label2->setText(QFileInfo(QString::fromStdString(source)).fileName());
  Memo1->setPlainText(FileTextLines(ZymedBeaPreview(source).Lines));
  Ectopics->Fill(options.RemoveEct, options.MaxDRRI);
  CheckBox1->setChecked(options.APC);
  CheckBox2->setChecked(options.SUBTYPE);
  CheckBox3->setChecked(options.ARFCT);
  CheckBox4->setChecked(options.AESC);
}

// Mirrors Fill field by field. AESC is written back although its box is hidden, so its stored
// value passes through unchanged.
void TBEAFileDlgForm::ApplyTo(TZymedOptions& options) const {
  Ectopics->ApplyTo(options.RemoveEct, options.MaxDRRI);
  options.APC = CheckBox1->isChecked();
  options.SUBTYPE = CheckBox2->isChecked();
  options.ARFCT = CheckBox3->isChecked();
  options.AESC = CheckBox4->isChecked();
}

// Both steps read and write the same ZymedOptions, and the TXT form's ApplyTo changes none of
// them.
bool AskZymedTxtOptions(TMainForm& form, const std::string& source) {
  return AskDialogOptions<TTXTSDlgForm>(form, source, ZymedOptions, SetZymedOptions);
}

bool AskZymedBeaOptions(TMainForm& form, const std::string& source) {
  return AskDialogOptions<TBEAFileDlgForm>(form, source, ZymedOptions, SetZymedOptions);
}

}  // namespace belvaro
