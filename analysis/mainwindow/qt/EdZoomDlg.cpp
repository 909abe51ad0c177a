/*
 * Zoom range dialog for a time axis, entered either as seconds or as hours, minutes and seconds.
 * Fill writes both forms but shows only the panel that matches TimeAxisHMS. Checking Auto Scale
 * refills the fields from AutoScaleZoomFields, and a mouse press in any field clears that check.
 * Unless Auto Scale is on, accept checks the visible fields with ZoomFieldError before closing;
 * the caller then reads Fields and AutoScale.
 */
#include "analysis/mainwindow/qt/EdZoomDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/core/Variable.h"
#include "platform/Prompt.h"

namespace belvaro {

namespace {
QLineEdit* NumberEdit(QWidget* parent, const char* name, int width) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight);
  e->setFixedWidth(width);
  return e;
}

// Parses the trimmed text as an integer, and ok reports success; QString yields 0 when parsing
// fails.
int64_t ValueOf(const QLineEdit* e, bool* ok) { return e->text().trimmed().toLongLong(ok); }
}  // namespace

TEdZoomDlgForm::TEdZoomDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("EdZoomDlgForm");
  setWindowTitle("Zoom");
  auto* layout = new QVBoxLayout(this);

  PanelS = new QFrame(this);
  PanelS->setObjectName("PanelS");
  PanelS->setFrameShape(QFrame::StyledPanel);
  auto* gs = new QGridLayout(PanelS);
  MinEditS = NumberEdit(PanelS, "MinEditS", 100);
  MaxEditS = NumberEdit(PanelS, "MaxEditS", 100);
  gs->addWidget(new QLabel(" From (s) :", PanelS), 0, 0);
  gs->addWidget(MinEditS, 0, 1);
  gs->addWidget(new QLabel(" To (s) :", PanelS), 1, 0);
  gs->addWidget(MaxEditS, 1, 1);
  layout->addWidget(PanelS);

  PanelHMS = new QFrame(this);
  PanelHMS->setObjectName("PanelHMS");
  PanelHMS->setFrameShape(QFrame::StyledPanel);
  auto* gh = new QGridLayout(PanelHMS);
  MinEditHH = NumberEdit(PanelHMS, "MinEditHH", 44);
  MinEditMM = NumberEdit(PanelHMS, "MinEditMM", 32);
  MinEditSS = NumberEdit(PanelHMS, "MinEditSS", 32);
  MaxEditHH = NumberEdit(PanelHMS, "MaxEditHH", 44);
  MaxEditMM = NumberEdit(PanelHMS, "MaxEditMM", 32);
  MaxEditSS = NumberEdit(PanelHMS, "MaxEditSS", 32);
  gh->addWidget(new QLabel(" From (h:m:s) :", PanelHMS), 0, 0);
  gh->addWidget(MinEditHH, 0, 1);
  gh->addWidget(new QLabel(":", PanelHMS), 0, 2);
  gh->addWidget(MinEditMM, 0, 3);
  gh->addWidget(new QLabel(":", PanelHMS), 0, 4);
  gh->addWidget(MinEditSS, 0, 5);
  gh->addWidget(new QLabel(" To (h:m:s) :", PanelHMS), 1, 0);
  gh->addWidget(MaxEditHH, 1, 1);
  gh->addWidget(new QLabel(":", PanelHMS), 1, 2);
  gh->addWidget(MaxEditMM, 1, 3);
  gh->addWidget(new QLabel(":", PanelHMS), 1, 4);
  gh->addWidget(MaxEditSS, 1, 5);
  layout->addWidget(PanelHMS);

  CheckAuto = new QCheckBox("Auto Scale", this);
  CheckAuto->setObjectName("CheckAuto");
  layout->addWidget(CheckAuto);
  // clicked fires only for user clicks, not for setChecked, so the event filter clearing the box
  // does not refill the fields.
  connect(CheckAuto, &QCheckBox::clicked, this, &TEdZoomDlgForm::AutoScaleClick);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &TEdZoomDlgForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TEdZoomDlgForm::reject);
  layout->addWidget(buttons);

  // All eight fields are watched, hidden ones included, so the filter covers whichever panel is
  // shown.
  for (QLineEdit* e :
       {MinEditS, MaxEditS, MinEditHH, MinEditMM, MinEditSS, MaxEditHH, MaxEditMM, MaxEditSS})
    e->installEventFilter(this);
}

