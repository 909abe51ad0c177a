/*
 * Builds the About box, the Y-axis scale dialog and a one-number dialog entirely in code. OkCancel
 * wires the button box to the dialog's virtual accept and reject. The two number dialogs override
 * accept so their TNumEdit values are committed first. A refused entry keeps the dialog open.
 */
#include "prep/core/qt/SmallDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/SystemInfo.h"
#include "prep/core/Startup.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/NumEdit.h"

namespace prep {

namespace {

// The accepted signal calls the dialog's accept override, so the commit check runs for OK as well.
QDialogButtonBox* OkCancel(QDialog* d) {
  auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  b->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  b->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return b;
}

QLabel* Named(const char* name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle(QString::fromStdString("About " + EditionCaption()));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  LabelPrgName = Named("LabelPrgName", QString::fromStdString(EditionProgramName()), this);
  LabelPrgName->setAlignment(Qt::AlignCenter);
  QFont big = LabelPrgName->font();
  big.setBold(true);
  // The program name is bold and 1.8 times the default point size.
  big.setPointSizeF(big.pointSizeF() * 1.8);
  LabelPrgName->setFont(big);
  LabelPrg = Named("LabelPrg", QString::fromStdString(EditionCaption()), this);
  LabelPrg->setAlignment(Qt::AlignCenter);
  LabelVer = Named("LabelVer", QString::fromStdString(VersionText), this);
  LabelVer->setAlignment(Qt::AlignCenter);
  // Memory is read once, when the dialog is built, and is not updated while it stays open.
  const auto memory = platform::ReadMemoryStatus();
  PhysMem = Named(
      "PhysMem",
      QString::fromStdString(PhysicalMemoryKB(memory, QLocale().groupSeparator().toStdString())),
      this);
  FreeRes = Named("FreeRes", QString::fromStdString(MemoryLoadText(memory)), this);
  auto* form = new QFormLayout;
  form->addRow("Physical memory available: ", PhysMem);
  form->addRow("Memory in Use:", FreeRes);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKButton");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelPrgName);
  layout->addWidget(LabelPrg);
  layout->addWidget(LabelVer);
  layout->addSpacing(8);
  layout->addLayout(form);
  layout->addWidget(ok, 0, Qt::AlignCenter);
}

TYscDlgForm::TYscDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("YscDlgForm");
  setWindowTitle("Y Axis Scale");
  maxEdit = new TNumEdit("maxEdit", 0, 1, 10000, "Invalid MAXIMUM entry!", this);
  minEdit = new TNumEdit("minEdit", 0, 0, 10000, "Invalid MINIMUM entry!", this);
  CheckYAuto = new QCheckBox("Automatic", this);
  CheckYAuto->setObjectName("CheckYAuto");
  // clicked fires only on user clicks. A setChecked made by the caller is picked up by showEvent
  // instead.
  connect(CheckYAuto, &QCheckBox::clicked, this, [this] { FormCreate(); });
  auto* form = new QFormLayout;
  form->addRow("&Maximum", maxEdit);
  form->addRow("Mi&nimum", minEdit);
  form->addRow(CheckYAuto);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this));
}

void TYscDlgForm::FormCreate() {
  // Both fields are editable only while Automatic is unchecked. When disabled, their background
  // takes the Button colour so they look greyed.
  const bool on = !CheckYAuto->isChecked();
  for (TNumEdit* e : {maxEdit, minEdit}) {
    e->setEnabled(on);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Button));
    e->setPalette(p);
  }
}

void TYscDlgForm::showEvent(QShowEvent* event) {
  // Runs before the base show, so the fields match the checkbox state the caller set.
  FormCreate();
  QDialog::showEvent(event);
}

void TYscDlgForm::accept() {
  // Maximum is checked before minimum. The first refusal stops the commit and the dialog stays
  // open.
  if (CommitAll({maxEdit, minEdit})) QDialog::accept();
}

TDialgForm::TDialgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("DialgForm");
  stevEdit = new TNumEdit("stevEdit", 0, 1, 10000, "Invalid entry!", this);
  auto* form = new QFormLayout;
  form->addRow("&Maximum", stevEdit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this));
}

void TDialgForm::accept() {
  // Commit has already shown the message when it returns false, so the dialog simply stays open.
  if (stevEdit->Commit()) QDialog::accept();
}

}  // namespace prep
