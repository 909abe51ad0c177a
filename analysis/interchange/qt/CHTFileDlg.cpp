/*
 * Builds and runs the options dialog of the Chart importer inside the shared preview dialog: a
 * preview of the file's head, a column drop-down, a header-offset entry, a gain entry and a
 * two-way choice between RR intervals and heart rate. RadioGroup1Click keeps the gain row and the
 * column caption in step with that choice. AskChartOptions reads the head of the source, fills the
 * dialog from the stored options and runs it modally. Only on acceptance does it copy the controls
 * back and store them. ControlsValid checks the gain only while RR intervals are chosen.
 */
#include "analysis/interchange/qt/CHTFileDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>
#include <filesystem>

namespace belvaro {

TCHTFileDlgForm::TCHTFileDlgForm(QWidget* parent) : TPreviewDialog("Chart Files", parent) {
  Label1 = new QLabel("Offset (lines) :", this);
  // Whole lines from 0 to 1000 with no decimals; ApplyTo truncates the value to int.
  HeaderEdit = new TNumericEdit("OFFSET", 0, 1000, 0, this);
  HeaderEdit->setObjectName("HeaderEdit");
  Label2 = new QLabel("RRI Gain :", this);
  // Two decimals, so that a gain below 1 shows and is taken back as it is.
  GainEdit = new TNumericEdit("GAIN", 0.1, 100000, 2, this);
  GainEdit->setObjectName("GainEdit");
  Label12 = new QLabel(this);
  DropDownECGtxt = new QComboBox(this);
  DropDownECGtxt->setObjectName("DropDownECGtxt");
  // Entry index 0 is "Column 1"; Fill clamps the stored column into this index range.
  for (int k = 1; k <= ChartListedColumns; ++k)
    DropDownECGtxt->addItem(QString("Column %1").arg(k));
  RadioGroup1 = RadioGroup("ECG Data Format", {"RRI  (ms)", "HR  (bpm)"}, RadioItems);
  // idToggled fires for the button switched off as well as the one switched on, so filtering on
  // `on` runs the relabel once per change.
  connect(RadioItems, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) RadioGroup1Click();
  });

  auto* fields = new QGridLayout;
  fields->addWidget(Label12, 0, 0);
  fields->addWidget(DropDownECGtxt, 0, 1);
  fields->addWidget(Label1, 1, 0);
  fields->addWidget(HeaderEdit, 1, 1);
  fields->addWidget(Label2, 2, 0);
  fields->addWidget(GainEdit, 2, 1);
  fields->setRowStretch(3, 1);
  auto* controls = new QHBoxLayout;
  controls->addLayout(fields);
  controls->addWidget(RadioGroup1);
  SetControls(controls);
  FormCreate();
}

void TCHTFileDlgForm::FormCreate() {
  for (QWidget* w : {static_cast<QWidget*>(HeaderEdit), static_cast<QWidget*>(GainEdit),
                     static_cast<QWidget*>(DropDownECGtxt), static_cast<QWidget*>(RadioGroup1)})
    w->setEnabled(true);
  // Brings the gain visibility and caption into line with whichever button is checked at
  // construction.
  RadioGroup1Click();
}

int TCHTFileDlgForm::RadioGroup1Index() const { return CheckedIndex(*RadioItems); }

void TCHTFileDlgForm::RadioGroup1Click() {
  // Index 0 is RRI; any other index hides the gain, which then counts as not needed.
  const bool rr = RadioGroup1Index() == 0;
  GainEdit->setVisible(rr);
  Label2->setVisible(rr);
  Label12->setText(rr ? "RRI's are recorded in :" : "HR is recorded in :");
}

void TCHTFileDlgForm::Fill(const std::string& source, const TChartHead& head,
                           const TChartOptions& options) {
  setWindowTitle(QString::fromStdString("PowerLab\u2122 Chart file - " +
                                        std::filesystem::path(source).filename().string()));
  Memo1->clear();
  std::vector<std::string> lines = head.Lines;
  lines.push_back("... etc. ...");
  ShowPreview(lines);
  // Any ValueKind other than 1 checks the RRI button, e.g. a stored 2 shows as RRI.
  RadioItems->button(options.ValueKind == 1 ? 1 : 0)->setChecked(true);
  // Called directly because setChecked on a button that is already checked emits no toggle.
  RadioGroup1Click();
  // Out-of-range stored columns land on the nearest entry, e.g. with 8 listed columns a stored 12
  // shows as index 7.
  DropDownECGtxt->setCurrentIndex(std::clamp(options.Column, 0, ChartListedColumns - 1));
  GainEdit->SetValue(options.Gain);
  HeaderEdit->SetValue(head.Offset);
}

bool TCHTFileDlgForm::ControlsValid() {
  return HeaderEdit->Validate() && (RadioGroup1Index() != 0 || GainEdit->Validate());
}

void TCHTFileDlgForm::ApplyTo(TChartOptions& options) const {
  options.Offset = static_cast<int>(HeaderEdit->Value());
  // The gain is written even with heart rate chosen, so its hidden value is carried through
  // unchanged.
  options.Gain = GainEdit->Value();
  options.Column = DropDownECGtxt->currentIndex();
  options.ValueKind = RadioGroup1Index();
}

bool AskChartOptions(TMainForm& form, const std::string& source) {
  auto& dialog = ImportDialog<TCHTFileDlgForm>(form);
  TChartOptions options = ChartOptions();
  dialog.Fill(source, ReadChartHead(source), options);
  // On Back or close the stored options are left untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.ApplyTo(options);
  SetChartOptions(options);
  return true;
}

}  // namespace belvaro
