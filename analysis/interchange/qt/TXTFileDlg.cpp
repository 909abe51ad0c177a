/*
 * Builds the options dialog of the column text importer: a preview, the column, the header offset,
 * the gain and the kind of value in the column. Choosing a kind runs RadioGroup1Click, which hides
 * the gain for heart rates and sets the wording of the column label. OKBtnClick validates before
 * accepting, and AskColumnTextOptions writes the options only after Continue.
 */
#include "analysis/interchange/qt/TXTFileDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <tuple>

namespace belvaro {

TTXTFileDlgForm::TTXTFileDlgForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("TXT Files");
  setModal(true);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFixedSize(585, 297);
  Memo1->setFont(QFont("Monospace"));

  Label12 = new QLabel(this);
  DropDownECGtxt = new QComboBox(this);
  DropDownECGtxt->setObjectName("DropDownECGtxt");
  for (int k = 1; k <= ColumnTextColumns; ++k) DropDownECGtxt->addItem(QString("Column %1").arg(k));
  // The stored offset is a byte: larger entries are refused here.
  Label1 = new QLabel("Offset (lines) :", this);
  HeaderEdit = new TNumericEdit("OFFSET", 0, 255, 0, this);
  HeaderEdit->setObjectName("HeaderEdit");
  Label2 = new QLabel("Gain :", this);
  // Two decimals, from 0.01 to 100000 inclusive.
  GainEdit = new TNumericEdit("GAIN", 0.01, 100000, 2, this);
  GainEdit->setObjectName("GainEdit");

  const TValueKindGroup kinds =
      ValueKindGroup(*this, {"RR Intervals  (ms)", "Heart Rate  (bpm)", "Running Time (ms)"},
                     [this] { RadioGroup1Click(); });
  RadioGroup1 = kinds.Box;
  RadioItems = kinds.Items;
  std::tie(OKBtn, CancelBtn) = ContinueBackButtons(*this, [this] { OKBtnClick(); });

  auto* fields = new QGridLayout;
  fields->addWidget(Label12, 0, 0);
  fields->addWidget(DropDownECGtxt, 0, 1);
  fields->addWidget(Label1, 1, 0);
  fields->addWidget(HeaderEdit, 1, 1);
  fields->addWidget(Label2, 2, 0);
  fields->addWidget(GainEdit, 2, 1);
  fields->setRowStretch(3, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  auto* controls = new QHBoxLayout;
  controls->addLayout(fields);
  controls->addWidget(RadioGroup1);
  controls->addStretch();
  controls->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addLayout(controls);

  // Label12 starts empty, so the label and the gain visibility are set here for the first item.
  SetRadioGroup1Index(0);
  RadioGroup1Click();
}

int TTXTFileDlgForm::RadioGroup1Index() const { return CheckedItem(RadioItems); }

void TTXTFileDlgForm::SetRadioGroup1Index(int index) {
  CheckItem(RadioItems, index);
  RadioGroup1Click();
}

void TTXTFileDlgForm::RadioGroup1Click() {
  const int k = RadioGroup1Index();
  // The gain field and its label are hidden for heart rates and shown for every other kind.
  GainEdit->setVisible(k != ValueHeartRate);
  Label2->setVisible(k != ValueHeartRate);
  static const char* texts[3] = {
      "RRI's are recorded in :", "HR is recorded in :", "Time is recorded in :"};
  // k comes from CheckedItem, which only returns 0 to 2, so the table index stays in range.
  Label12->setText(texts[k]);
}

void TTXTFileDlgForm::Fill(const std::string& source, const TColumnTextOptions& options) {
  setWindowTitle(QString::fromStdString("Text File - " + source));
  // The group is shown and the column list enabled again on each fill of the reused dialog.
  RadioGroup1->setVisible(true);
  HeaderEdit->SetValue(options.Offset);
  GainEdit->SetValue(options.Gain);
  Memo1->clear();
  QStringList lines;
  for (const auto& line : ColumnTextPreview(source)) lines << DisplayText(line);
  Memo1->setPlainText(lines.join('\n'));
  // CheckItem clamps ValueKind into 0..2, and the label and gain follow the chosen kind.
  SetRadioGroup1Index(options.ValueKind);
  DropDownECGtxt->setCurrentIndex(std::clamp(options.Column, 0, ColumnTextColumns - 1));
  DropDownECGtxt->setEnabled(true);
}

void TTXTFileDlgForm::OKBtnClick() {
  if (!HeaderEdit->Validate()) return;
  // The gain is checked only while it is visible, so a hidden gain never blocks a heart-rate
  // import. The first field that fails keeps the dialog open.
  if (RadioGroup1Index() != ValueHeartRate && !GainEdit->Validate()) return;
  accept();
}

void TTXTFileDlgForm::ApplyTo(TColumnTextOptions& options) const {
  options.Offset = static_cast<int>(HeaderEdit->Value());
  // The gain is written for every kind; for heart rates it is the last accepted value.
  options.Gain = GainEdit->Value();
  options.Column = DropDownECGtxt->currentIndex();
  options.ValueKind = RadioGroup1Index();
}

bool AskColumnTextOptions(TMainForm& form, const std::string& source) {
  auto& dialog = ImportDialog<TTXTFileDlgForm>(form);
  dialog.Fill(source, ColumnTextOptions());
  if (dialog.exec() != QDialog::Accepted) return false;
  TColumnTextOptions options = ColumnTextOptions();
  dialog.ApplyTo(options);
  SetColumnTextOptions(options);
  return true;
}

}  // namespace belvaro
