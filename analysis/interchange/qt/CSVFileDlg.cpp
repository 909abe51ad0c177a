/*
 * Builds the column dialog shared by the CSV-style importers and keeps its controls in step with a
 * TCsvDialogState held in state_. Fill reads a preview of the source, derives the state from the
 * stored options and the file's field count, fills the preview table and the column list, then
 * sets the controls from the state. The spin buttons step the offset and the columns through the
 * state's own member functions. After each step the coloured panels are re-labelled and Pobarvaj
 * recolours the preview from CsvCellShade and CsvListShade. OK checks the gain, stops the
 * colouring and accepts; the caller then copies the state and gain into the options and stores
 * them.
 */
#include "analysis/interchange/qt/CSVFileDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace belvaro {

namespace {

// A fixed 44x24 sunken panel filled with `colour`, with `label` reparented into it, centred and
// bold; the panels show the chosen column or offset number.
QFrame* ColouredPanel(QLabel* label, const QColor& colour, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colour);
  panel->setPalette(palette);
  panel->setFixedSize(44, 24);
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(2, 0, 2, 0);
  // NumberWithSpin creates the label without a parent, so this gives it its owner.
  label->setParent(panel);
  label->setAlignment(Qt::AlignCenter);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  layout->addWidget(label);
  return panel;
}

// A number shown in a coloured panel, with its spin button.
void NumberWithSpin(QWidget& parent, const char* labelName, const char* panelName,
                    const char* spinName, const QColor& colour, QLabel*& label, QFrame*& panel,
                    TSpinButton*& spin) {
  // No parent here; ColouredPanel reparents the label into its panel.
  label = new QLabel;
  label->setObjectName(labelName);
  panel = ColouredPanel(label, colour, &parent);
  panel->setObjectName(panelName);
  spin = new TSpinButton(&parent);
  spin->setObjectName(spinName);
}

// A read-only table with hidden headers; the preview turns its headers back on through
// FixedHeaders.
QTableWidget* Grid(const char* name, QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName(name);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows are chosen by the spin buttons, not by clicking: no drawn selection.
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFocusPolicy(Qt::NoFocus);
  grid->verticalHeader()->setDefaultSectionSize(20);
  return grid;
}

// QTableWidget::item returns null for an empty cell, so this creates and installs an item on
// demand. Callers can then set text or background on any in-range cell without a null check.
QTableWidgetItem* Cell(QTableWidget* grid, int row, int column) {
  QTableWidgetItem* item = grid->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    grid->setItem(row, column, item);
  }
  return item;
}

// The fixed first row and column of the preview (the headers, which stay
// in view when the table scrolls): bold blue.
void FixedHeaders(QTableWidget* grid) {
  QFont bold = grid->font();
  bold.setBold(true);
  for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
    header->show();
    header->setFont(bold);
    QPalette palette = header->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 255));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    header->setPalette(palette);
  }
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

// The up arrow is stacked on the down arrow with no gap; auto-repeat makes a held button keep
// emitting clicked, so holding steps the value repeatedly.
TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Up = new QToolButton(this);
  Up->setArrowType(Qt::UpArrow);
  Down = new QToolButton(this);
  Down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {Up, Down}) {
    b->setFixedSize(18, 12);
    b->setAutoRepeat(true);
    layout->addWidget(b);
  }
}

// Plain, and any value outside the listed enumerators, falls through to the tool-tip yellow.
QColor TCSVFileDlgForm::ShadeColour(TCsvShade shade) {
  switch (shade) {
    case TCsvShade::Skipped:
      return QColor(0xDB, 0xDB, 0xDB);
    case TCsvShade::Data:
      return QColor(0xC0, 0xDC, 0xC0);  // money green
    case TCsvShade::Marker:
      return QColor(0xA6, 0xCA, 0xF0);  // sky blue
    case TCsvShade::White:
      return QColor(Qt::white);
    case TCsvShade::Plain:
      break;
  }
  return QColor(0xFF, 0xFF, 0xE1);  // tool-tip yellow
}

