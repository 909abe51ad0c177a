/*
 * Builds the options dialog of the binary and text Pathfinder importers: four check boxes for the
 * beat classes to remove, above the file's description. ReynoldsOptionsDialog makes one options
 * step per importer kind. That step fills the reused dialog from the stored options and writes
 * back only on Continue.
 */
#include "analysis/interchange/qt/RayDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace belvaro {

TRayDlgForm::TRayDlgForm(QWidget* parent) : QDialog(parent) {
  setModal(true);
  Label1 = new QLabel("Remove:", this);
  CheckBox1 = new QCheckBox("Aberrant beats", this);
  CheckBox2 = new QCheckBox("Inhibited beats (device or user)", this);
  CheckBox3 = new QCheckBox("Paced beats", this);
  CheckBox4 = new QCheckBox("HRV excluded normal beats", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox2->setObjectName("CheckBox2");
  CheckBox3->setObjectName("CheckBox3");
  CheckBox4->setObjectName("CheckBox4");
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setMinimumSize(480, 220);
  // Continue accepts without any check, since the four boxes cannot hold an invalid entry.
  std::tie(OKBtn, CancelBtn) = ContinueBackButtons(*this, [this] { accept(); });
  OKBtn->setDefault(true);

  auto* boxes = new QVBoxLayout;
  boxes->addWidget(Label1);
  for (auto* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) boxes->addWidget(box);
  boxes->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  auto* controls = new QHBoxLayout;
  controls->addLayout(boxes);
  controls->addStretch();
  controls->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(Memo1);
}

void TRayDlgForm::Fill(const std::string& source, const std::string& description,
                       const TReynoldsOptions& options) {
  setWindowTitle(QString::fromStdString("File: " + source));
  // The description is shown as UTF-8 or Latin-1, whichever it decodes as, with each CRLF pair
  // reduced to a single line break.
  Memo1->setPlainText(DisplayText(description).replace("\r\n", "\n"));
  CheckBox1->setChecked(options.Aberrant);
  CheckBox2->setChecked(options.Inhibited);
  CheckBox3->setChecked(options.Paced);
  CheckBox4->setChecked(options.Hrvexc);
}

void TRayDlgForm::ApplyTo(TReynoldsOptions& options) const {
  options.Aberrant = CheckBox1->isChecked();
  options.Inhibited = CheckBox2->isChecked();
  options.Paced = CheckBox3->isChecked();
  options.Hrvexc = CheckBox4->isChecked();
}

ImportOptionsDialog ReynoldsOptionsDialog(int kind) {
  // The kind is captured, so one dialog serves both importers, each with its own description.
  return [kind](TMainForm& form, const std::string& source) {
    auto& dialog = ImportDialog<TRayDlgForm>(form);
    dialog.Fill(source, ReynoldsDescription(kind, source), ReynoldsOptions());
    if (dialog.exec() != QDialog::Accepted) return false;
    // ApplyTo sets only the four flags, so any other field keeps its stored value.
    TReynoldsOptions options = ReynoldsOptions();
    dialog.ApplyTo(options);
    SetReynoldsOptions(options);
    return true;
  };
}

}  // namespace belvaro
