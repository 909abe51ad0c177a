/*
 * Builds the dialogs shared by the spectral windows (band limits, model order, XY axis scale) and
 * the helpers they use. A caller fills a dialog from an entry struct, shows it, and reads an entry
 * back after OK. FormCreate paints each edit editable or grey from its check box and reruns
 * whenever a box is toggled. Each accept override checks the edits first and keeps the dialog
 * open, with the focus on the first bad edit, until every one passes. The band-limits dialog
 * places its boxes by fixed geometry, switching between a five-band and a three-band arrangement
 * through Place.
 */
#include "analysis/spectral/qt/SpectralDialogForms.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "analysis/core/Settings.h"
#include "platform/Prompt.h"

namespace belvaro {

using platform::PaintEditable;
using platform::TNumericEdit;

// An edit is skipped when it is disabled or hidden in its window, so a band box hidden by the
// three-band layout never blocks OK. The loop stops at the first failing edit, so only one message
// is shown per press.
bool CheckNumericEdits(const std::vector<std::pair<TNumericEdit*, std::string>>& edits) {
  for (const auto& [edit, message] : edits) {
    if (!edit->isEnabled() || !edit->isVisibleTo(edit->window()) || edit->Acceptable()) continue;
    platform::CurrentPrompt().Error(message);
    edit->setFocus();
    edit->selectAll();
    return false;
  }
  return true;
}

namespace {

// Both default and autoDefault follow isDefault, so Enter presses OK and never Cancel.
QPushButton* Button(QDialog* d, const char* name, const char* caption, bool isDefault) {
  auto* b = new QPushButton(caption, d);
  b->setObjectName(name);
  b->setDefault(isDefault);
  b->setAutoDefault(isDefault);
  return b;
}

}  // namespace

QHBoxLayout* OkCancelRow(QDialog* dialog) {
  auto* row = new QHBoxLayout;
  auto* ok = Button(dialog, "OKBtn", "OK", true);
  auto* cancel = Button(dialog, "CancelBtn", "Cancel", false);
  // accept and reject are virtual, so connecting to QDialog::accept reaches a subclass override
  // such as TAreaDlgForm::accept, and OK runs that dialog's own checks.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

// The edits start at minColumn, so a caller can leave columns free between Automatic and Minimum;
// the XY dialog passes 2 and leaves column 0 free.
QGridLayout* ScaleDialogHeads(QWidget* parent, QLabel* first, int minColumn) {
  auto* head = new QGridLayout;
  if (first) head->addWidget(first, 0, 0);
  head->addWidget(new QLabel("Automatic", parent), 0, 1, Qt::AlignCenter);
  head->addWidget(new QLabel("Minimum", parent), 0, minColumn, Qt::AlignCenter);
  head->addWidget(new QLabel("Maximum", parent), 0, minColumn + 1, Qt::AlignCenter);
  return head;
}

namespace {

// All these arrays are indexed by band from ULF (0) to VHF (4), while the group-box names follow a
// different order (ULF is "GroupBox5").
const char* const GroupNames[BandCount] = {"GroupBox5", "GroupBox1", "GroupBox2", "GroupBox3",
                                           "GroupBox4"};
const char* const GroupCaptions[BandCount] = {
    "ULF - Ultra Low Frequency Band", "VLF - Very Low Frequency Band", "LF - Low Frequency Band",
    "HF - High Frequency Band", "VHF - Very High Frequency Band"};
const char* const EditLabels[BandCount] = {"ULF", "VLF", "LF", "HF", "VHF"};
// Tops of the five-band layout (VHF on top) and of the three-band one.
constexpr int FiveTops[BandCount] = {243, 183, 125, 67, 7};
// A top of -1 hides that band, so the three-band layout shows only indices 1 to 3 (VLF, LF, HF)
// and keeps VHF on top at 7.
constexpr int ThreeTops[BandCount] = {-1, 125, 67, 7, -1};

// The 0..max range set here is only the starting one; Fill later sets both ends from
// HighestBandFrequency.
TNumericEdit* BandEdit(QWidget* parent, const QString& name, double max, int decimals) {
  auto* e = new TNumericEdit(parent, name.toLatin1().constData());
  e->SetDecimals(decimals);
  e->SetRange(0, max);
  e->setFixedWidth(80);
  return e;
}

}  // namespace

// ---- Band limits -------------------------------------------------------------------

TAreaDlgForm::TAreaDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("AreaDlgForm");
  setWindowTitle("Area Limits");
  for (int n = 0; n < BandCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    auto* box = new QGroupBox(GroupCaptions[i], this);
    box->setObjectName(GroupNames[i]);
    box->setStyleSheet(
        "QGroupBox { font-weight: bold; color: #0000ff; }"
        " QGroupBox * { font-weight: normal; color: black; }");
    auto* row = new QHBoxLayout(box);
    CheckInt[i] = new QCheckBox("Enabled", box);
    CheckInt[i]->setObjectName(QString("CheckInt%1").arg(n));
    MinEdit[i] = BandEdit(box, QString("f%1minEdit").arg(n), 5.0, 4);
    MaxEdit[i] = BandEdit(box, QString("f%1maxEdit").arg(n), 5.0, 4);
    row->addWidget(CheckInt[i]);
    row->addSpacing(8);
    row->addWidget(new QLabel("from", box));
    row->addWidget(MinEdit[i]);
    row->addWidget(new QLabel("Hz    to", box));
    row->addWidget(MaxEdit[i]);
    row->addWidget(new QLabel("Hz", box));
    GroupBox[i] = box;
    // Toggling a band's Enabled box repaints that band's edits at once.
    connect(CheckInt[i], &QCheckBox::toggled, this, &TAreaDlgForm::FormCreate);
  }
  Label15 = new QLabel("Low Frequency Limit for n.u. Calculation (Hz):", this);
  Label15->setObjectName("Label15");
  VLFEdit = BandEdit(this, "VLFEdit", 1.0, 4);
  Label16 = new QLabel("Hz", this);
  Label16->setObjectName("Label16");
  OKBtn = Button(this, "OKBtn", "OK", true);
  CancelBtn = Button(this, "CancelBtn", "Cancel", false);
  connect(OKBtn, &QPushButton::clicked, this, &TAreaDlgForm::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TAreaDlgForm::reject);
  // The dialog starts in the five-band layout; SetThreeBandLayout switches it.
  Place(false);
  FormCreate();
}

// Geometry is absolute in a 410-pixel-wide dialog: each box is 394 by 54. Five bands put the
// buttons at 339 with a height of 378. Three bands put them at 183 with a height of 220 and hide
// the n.u. row at 305.
void TAreaDlgForm::Place(bool three) {
  const int width = 410;
  for (std::size_t i = 0; i < BandCount; ++i) {
    const int top = three ? ThreeTops[i] : FiveTops[i];
    GroupBox[i]->setVisible(top >= 0);
    if (top >= 0) GroupBox[i]->setGeometry(8, top, width - 16, 54);
  }
  const int buttons = three ? 183 : 339;
  Label15->setGeometry(12, 305, 300, 22);
  VLFEdit->setGeometry(300, 304, 80, 24);
  Label16->setGeometry(385, 305, 20, 22);
  for (QWidget* w : {static_cast<QWidget*>(Label15), static_cast<QWidget*>(VLFEdit),
                     static_cast<QWidget*>(Label16)})
    w->setVisible(!three);
  OKBtn->setGeometry(width / 2 - 110, buttons, 100, 28);
  CancelBtn->setGeometry(width / 2 + 10, buttons, 100, 28);
  setFixedSize(width, three ? 220 : 378);
}

void TAreaDlgForm::SetThreeBandLayout(bool three) {
  three_ = three;
  // VLF, LF and HF are switched on before their boxes are hidden, so Entry reports them enabled.
  // The hidden ULF and VHF boxes keep whatever state they had.
  if (three)
    for (std::size_t n = 1; n <= 3; ++n) CheckInt[n]->setChecked(true);
  for (std::size_t n = 1; n <= 3; ++n) CheckInt[n]->setVisible(!three);
  Place(three);
  FormCreate();
}

void TAreaDlgForm::FormCreate() {
  for (std::size_t i = 0; i < BandCount; ++i) {
    // In the three-band layout the check boxes are not read; only indices 1 to 3 are editable.
    const bool on = three_ ? (i >= 1 && i <= 3) : CheckInt[i]->isChecked();
    PaintEditable(MinEdit[i], on);
    PaintEditable(MaxEdit[i], on);
  }
}

void TAreaDlgForm::Fill(const TBandLimitsEntry& e) {
  for (std::size_t i = 0; i < BandCount; ++i) {
    // No limit above what the edition analyses, as start-up reads them.
    MinEdit[i]->SetRange(0, HighestBandFrequency());
    MaxEdit[i]->SetRange(0, HighestBandFrequency());
    MaxEdit[i]->SetValue(e.High[i]);
    MinEdit[i]->SetValue(e.Low[i]);
    // In the three-band layout the switches are not loaded from the entry, so the forced true
    // states survive.
    if (!three_) CheckInt[i]->setChecked(e.Enabled[i]);
  }
  VLFEdit->SetValue(e.NuLowLimit);
  FormCreate();
}

// Every band's limits are read back, including disabled ones, so their values are kept for a later
// enable.
TBandLimitsEntry TAreaDlgForm::Entry() const {
  TBandLimitsEntry e;
  for (std::size_t i = 0; i < BandCount; ++i) {
    e.Low[i] = MinEdit[i]->Value();
    e.High[i] = MaxEdit[i]->Value();
    e.Enabled[i] = CheckInt[i]->isChecked();
  }
  e.NuLowLimit = VLFEdit->Value();
  return e;
}

void TAreaDlgForm::accept() {
  std::vector<std::pair<TNumericEdit*, std::string>> edits;
  // The edits are queued from VHF down to ULF, minimum before maximum, then the n.u. limit. This
  // follows FiveTops from top to bottom, so the first error reported is the highest one on screen.
  for (int n = BandCount - 1; n >= 0; --n) {
    const auto i = static_cast<std::size_t>(n);
    edits.push_back({MinEdit[i], "Invalid " + std::string(EditLabels[i]) + " MINIMUM entry!"});
    edits.push_back({MaxEdit[i], "Invalid " + std::string(EditLabels[i]) + " MAXIMUM entry!"});
  }
  // Made in place: a temporary pair from a literal this long draws GCC 12's
  // false -Warray-bounds in Release.
  edits.emplace_back(VLFEdit, "Invalid Frequency entry!");
  if (CheckNumericEdits(edits)) QDialog::accept();
}

// ---- Model order / smoothing index ------------------------------------------------------

TSmDlgForm::TSmDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SmDlgForm");
  setWindowTitle("Model Order");
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  Label3 = new QLabel("Order", this);
  Label3->setObjectName("Label3");
  IndexEdit = new TNumericEdit(this, "IndexEdit");
  // SmDlgMin and SmDlgMax bound the edit, while acceptance is decided by SmDlgValue on the text.
  IndexEdit->SetRange(SmDlgMin, SmDlgMax);
  IndexEdit->setFixedWidth(70);
  row->addWidget(Label3);
  row->addWidget(IndexEdit);
  row->addStretch();
  layout->addLayout(row);
  layout->addLayout(OkCancelRow(this));
  setFixedSize(230, 100);
}