// Clicking into a field means the user picks a range of their own.
bool TEdZoomDlgForm::eventFilter(QObject* watched, QEvent* event) {
  // The event is passed on unchanged, so the field still receives the click and the focus.
  if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched))
    CheckAuto->setChecked(false);
  return QDialog::eventFilter(watched, event);
}

void TEdZoomDlgForm::Fill(const TZoomFields& f) {
  // Only the matching panel is visible, but both are filled; adjustSize then fits the dialog
  // around the visible one.
  PanelHMS->setVisible(TimeAxisHMS);
  PanelS->setVisible(!TimeAxisHMS);
  MinEditS->setText(QString::number(f.FromS));
  MaxEditS->setText(QString::number(f.ToS));
  MinEditHH->setText(QString::number(f.From.H));
  MinEditMM->setText(QString::number(f.From.M));
  MinEditSS->setText(QString::number(f.From.S));
  MaxEditHH->setText(QString::number(f.To.H));
  MaxEditMM->setText(QString::number(f.To.M));
  MaxEditSS->setText(QString::number(f.To.S));
  adjustSize();
}

void TEdZoomDlgForm::AutoScaleClick(bool checked) {
  // Unchecking keeps whatever values are in the fields.
  if (checked) Fill(AutoScaleZoomFields());
}

TZoomFields TEdZoomDlgForm::Fields() const {
  // The parse flags are ignored here, so a field that is not a whole number reads as 0.
  bool ok = false;
  TZoomFields f;
  f.FromS = ValueOf(MinEditS, &ok);
  f.ToS = ValueOf(MaxEditS, &ok);
  f.From = {ValueOf(MinEditHH, &ok), ValueOf(MinEditMM, &ok), ValueOf(MinEditSS, &ok)};
  f.To = {ValueOf(MaxEditHH, &ok), ValueOf(MaxEditMM, &ok), ValueOf(MaxEditSS, &ok)};
  return f;
}

bool TEdZoomDlgForm::AutoScale() const { return CheckAuto->isChecked(); }

void TEdZoomDlgForm::accept() {
  struct Check {
    QLineEdit* edit;
    ZoomField field;
  };
  std::vector<Check> checks;
  // Only the fields of the visible form are checked.
  if (TimeAxisHMS)
    checks = {{MinEditHH, ZoomField::Hours},   {MinEditMM, ZoomField::Minutes},
              {MinEditSS, ZoomField::Seconds}, {MaxEditHH, ZoomField::Hours},
              {MaxEditMM, ZoomField::Minutes}, {MaxEditSS, ZoomField::Seconds}};
  else
    checks = {{MinEditS, ZoomField::FromS}, {MaxEditS, ZoomField::ToS}};
  if (!AutoScale())
    for (const auto& c : checks) {
      bool ok = false;
      const int64_t v = ValueOf(c.edit, &ok);
      // A field that does not parse is passed as -1 for ZoomFieldError to judge.
      std::string error = ZoomFieldError(c.field, ok ? v : -1);
      // The first error beeps, shows a message, and focuses and selects the field; returning keeps
      // the dialog open.
      if (!error.empty()) {
        auto& prompt = platform::CurrentPrompt();
        prompt.Beep();
        prompt.Message(platform::PromptKind::Error, error);
        c.edit->setFocus();
        c.edit->selectAll();
        return;
      }
    }
  QDialog::accept();
}

}  // namespace belvaro