TCSVFileDlgForm::TCSVFileDlgForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("CSV Files");
  setModal(true);
  // SGrid1 is the preview of the file's first lines; SGrid2 is the one-column list of "Col n =
  // first value" entries.
  SGrid1 = Grid("SGrid1", this);
  SGrid1->setMinimumSize(760, 420);
  SGrid1->horizontalHeader()->setDefaultSectionSize(110);
  FixedHeaders(SGrid1);
  SGrid2 = Grid("SGrid2", this);
  SGrid2->setFixedSize(230, 150);
  SGrid2->setColumnCount(1);
  SGrid2->horizontalHeader()->setStretchLastSection(true);

  Label8 = new QLabel("RRI", this);
  Label8->setObjectName("Label8");
  QFont bold = Label8->font();
  bold.setBold(true);
  Label8->setFont(bold);
  Label12 = new QLabel("is recorded in Column:", this);
  // The data-column panel takes the Data shade and the offset panel the Skipped shade, matching
  // the colours of the preview cells they select.
  NumberWithSpin(*this, "LabelEcg", "Panel1", "SpinButton2", ShadeColour(TCsvShade::Data), LabelEcg,
                 Panel1, SpinButton2);

  Label1 = new QLabel("Offset (lines) :", this);
  NumberWithSpin(*this, "FnpEditCh", "Panel3", "SpinButton1", ShadeColour(TCsvShade::Skipped),
                 FnpEditCh, Panel3, SpinButton1);

  Label2 = new QLabel("Gain* :", this);
  GainEdit = new TNumericEdit("GAIN", 0.01, 100000, 2, this);
  GainEdit->setObjectName("GainEdit");
  GainEdit->setFixedWidth(90);
  Label3 = new QLabel("* RRI or Running Time must be in 'msec'", this);

  CBmar = new QCheckBox("Markers", this);
  CBmar->setObjectName("CBmar");
  CBmar->setFont(bold);
  Label6 = new QLabel("are recorded in Column:", this);
  NumberWithSpin(*this, "LabelMar", "Panel2", "SpinButton3", ShadeColour(TCsvShade::Marker),
                 LabelMar, Panel2, SpinButton3);

  // Three kinds, in radio order: RR intervals, heart rate, running time; RadioGroup1Index returns
  // this order.
  const TValueKindGroup kinds =
      ValueKindGroup(*this, {"RR Intervals  (msec)", "Heart Rate  (bpm)", "Running Time (msec)"},
                     [this] { RadioGroup1Click(); });
  RadioGroup1 = kinds.Box;
  RadioItems = kinds.Items;
  std::tie(OKBtn, CancelBtn) = ContinueBackButtons(*this, [this] { OKBtnClick(); });

  using Step = void (TCsvDialogState::*)();
  // Each spin button is paired with the state members that step its value down and up; the loop
  // wires both arrows through Spin.
  const std::tuple<TSpinButton*, Step, Step> spins[] = {
      {SpinButton1, &TCsvDialogState::OffsetDown, &TCsvDialogState::OffsetUp},
      {SpinButton2, &TCsvDialogState::DataColumnDown, &TCsvDialogState::DataColumnUp},
      {SpinButton3, &TCsvDialogState::MarkerColumnDown, &TCsvDialogState::MarkerColumnUp}};
  for (const auto& [spin, down, up] : spins) {
    // The init-captures copy the member pointers, because structured bindings cannot be captured
    // directly before C++20.
    connect(spin->Down, &QToolButton::clicked, this, [this, down = down] { Spin(down); });
    connect(spin->Up, &QToolButton::clicked, this, [this, up = up] { Spin(up); });
  }
  connect(CBmar, &QCheckBox::clicked, this, &TCSVFileDlgForm::CBmarClick);

  auto* fields = new QGridLayout;
  fields->addWidget(Label8, 0, 0, Qt::AlignRight);
  fields->addWidget(Label12, 0, 1);
  fields->addWidget(Panel1, 0, 2);
  fields->addWidget(SpinButton2, 0, 3);
  fields->addWidget(Label1, 1, 1, Qt::AlignRight);
  fields->addWidget(Panel3, 1, 2);
  fields->addWidget(SpinButton1, 1, 3);
  fields->addWidget(Label2, 2, 1, Qt::AlignRight);
  fields->addWidget(GainEdit, 2, 2, 1, 2);
  fields->addWidget(Label3, 3, 0, 1, 4);
  fields->addWidget(CBmar, 4, 0);
  fields->addWidget(Label6, 4, 1);
  fields->addWidget(Panel2, 4, 2);
  fields->addWidget(SpinButton3, 4, 3);
  fields->setRowStretch(5, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  auto* controls = new QHBoxLayout;
  controls->addWidget(SGrid2, 0, Qt::AlignTop);
  controls->addSpacing(12);
  controls->addLayout(fields);
  controls->addSpacing(12);
  controls->addWidget(RadioGroup1, 0, Qt::AlignTop);
  controls->addStretch();
  controls->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SGrid1, 1);
  layout->addLayout(controls);

  // Checks one button first so that RadioGroup1Index finds a checked item when FormCreate reads
  // it.
  RadioItems[0]->setChecked(true);
  FormCreate();
}