void TSmDlgForm::Setup(TSmDlgCaller caller, int value) {
  const TSmDlgTexts t = SmDlgTexts(caller);
  setWindowTitle(t.Caption);
  Label3->setText(t.Label);
  IndexEdit->SetValue(value);
}

// When the text does not parse, the value falls back to 1; accept refuses such text, so the
// fallback only shows when Value is read without a successful OK.
int TSmDlgForm::Value() const { return SmDlgValue(IndexEdit->text().toStdString()).value_or(1); }

void TSmDlgForm::accept() {
  if (!SmDlgValue(IndexEdit->text().toStdString())) {
    platform::CurrentPrompt().Error(SmDlgInvalidText);
    IndexEdit->setFocus();
    IndexEdit->selectAll();
    return;
  }
  QDialog::accept();
}

// ---- XY axis scale --------------------------------------------------------------------------

QFrame* ScaleRow(QWidget* parent, const char* name, QLabel*& title, QLabel*& unit,
                 QCheckBox*& check, TNumericEdit*& min, TNumericEdit*& max, const char* minName,
                 const char* maxName) {
  // Title and unit are stacked in column 0, while the check box and both edits span the two rows.
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* g = new QGridLayout(panel);
  title = new QLabel(panel);
  unit = new QLabel(panel);
  check = new QCheckBox(panel);
  min = new TNumericEdit(panel, minName);
  max = new TNumericEdit(panel, maxName);
  g->addWidget(title, 0, 0);
  g->addWidget(unit, 1, 0);
  g->addWidget(check, 0, 1, 2, 1, Qt::AlignCenter);
  g->addWidget(min, 0, 2, 2, 1);
  g->addWidget(max, 0, 3, 2, 1);
  return panel;
}

