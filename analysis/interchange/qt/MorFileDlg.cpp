/*
 * Builds the Mortara options dialog: the file's header shown as a label column beside a value
 * column, with the ectopic correction box next to it. AskMortaraOptions runs the shared read,
 * Fill, exec, ApplyTo, write sequence, so the stored options change only on Continue.
 */
#include "analysis/interchange/qt/MorFileDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

#include "analysis/interchange/qt/EctopicCorrectionBox.h"

namespace belvaro {

TMorFileDlgForm::TMorFileDlgForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Mortara File");
  setModal(true);
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  Memo1 = PreviewMemo(Panel1, "Memo1", false);
  Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
  Memo2 = PreviewMemo(Panel1, "Memo2", false);
  // Both columns show 18 lines plus 16 pixels. With a line spacing of 15 pixels that gives 286
  // pixels.
  const int height = 18 * Memo1->fontMetrics().lineSpacing() + 16;
  Memo1->setFixedSize(170, height);
  Memo2->setFixedSize(300, height);
  auto* panel = new QHBoxLayout(Panel1);
  panel->setSpacing(0);
  panel->addWidget(Memo1);
  panel->addWidget(Memo2);
  Ectopics =
      new TEctopicCorrectionBox(MortaraMinDRRI, MortaraMaxDRRI,
                                InvalidEntryText("MAX dRRI", MortaraMinDRRI, MortaraMaxDRRI), this);
  QVBoxLayout* side = CorrectionColumn(*this, Ectopics, OKBtn, CancelBtn);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addLayout(side);
}

void TMorFileDlgForm::Fill(const std::string& source, const TMortaraOptions& options) {
  setWindowTitle(QString::fromUtf8("Mortara\u2122 holter file"));
  const TMortaraHeader header = MortaraHeader(source);
  // Labels and values are matched by line, so header.Labels and header.Values must list the same
  // fields in the same order.
  Memo1->setPlainText(FileTextLines(header.Labels));
  Memo2->setPlainText(FileTextLines(header.Values));
  Ectopics->Fill(options.RemoveEct, options.MaxDRRI);
}

void TMorFileDlgForm::ApplyTo(TMortaraOptions& options) const {
  Ectopics->ApplyTo(options.RemoveEct, options.MaxDRRI);
}

bool AskMortaraOptions(TMainForm& form, const std::string& source) {
  return AskDialogOptions<TMorFileDlgForm>(form, source, MortaraOptions, SetMortaraOptions);
}

}  // namespace belvaro