int TCSVFileDlgForm::RadioGroup1Index() const { return CheckedItem(RadioItems); }

void TCSVFileDlgForm::SetRadioGroup1Index(int index) {
  CheckItem(RadioItems, index);
  RadioGroup1Click();
}

// Re-shows the state's three numbers and reruns both handlers. It runs at construction, at the end
// of Fill and on every show, so the controls match state_ each time the dialog appears.
void TCSVFileDlgForm::FormCreate() {
  LabelEcg->setText(QString::number(state_.DataColumn));
  FnpEditCh->setText(QString::number(state_.Offset));
  LabelMar->setText(QString::number(state_.MarkerColumn));
  RadioGroup1Click();
  CBmarClick();
}

void TCSVFileDlgForm::showEvent(QShowEvent* event) {
  FormCreate();
  QDialog::showEvent(event);
}

void TCSVFileDlgForm::RadioGroup1Click() {
  // The radio choice is written into state_ here, so the state follows the buttons. The gain is
  // hidden only for heart rate and stays visible for RR intervals and running time.
  state_.ValueKind = RadioGroup1Index();
  const bool gain = state_.ValueKind != ValueHeartRate;
  GainEdit->setVisible(gain);
  Label2->setVisible(gain);
  Label3->setVisible(gain);
  Label8->setText(QString::fromStdString(CsvValueName(state_.ValueKind)));
}

void TCSVFileDlgForm::CBmarClick() {
  // The box shows only when the state allows marker controls; Markers is true only when they are
  // allowed and the box is checked, so a hidden box counts as off.
  CBmar->setVisible(state_.MarkerControls);
  state_.Markers = state_.MarkerControls && CBmar->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(Panel2),
                     static_cast<QWidget*>(SpinButton3)})
    w->setVisible(state_.Markers);
  Pobarvaj();
}

// Applies one step to state_, then rewrites all three labels whichever value moved, and recolours
// the preview.
void TCSVFileDlgForm::Spin(void (TCsvDialogState::*step)()) {
  (state_.*step)();
  LabelEcg->setText(QString::number(state_.DataColumn));
  FnpEditCh->setText(QString::number(state_.Offset));
  LabelMar->setText(QString::number(state_.MarkerColumn));
  Pobarvaj();
}

// Converts from 1-based to 0-based: preview row 1, column 1 is item (0, 0).
QTableWidgetItem* TCSVFileDlgForm::PreviewCell(int row, int column) const {
  return Cell(SGrid1, row - 1, column - 1);
}

void TCSVFileDlgForm::Pobarvaj() {
  // Does nothing once Colouring is false, which OKBtnClick sets before accepting.
  if (!state_.Colouring) return;
  // Skips columns past the file's fields or past the table, e.g. 3 fields in a 10-column table
  // colours only columns 1..3.
  const int shown = std::min(state_.Fields, SGrid1->columnCount());
  for (int row = 1; row <= SGrid1->rowCount(); ++row)
    for (int column = 1; column <= shown; ++column)
      PreviewCell(row, column)->setBackground(ShadeColour(CsvCellShade(state_, row, column)));
  // List rows are 0-based here and are passed to CsvListShade as such.
  for (int row = 0; row < SGrid2->rowCount(); ++row)
    Cell(SGrid2, row, 0)->setBackground(ShadeColour(CsvListShade(state_, row)));
}