TXYscDlgForm::TXYscDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("XYscDlgForm");
  setWindowTitle("XY Axis Scale");
  auto* layout = new QVBoxLayout(this);
  auto* head = ScaleDialogHeads(this, nullptr, 2);
  head->setColumnMinimumWidth(0, 70);
  layout->addLayout(head);
  pANELfREQ = ScaleRow(this, "pANELfREQ", Label5, Label6, CheckXAxisAuto, XminEdit, XmaxEdit,
                       "XminEdit", "XmaxEdit");
  Panel1 = ScaleRow(this, "Panel1", Label7, Label11, CheckYAxisAuto, YminEdit, YmaxEdit, "YminEdit",
                    "YmaxEdit");
  CheckXAxisAuto->setObjectName("CheckXAxisAuto");
  CheckYAxisAuto->setObjectName("CheckYAxisAuto");
  layout->addWidget(pANELfREQ);
  layout->addWidget(Panel1);
  layout->addLayout(OkCancelRow(this));
  connect(CheckXAxisAuto, &QCheckBox::toggled, this, &TXYscDlgForm::FormCreate);
  connect(CheckYAxisAuto, &QCheckBox::toggled, this, &TXYscDlgForm::FormCreate);
  // A default entry gives the widgets their texts, decimals and ranges before any caller's Fill.
  Fill(TXYScaleEntry{});
}

