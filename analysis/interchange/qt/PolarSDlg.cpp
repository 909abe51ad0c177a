/*
 * The Polar options dialog: a preview of the file and a choice of two items, RR intervals or heart
 * rate. The choice is written to the stored data format only on Continue.
 */
#include "analysis/interchange/qt/PolarSDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "analysis/interchange/PolarHRM.h"

namespace belvaro {

TPolarSDlgForm::TPolarSDlgForm(QWidget* parent) : TPreviewDialog("Polar Compatible Files", parent) {
  RadioGroup1 =
      RadioGroup("Select Data Format", {" RR Intervals  (ms)", "Heart Rate  (bpm)"}, RadioItems);
  auto* controls = new QVBoxLayout;
  controls->addWidget(RadioGroup1);
  SetControls(controls);
}

void TPolarSDlgForm::Fill(const std::string& source, int format) {
  Memo1->clear();
  ShowPreview(PolarPreview(source));
  // Any format other than 1 selects RR intervals.
  RadioItems->button(format == 1 ? 1 : 0)->setChecked(true);
}

int TPolarSDlgForm::RadioGroup1Index() const { return CheckedIndex(*RadioItems); }

bool AskPolarOptions(TMainForm& form, const std::string& source) {
  auto& dialog = ImportDialog<TPolarSDlgForm>(form);
  dialog.Fill(source, PolarDataFormat());
  const bool go = dialog.exec() == QDialog::Accepted;
  if (go) SetPolarDataFormat(dialog.RadioGroup1Index());
  // The reused dialog's preview is emptied after each run, whether accepted or not.
  dialog.Memo1->clear();
  return go;
}

}  // namespace belvaro
