#include "analysis/interchange/qt/PolarSDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "analysis/interchange/PolarHRM.h"

namespace belvaro {

TPolarSDlgForm::TPolarSDlgForm(QWidget* parent) : TPreviewDialog("Polar Compatible Files", parent) {
  RadioGroup1 =
      RadioGroup("Select Data Format", {" RR Intervals  (ms)", "Heart Rate  (bpm)"}, RadioItems);
  IntervalNote = new QLabel(this);
  IntervalNote->setObjectName("IntervalNote");
  IntervalNote->setWordWrap(true);
  IntervalNote->setStyleSheet("color: #a00000");
  IntervalNote->hide();
  auto* controls = new QVBoxLayout;
  controls->addWidget(RadioGroup1);
  controls->addWidget(IntervalNote);
  SetControls(controls);
}

void TPolarSDlgForm::Fill(const std::string& source, int format) {
  Memo1->clear();
  ShowPreview(PolarPreview(source));
  RadioItems->button(format == 1 ? 1 : 0)->setChecked(true);
  const std::string note = PolarHeartRateNote(ReadPolarHead(source));
  IntervalNote->setText(QString::fromStdString(note));
  IntervalNote->setVisible(!note.empty());
}

int TPolarSDlgForm::RadioGroup1Index() const { return CheckedIndex(*RadioItems); }

bool AskPolarOptions(TMainForm& form, const std::string& source) {
  auto& dialog = ImportDialog<TPolarSDlgForm>(form);
  dialog.Fill(source, PolarDataFormat());
  const bool go = dialog.exec() == QDialog::Accepted;
  if (go) SetPolarDataFormat(dialog.RadioGroup1Index());
  dialog.Memo1->clear();
  return go;
}

}  // namespace belvaro
