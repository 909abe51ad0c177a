/*
 * Dialog that sets the segment length, the FFT point exponent and the overlap. Every edit copies
 * the entries into state_, runs one of the SegFFT rules on it, and Show writes the result back
 * into the controls. The updating_ flag keeps the signals fired by those programmatic writes from
 * running the rules again. When a rule marks the state as refreshed, the count and overlap
 * read-outs change and OnRefresh lets the owner follow. Prepare fills everything before each
 * showing.
 */
#include "analysis/mainwindow/qt/tSegFFTDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "platform/Prompt.h"

namespace belvaro {

namespace {
// Up-down arrows without a text of their own: the value is shown in a label.
class TUpDown : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // An empty text leaves the spin box's own field blank, so only its arrows are used; the value
  // appears in the sunken label next to it.
  QString textFromValue(int) const override { return {}; }
};

// Builds the framed, centred read-out used for the FFT point count and for the overlap percent.
QLabel* SunkenLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setAlignment(Qt::AlignCenter);
  l->setMinimumWidth(60);
  return l;
}
}  // namespace

TtSegFFTDlgForm::TtSegFFTDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("tSegFFTDlgForm");
  setWindowTitle("Set Time Segment");
  auto* grid = new QGridLayout(this);

  grid->addWidget(new QLabel("Segment Length (s):", this), 0, 0);
  tSegEdit = new QLineEdit(this);
  tSegEdit->setObjectName("tSegEdit");
  tSegEdit->setAlignment(Qt::AlignCenter);
  QFont bold = tSegEdit->font();
  bold.setBold(true);
  tSegEdit->setFont(bold);
  tSegEdit->setFixedWidth(70);
  grid->addWidget(tSegEdit, 0, 1, 1, 2);

  grid->addWidget(new QLabel("No. of FFT Data Points:", this), 1, 0);
  LabelFFTdp = SunkenLabel(this, "LabelFFTdp");
  grid->addWidget(LabelFFTdp, 1, 1);
  UpDown1 = new TUpDown(this);
  UpDown1->setObjectName("UpDown1");
  UpDown1->setFixedWidth(22);
  // These bounds only hold until the first Show, which replaces them with the state's minimum and
  // maximum exponent.
  UpDown1->setRange(4, 16);
  UpDown1->setValue(8);
  grid->addWidget(UpDown1, 1, 2);
  auto* hint = new QLabel("(min.: 64, max.:", this);
  hint->setObjectName("Label2");
  grid->addWidget(hint, 2, 0, Qt::AlignRight);
  Label6 = new QLabel("9999)", this);
  Label6->setObjectName("Label6");
  grid->addWidget(Label6, 2, 1);

  CheckOL = new QCheckBox("Overlapping (%):", this);
  CheckOL->setObjectName("CheckOL");
  grid->addWidget(CheckOL, 3, 0);
  LabelOL = SunkenLabel(this, "LabelOL");
  grid->addWidget(LabelOL, 3, 1);
  UpDown2 = new TUpDown(this);
  UpDown2->setObjectName("UpDown2");
  UpDown2->setFixedWidth(22);
  UpDown2->setRange(0, 99);
  grid->addWidget(UpDown2, 3, 2);
  Label7 = new QLabel("( 0 s)", this);
  Label7->setObjectName("Label7");
  grid->addWidget(Label7, 4, 1);

  auto* l1 = new QLabel("No. of segments =", this);
  l1->setObjectName("Label1");
  LabelNS = new QLabel(this);
  LabelNS->setObjectName("LabelNS");
  for (QLabel* l : {l1, LabelNS}) l->setStyleSheet("color: blue");
  grid->addWidget(l1, 5, 0, Qt::AlignRight);
  grid->addWidget(LabelNS, 5, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  // tsegEditDone runs first, so a value still being typed is clamped even if the field never lost
  // focus. Its setText fires textChanged, so state_.Length holds the clamped number before accept
  // closes the dialog.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    tsegEditDone();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &TtSegFFTDlgForm::reject);
  grid->addWidget(buttons, 6, 0, 1, 3);

  connect(tSegEdit, &QLineEdit::textChanged, this, &TtSegFFTDlgForm::tsegEditChange);
  connect(tSegEdit, &QLineEdit::editingFinished, this, &TtSegFFTDlgForm::tsegEditDone);
  connect(UpDown1, &QSpinBox::valueChanged, this, &TtSegFFTDlgForm::UpDown1Click);
  connect(UpDown2, &QSpinBox::valueChanged, this, &TtSegFFTDlgForm::UpDown2Click);
  connect(CheckOL, &QCheckBox::toggled, this, &TtSegFFTDlgForm::CheckOLClick);
}