void TXYscDlgForm::Fill(const TXYScaleEntry& e) {
  // The whole entry is kept, so Entry returns the caption, titles, units, decimals and maximum
  // unchanged and replaces only the automatic flags and limits.
  shown_ = e;
  setWindowTitle(QString::fromStdString(e.Caption));
  const std::tuple<const TXYScaleRow&, QLabel*, QLabel*, QCheckBox*, TNumericEdit*, TNumericEdit*>
      rows[] = {{e.X, Label5, Label6, CheckXAxisAuto, XminEdit, XmaxEdit},
                {e.Y, Label7, Label11, CheckYAxisAuto, YminEdit, YmaxEdit}};
  for (const auto& [row, title, unit, check, min, max] : rows) {
    title->setText(QString::fromStdString(row.Title));
    unit->setText(QString::fromStdString(row.Unit));
    for (TNumericEdit* edit : {min, max}) {
      edit->SetDecimals(row.Decimals);
      // The range is set before the values are written, in the same order Fill uses for the band
      // edits.
      edit->SetRange(0, row.MaxValue);
    }
    min->SetValue(row.Min);
    max->SetValue(row.Max);
    check->setChecked(row.Automatic);
  }
  // setChecked emits toggled only when the state changes, so this call repaints the edits when it
  // did not.
  FormCreate();
}

TXYScaleEntry TXYscDlgForm::Entry() const {
  TXYScaleEntry e = shown_;
  e.X.Automatic = CheckXAxisAuto->isChecked();
  e.X.Min = XminEdit->Value();
  e.X.Max = XmaxEdit->Value();
  e.Y.Automatic = CheckYAxisAuto->isChecked();
  e.Y.Min = YminEdit->Value();
  e.Y.Max = YmaxEdit->Value();
  return e;
}

void TXYscDlgForm::FormCreate() {
  const bool x = !CheckXAxisAuto->isChecked(), y = !CheckYAxisAuto->isChecked();
  PaintEditable(XminEdit, x);
  PaintEditable(XmaxEdit, x);
  PaintEditable(YminEdit, y);
  PaintEditable(YmaxEdit, y);
}

// Each showing repaints the edits from the current check boxes before the dialog appears.
void TXYscDlgForm::showEvent(QShowEvent* event) {
  FormCreate();
  QDialog::showEvent(event);
}

}  // namespace belvaro
