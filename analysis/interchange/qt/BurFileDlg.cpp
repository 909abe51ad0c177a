/*
 * A modal dialog that shows the start of a holter file and lets the user set its ectopic
 * correction before import. Fill loads the file name, a preview built by BurdickPreview and the
 * current RemoveEct and MaxDRRI into the widgets. ApplyTo writes those two values back, and
 * AskBurdickOptions runs the dialog through AskDialogOptions with the shared option getter and
 * setter.
 */
#include "analysis/interchange/qt/BurFileDlg.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/interchange/qt/EctopicCorrectionBox.h"

namespace belvaro {

TBurFileDlgForm::TBurFileDlgForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Burdick Files");
  setModal(true);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Memo1 = PreviewMemo(this, "Memo1", false);
  // The memo is sized to 480 pixels across and 14 lines of its own font high, plus 16 pixels.
  Memo1->setFixedSize(480, 14 * Memo1->fontMetrics().lineSpacing() + 16);
  Ectopics =
      new TEctopicCorrectionBox(BurdickMinDRRI, BurdickMaxDRRI,
                                InvalidEntryText("MAX dRRI", BurdickMinDRRI, BurdickMaxDRRI), this);
  // The side column holds the correction box with the OK and Cancel buttons and sits to the right
  // of the preview.
  QVBoxLayout* side = CorrectionColumn(*this, Ectopics, OKBtn, CancelBtn);
  auto* body = new QHBoxLayout;
  body->addWidget(Memo1);
  body->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(body);
}

void TBurFileDlgForm::Fill(const std::string& source, const TBurdickOptions& options) {
  setWindowTitle(QString::fromUtf8("Burdick\u2122 holter file"));
  Label1->setText(QFileInfo(QString::fromStdString(source)).fileName());
  // BurdickPreview works on a copy, so nothing the preview does with the options reaches the
  // caller's options.
  TBurdickOptions shown = options;
  Memo1->setPlainText(FileTextLines(BurdickPreview(source, shown).Lines));
  Ectopics->Fill(options.RemoveEct, options.MaxDRRI);
}

void TBurFileDlgForm::ApplyTo(TBurdickOptions& options) const {
  // Only the two correction values come back from the dialog; the other fields of options are left
  // as they were.
  Ectopics->ApplyTo(options.RemoveEct, options.MaxDRRI);
}

bool AskBurdickOptions(TMainForm& form, const std::string& source) {
  return AskDialogOptions<TBurFileDlgForm>(form, source, BurdickOptions, SetBurdickOptions);
}

}  // namespace belvaro