void TtSegFFTDlgForm::Prepare(int32_t length, int32_t stepSetting, bool overlap,
                              int32_t segmentCount) {
  updating_ = true;
  // The caller passes a step, and the spin box holds the overlap as 100 minus it: a step of 75
  // shows 25 %.
  UpDown2->setValue(100 - stepSetting);
  CheckOL->setChecked(overlap);
  tSegEdit->setText(QString::number(length));
  updating_ = false;
  // This is the caller's count. Show only replaces it when a rule reports a refresh.
  LabelNS->setText(QString::number(segmentCount));
  // The rules run on every show, even when the entries are those of the last
  // one: the counts belong to the recording loaded now.
  state_.Length = length;
  state_.Overlap = overlap;
  state_.OverlapPercent = UpDown2->value();
  // Cleared so that Show rewrites the read-outs and calls OnRefresh only if the length rule sets
  // it again.
  state_.Refreshed = false;
  SegFFTLengthRule(state_);
  Show();
}

// The double is truncated toward zero, so 120.7 comes back as 120.
int32_t TtSegFFTDlgForm::Length() const { return static_cast<int32_t>(state_.Length); }

void TtSegFFTDlgForm::tsegEditChange() {
  if (updating_) return;
  bool ok = false;
  // Text that does not parse, such as an empty field, leaves state_ untouched.
  const double v = tSegEdit->text().trimmed().toDouble(&ok);
  if (!ok) return;
  // The length is stored before the minimum check, so Length() follows what is typed even while
  // the rules are skipped.
  state_.Length = v;
  if (v < LongSegmentLengthMin) return;  // typing a longer number passes through these
  state_.Overlap = CheckOL->isChecked();
  state_.OverlapPercent = UpDown2->value();
  SegFFTLengthRule(state_);
  Show();
}

// Leaving the field enforces 32 .. 10000.
void TtSegFFTDlgForm::tsegEditDone() {
  bool ok = false;
  const double v = tSegEdit->text().trimmed().toDouble(&ok);
  // Text that does not parse is clamped from 0.
  const int32_t clamped = ClampLongSegmentLength(ok ? v : 0);
  // Any mismatch with the whole clamped number counts as invalid, including fractions: 120.5 can
  // never equal an int32_t. The rewritten text fires textChanged, and the focus stays in the
  // field.
  if (!ok || clamped != v) {
    platform::CurrentPrompt().Beep();
    tSegEdit->setText(QString::number(clamped));
    tSegEdit->setFocus();
  }
}

// The position is the new exponent, passed to the points rule together with the current overlap
// entries.
void TtSegFFTDlgForm::UpDown1Click(int position) {
  if (updating_) return;
  state_.Overlap = CheckOL->isChecked();
  state_.OverlapPercent = UpDown2->value();
  SegFFTPointsRule(state_, position);
  Show();
}

void TtSegFFTDlgForm::UpDown2Click(int position) {
  // Position 0 and anything above 99 are ignored. Otherwise the overlap rule runs through
  // CheckOLClick, which reads the box and the spin box afresh.
  if (updating_ || position < 1 || position > 99) return;
  CheckOLClick();
}

void TtSegFFTDlgForm::CheckOLClick() {
  if (updating_) return;
  state_.Overlap = CheckOL->isChecked();
  state_.OverlapPercent = UpDown2->value();
  SegFFTOverlapRule(state_);
  Show();
}

void TtSegFFTDlgForm::Show() {
  updating_ = true;
  // The range is set before the value so that the new exponent is not clamped into the old range.
  // Both calls can emit valueChanged, which updating_ silences.
  UpDown1->setRange(state_.FFTMinExponent, state_.FFTMaxExponent);
  UpDown1->setValue(state_.FFTExponent);
  UpDown2->setValue(state_.OverlapPercent);
  updating_ = false;
  LabelFFTdp->setText(QString::number(state_.FFTPointsShown));
  Label6->setText(QString::fromStdString(state_.MaxLabel));
  // The overlap read-outs and arrows are usable only while the overlap box is checked.
  const bool c = CheckOL->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(Label7), static_cast<QWidget*>(LabelOL),
                     static_cast<QWidget*>(UpDown2)})
    w->setEnabled(c);
  if (state_.Refreshed) {
    LabelNS->setText(QString::fromStdString(state_.SegmentsText));
    Label7->setText(QString::fromStdString(state_.OverlapSeconds));
    LabelOL->setText(QString::number(UpDown2->value()));
    if (OnRefresh) OnRefresh(state_);
  }
}

}  // namespace belvaro
