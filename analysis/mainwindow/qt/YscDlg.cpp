/*
 * Builds the "Y Axis Scale" dialog, which edits a TYScaleEntries value through two minimum/maximum
 * pairs of line edits, one for RR in ms and one for heart rate in bpm, plus the auto-scale box.
 * Fill writes the entries and refreshes the enabling, and Entries reads them back. accept checks
 * each field with YScaleFieldError before the dialog closes. Which pair can be edited follows
 * ViewMode and the check box, and it is reapplied on each click of the box and each time the
 * dialog is shown.
 */
#include "analysis/mainwindow/qt/YscDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "analysis/core/Variable.h"
#include "platform/Prompt.h"

namespace belvaro {

namespace {
QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight);
  e->setFixedWidth(70);
  return e;
}

// Window colour for an editable pair, menu-bar colour for the other.
void Paint(QLineEdit* e, bool active) {
  // Disabling alone keeps the base colour, so the palette change gives inactive fields the
  // application's window colour instead of the editing background.
  e->setEnabled(active);
  QPalette p = e->palette();
  p.setColor(QPalette::Base,
             QApplication::palette().color(active ? QPalette::Base : QPalette::Window));
  e->setPalette(p);
}

QGroupBox* Pair(QWidget* parent, const QString& title, const QString& unit, QLineEdit* min,
                QLineEdit* max) {
  // The group title is the quantity and its unit two spaces apart, for example "RR Interval
  // [ms]".
  auto* box = new QGroupBox(title + "  " + unit, parent);
  auto* g = new QGridLayout(box);
  g->addWidget(new QLabel("Minimum", box), 0, 0);
  g->addWidget(new QLabel("Maximum", box), 0, 1);
  g->addWidget(min, 1, 0);
  g->addWidget(max, 1, 1);
  return box;
}
}  // namespace

TYscDlgForm::TYscDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("YscDlgForm");
  setWindowTitle("Y Axis Scale");
  auto* layout = new QVBoxLayout(this);
  maxEdit = Edit(this, "maxEdit");
  minEdit = Edit(this, "minEdit");
  maxEdit1 = Edit(this, "maxEdit1");
  minEdit1 = Edit(this, "minEdit1");
  auto* row = new QHBoxLayout;
  row->addWidget(Pair(this, "RR Interval", "[ms]", minEdit, maxEdit));
  row->addWidget(Pair(this, "Heart Rate", "[bpm]", minEdit1, maxEdit1));
  layout->addLayout(row);
  CheckYAuto = new QCheckBox("Auto Scale ", this);
  CheckYAuto->setObjectName("CheckYAuto");
  layout->addWidget(CheckYAuto);
  // Only user clicks emit clicked; setChecked in Fill does not, which is why Fill calls
  // ApplyEnabling itself.
  connect(CheckYAuto, &QCheckBox::clicked, this, &TYscDlgForm::ApplyEnabling);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &TYscDlgForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TYscDlgForm::reject);
  layout->addWidget(buttons);
}

void TYscDlgForm::Fill(const TYScaleEntries& e) {
  maxEdit->setText(QString::number(e.RRMax));
  minEdit->setText(QString::number(e.RRMin));
  maxEdit1->setText(QString::number(e.HRMax));
  minEdit1->setText(QString::number(e.HRMin));
  CheckYAuto->setChecked(e.Auto);
  ApplyEnabling();
}

TYScaleEntries TYscDlgForm::Entries() const {
  TYScaleEntries e;
  // toInt returns 0 for empty or non-numeric text, so such a field reads as 0 here; accept is
  // where bad text is refused.
  e.RRMax = maxEdit->text().trimmed().toInt();
  e.RRMin = minEdit->text().trimmed().toInt();
  e.HRMax = maxEdit1->text().trimmed().toInt();
  e.HRMin = minEdit1->text().trimmed().toInt();
  e.Auto = CheckYAuto->isChecked();
  return e;
}

void TYscDlgForm::showEvent(QShowEvent* event) {
  // ViewMode can change between Fill and showing, so the enabling is recomputed each time the
  // dialog appears.
  ApplyEnabling();
  QDialog::showEvent(event);
}

void TYscDlgForm::ApplyEnabling() {
  // ViewMode 1 enables the RR pair and any other value enables the heart-rate pair; a checked Auto
  // Scale disables both.
  const bool rr = ViewMode == 1;
  const bool editable = !CheckYAuto->isChecked();
  Paint(minEdit, rr && editable);
  Paint(maxEdit, rr && editable);
  Paint(minEdit1, !rr && editable);
  Paint(maxEdit1, !rr && editable);
}

void TYscDlgForm::accept() {
  // Fields are checked in order, minimum before maximum and RR before heart rate, whether or not
  // they are enabled; the flag tells YScaleFieldError which bound it is checking.
  const std::pair<QLineEdit*, bool> fields[] = {
      {minEdit, false}, {maxEdit, true}, {minEdit1, false}, {maxEdit1, true}};
  for (const auto& [edit, isMax] : fields) {
    bool ok = false;
    const int64_t v = edit->text().trimmed().toLongLong(&ok);
    // Text that does not parse as a 64-bit integer, such as "abc" or an empty field, is passed as
    // -1.
    const std::string error = YScaleFieldError(isMax, ok ? v : -1);
    if (!error.empty()) {
      auto& prompt = platform::CurrentPrompt();
      prompt.Beep();
      prompt.Message(platform::PromptKind::Error, error);
      // The first failing field takes the focus with its text selected and the dialog stays open;
      // the fields after it are not checked.
      edit->setFocus();
      edit->selectAll();
      return;
    }
  }
  QDialog::accept();
}

}  // namespace belvaro
