/*
 * Builds the axis-scale dialogs from row specs. Each of up to three density rows gets a framed
 * panel with an Automatic box, a unit label, and min/max edits in the row's unit and in normalised
 * units. One frequency panel and the OK/Cancel row follow. Fill loads a TFFTScaleEntry and Entry
 * reads it back, both by row position, so entry row k is dialog row k whatever its spectrum kind.
 * Every Automatic box repaints all edits through FormCreate, and accept closes the dialog only
 * when the frequency edits pass their check.
 */
#include "analysis/spectral/qt/YscSpect.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/spectral/FFTSpectrum.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"

namespace belvaro {

using platform::TNumericEdit;

namespace {

// Every edit of the dialog is made here: a named numeric edit limited to [min, max], with the
// given decimals and a fixed 100 px width.
TNumericEdit* Edit(QWidget* parent, const QString& name, int decimals, double min, double max) {
  auto* e = new TNumericEdit(parent, name.toLatin1().constData());
  e->SetDecimals(decimals);
  e->SetRange(min, max);
  e->setFixedWidth(100);
  return e;
}

QLabel* Bold(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet("font-weight: bold;");
  return l;
}
}  // namespace

// Three rows for the FFT window, in entry order amplitude, RMS and power, with unit kinds 1, 2 and
// 3.
TYscSpectForm::TYscSpectForm(QWidget* parent)
    : TYscSpectForm(parent, "YscSpectForm",
                    {{"AMPLITUDE", "SPECTRUM", 1, "Amp", 3},
                     {"RMS", "SPECTRUM", 2, "Rms", 3},
                     {"POWER", "SPECTRUM", 3, "Pow", 3}}) {}

// One row at entry index 0 in the units of kind 3, so the autoregressive values travel in Min[0],
// Max[0] and so on.
TYScARForm::TYScARForm(QWidget* parent)
    : TYscSpectForm(parent, "YScARForm", {{"SPECTRAL", "DENSITY", 3, "AR", 3}}) {}

// Amplitude at entry index 0 and power at index 1 (unit kind 3), both with 6 decimals.
TYscLOSpectForm::TYscLOSpectForm(QWidget* parent)
    : TYscSpectForm(parent, "YscLOSpectForm",
                    {{"AMPLITUDE", "SPECTRUM", 1, "A", 6}, {"POWER", "SPECTRUM", 3, "P", 6}}) {}

TYscSpectForm::TYscSpectForm(QWidget* parent, const char* name,
                             const std::vector<TScaleRowSpec>& rows)
    : QDialog(parent), rows_(std::min<std::size_t>(rows.size(), 3)) {
  setObjectName(name);
  setWindowTitle(" Axis Scale");
  auto* layout = new QVBoxLayout(this);
  auto* head = ScaleDialogHeads(this, Bold("SPECTRAL DENSITY", this), 3);
  head->setColumnMinimumWidth(0, 130);
  head->setColumnMinimumWidth(2, 90);
  layout->addLayout(head);
  for (std::size_t k = 0; k < rows_; ++k) {
    const TScaleRowSpec& row = rows[k];
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    g->addWidget(Bold(row.Title, panel), 0, 0);
    g->addWidget(Bold(row.Subtitle, panel), 1, 0);
    CheckAuto[k] = new QCheckBox(panel);
    CheckAuto[k]->setObjectName(QString("Check%1Auto").arg(row.Key));
    g->addWidget(CheckAuto[k], 0, 1, 2, 1, Qt::AlignCenter);
    unitKinds_[k] = row.UnitKind;
    UnitLabel[k] = new QLabel(panel);
    g->addWidget(UnitLabel[k], 0, 2);
    g->addWidget(new QLabel("[n.u.]", panel), 1, 2);
    MinEdit[k] = Edit(panel, QString("%1MinEdit").arg(row.Key), row.Decimals, 0, FFTScaleYLimit);
    MaxEdit[k] = Edit(panel, QString("%1MaxEdit").arg(row.Key), row.Decimals, 0, FFTScaleYLimit);
    // The normalised edits take whole numbers only.
    NuMinEdit[k] = Edit(panel, QString("Nu%1MinEdit").arg(row.Key), 0, 0, FFTScaleYLimit);
    NuMaxEdit[k] = Edit(panel, QString("Nu%1MaxEdit").arg(row.Key), 0, 0, FFTScaleYLimit);
    g->addWidget(MinEdit[k], 0, 3);
    g->addWidget(MaxEdit[k], 0, 4);
    g->addWidget(NuMinEdit[k], 1, 3);
    g->addWidget(NuMaxEdit[k], 1, 4);
    g->setColumnMinimumWidth(0, 120);
    g->setColumnMinimumWidth(2, 90);
    layout->addWidget(panel);
    // Toggling any box repaints the edits of every row, not only its own.
    connect(CheckAuto[k], &QCheckBox::toggled, this, &TYscSpectForm::FormCreate);
  }
  auto* freq = new QFrame(this);
  freq->setFrameShape(QFrame::StyledPanel);
  auto* g = new QGridLayout(freq);
  g->addWidget(Bold("FREQUENCY", freq), 0, 0);
  CheckXAuto = new QCheckBox(freq);
  CheckXAuto->setObjectName("CheckXAuto");
  g->addWidget(CheckXAuto, 0, 1, Qt::AlignCenter);
  g->addWidget(new QLabel("[Hz]", freq), 0, 2);
  XminEdit = Edit(freq, "XminEdit", 2, 0, FFTScaleFreqLimit);
  XmaxEdit = Edit(freq, "XmaxEdit", 2, 0, FFTScaleFreqLimit);
  g->addWidget(XminEdit, 0, 3);
  g->addWidget(XmaxEdit, 0, 4);
  g->setColumnMinimumWidth(0, 120);
  g->setColumnMinimumWidth(2, 90);
  layout->addWidget(freq);
  connect(CheckXAuto, &QCheckBox::toggled, this, &TYscSpectForm::FormCreate);

  layout->addLayout(OkCancelRow(this));
  // Units are set here and again by each Fill.
  ShowUnits();
}

void TYscSpectForm::ShowUnits() {
  for (std::size_t k = 0; k < rows_; ++k)
    UnitLabel[k]->setText(QString::fromStdString("[" + SpectrumUnitsShort(unitKinds_[k]) + "]"));
}

// Values go in before the boxes. setChecked emits toggled only on a change, so FormCreate runs at
// the end to paint the edits even when no box changed.
void TYscSpectForm::Fill(const TFFTScaleEntry& e) {
  ShowUnits();
  for (std::size_t k = 0; k < rows_; ++k) {
    MinEdit[k]->SetValue(e.Min[k]);
    MaxEdit[k]->SetValue(e.Max[k]);
    NuMinEdit[k]->SetValue(e.NuMin[k]);
    NuMaxEdit[k]->SetValue(e.NuMax[k]);
    CheckAuto[k]->setChecked(e.Auto[k]);
  }
  XminEdit->SetValue(e.FreqMin);
  XmaxEdit->SetValue(e.FreqMax);
  CheckXAuto->setChecked(e.FreqAuto);
  FormCreate();
}

// Edit values are read whether or not their box is checked. Entry rows past rows_ keep
// TFFTScaleEntry's defaults.
TFFTScaleEntry TYscSpectForm::Entry() const {
  TFFTScaleEntry e;
  for (std::size_t k = 0; k < rows_; ++k) {
    e.Auto[k] = CheckAuto[k]->isChecked();
    e.Min[k] = MinEdit[k]->Value();
    e.Max[k] = MaxEdit[k]->Value();
    e.NuMin[k] = NuMinEdit[k]->Value();
    e.NuMax[k] = NuMaxEdit[k]->Value();
  }
  e.FreqAuto = CheckXAuto->isChecked();
  e.FreqMin = XminEdit->Value();
  e.FreqMax = XmaxEdit->Value();
  return e;
}

void TYscSpectForm::FormCreate() {
  for (std::size_t k = 0; k < rows_; ++k)
    for (TNumericEdit* e : {MinEdit[k], MaxEdit[k], NuMinEdit[k], NuMaxEdit[k]})
      platform::PaintEditable(e, !CheckAuto[k]->isChecked());
  // The frequency edits follow CheckXAuto the same way the density edits follow their row's box.
  platform::PaintEditable(XminEdit, !CheckXAuto->isChecked());
  platform::PaintEditable(XmaxEdit, !CheckXAuto->isChecked());
}

void TYscSpectForm::accept() {
  // Only the frequency edits report their range; the spectral edits take
  // what the field holds.
  if (!CheckNumericEdits(
          {{XminEdit, *FFTScaleFreqError(false, -1)}, {XmaxEdit, *FFTScaleFreqError(true, -1)}}))
    return;
  // Reached only when both frequency edits pass; a failed check returns above, and the dialog
  // stays open with its values.
  QDialog::accept();
}

}  // namespace belvaro