void TCSVFileDlgForm::Fill(int kind, const std::string& source, const TCsvColumnOptions& options) {
  const TCsvPreview preview = CsvPreview(kind, source);
  // Replaces any earlier state, so a reused dialog starts from the stored options rather than the
  // last session.
  state_ = CsvDialogState(kind, options, preview.Fields);
  setWindowTitle(QString::fromStdString(CsvDialogCaption(kind, source)));
  RadioGroup1->setVisible(true);
  GainEdit->SetValue(options.Gain);

  // At most CsvPreviewColumns columns are shown, in the table and in the list alike, e.g. 40
  // fields with 20 preview columns shows 20.
  const int shown = std::min(preview.Fields, CsvPreviewColumns);
  // clear drops the items and header labels; Cell recreates the items as they are needed.
  SGrid1->clear();
  SGrid1->setColumnCount(shown);
  SGrid1->setRowCount(CsvPreviewRows);
  QStringList captions, numbers;
  for (int column = 1; column <= shown; ++column) captions << QString("Column %1").arg(column);
  for (int row = 1; row <= CsvPreviewRows; ++row) numbers << QString::number(row);
  SGrid1->setHorizontalHeaderLabels(captions);
  SGrid1->setVerticalHeaderLabels(numbers);
  SGrid2->clear();
  SGrid2->setRowCount(shown);
  for (int column = 1; column <= shown; ++column) {
    // Rows 1..CsvPreviewRows-1 take file rows, and the last row is kept for the "... etc. ..."
    // marker. Rows or fields missing from the preview show empty.
    for (int row = 1; row < CsvPreviewRows; ++row) {
      const auto index = static_cast<size_t>(row - 1);
      const bool has = index < preview.Rows.size() &&
                       static_cast<size_t>(column - 1) < preview.Rows[index].size();
      PreviewCell(row, column)
          ->setText(has ? DisplayText(preview.Rows[index][static_cast<size_t>(column - 1)]) : "");
    }
    PreviewCell(CsvPreviewRows, column)->setText("... etc. ...");
    // The list entry repeats the column's first preview value, e.g. "Col 2 = 812".
    const QString first = PreviewCell(1, column)->text();
    Cell(SGrid2, column - 1, 0)->setText(QString("Col %1 = %2").arg(column).arg(first));
  }

  // SetRadioGroup1Index also runs RadioGroup1Click, which writes the index back into
  // state_.ValueKind.
  SetRadioGroup1Index(state_.ValueKind);
  // A programmatic setChecked emits no clicked signal, so CBmarClick runs through the FormCreate
  // call below.
  CBmar->setChecked(state_.Markers);
  FormCreate();
}

void TCSVFileDlgForm::OKBtnClick() {
  // The gain is validated only while it is visible; a failed check keeps the dialog open.
  if (RadioGroup1Index() != ValueHeartRate && !GainEdit->Validate()) return;
  state_.Colouring = false;
  accept();
}

void TCSVFileDlgForm::ApplyTo(TCsvColumnOptions& options) const {
  // The gain is not kept in state_, so it is read from the entry after the state's fields are
  // copied.
  ApplyCsvDialogState(state_, options);
  options.Gain = GainEdit->Value();
}

// Returns a step that captures `kind`. Each run reuses the dialog from ImportDialog, fills it from
// the stored options of that kind, and returns false on Back. Options are stored only after
// acceptance.
ImportOptionsDialog CsvColumnOptionsDialog(int kind) {
  return [kind](TMainForm& form, const std::string& source) {
    auto& dialog = ImportDialog<TCSVFileDlgForm>(form);
    TCsvColumnOptions options = CsvColumnOptions(kind);
    dialog.Fill(kind, source, options);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.ApplyTo(options);
    SetCsvColumnOptions(kind, options);
    return true;
  };
}

}  // namespace belvaro
