/*
 * Builds the two axis-scale dialogs and runs the one a graph kind needs. Each dialog holds rows of
 * an Automatic box with a minimum and a maximum edit. Setup writes the kind's captions, labels,
 * visibility and decimals, Fill loads a TFScaleEntry and repaints which edits are editable, and
 * Entry reads it back. RunTFScaleDialog wraps the kind's dialog, or the shared XY dialog, in a
 * function from entry to confirmed entry and hands it to the scale loop.
 */
#include "analysis/timefreq/qt/TFScaleDialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "platform/Prompt.h"

namespace belvaro {

using platform::TNumericEdit;

namespace {
// Upper bound of every amplitude and power edit; the frequency edits use TFScaleFreqMax instead.
constexpr double YEditMax = 100000000;

// A frequency edit left with a value outside 0 .. 5 Hz: its message, and the
// focus back to it.
void CheckFrequencyEdit(TNumericEdit* edit, bool isMaximum) {
  // A disabled edit, or one whose text fits its range, gives no message, so leaving a valid or
  // automatic edit is silent.
  if (!edit->isEnabled() || edit->Acceptable()) return;
  // The edit's range is 0 .. 5 Hz: any text outside it is the invalid entry.
  if (const auto fault = TFScaleFreqError(isMaximum, -1)) {
    platform::CurrentPrompt().Error(*fault);
    // Focus and selection return so the next keystrokes replace the rejected text.
    edit->setFocus();
    edit->selectAll();
  }
}

// A TFScaleEntry row is its Automatic flag, minimum and maximum, in that order; GetRow reads the
// same three back.
void SetRow(QCheckBox* check, TNumericEdit* min, TNumericEdit* max, const TFScaleEntryRow& r) {
  check->setChecked(r.Automatic);
  min->SetValue(r.Min);
  max->SetValue(r.Max);
}
TFScaleEntryRow GetRow(QCheckBox* check, TNumericEdit* min, TNumericEdit* max) {
  return {check->isChecked(), min->Value(), max->Value()};
}
}  // namespace

TYScale3dForm::TYScale3dForm(QWidget* parent) : QDialog(parent) {
  setObjectName("YScale3dForm");
  setWindowTitle("Graph Scale");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ScaleDialogHeads(this, nullptr, 2));
  pANELfREQ = ScaleRow(this, "pANELfREQ", Label5, Label6, CheckFXAuto, FminEdit, FmaxEdit,
                       "FminEdit", "FmaxEdit");
  Label5->setText("FREQUENCY");
  Label6->setText("[Hz]");
  layout->addWidget(pANELfREQ);
  Label3 = new QLabel("SPECTRAL DENSITY", this);
  Label3->setObjectName("Label3");
  Label3->setAlignment(Qt::AlignCenter);
  layout->addWidget(Label3);
  // A and P rows carry a second title line.
  auto titled = [&](const char* name, QLabel*& title, QLabel*& sub, QLabel*& unit,
                    QCheckBox*& check, TNumericEdit*& min, TNumericEdit*& max, const char* minName,
                    const char* maxName) {
    // The frame's layout is taken to be a QGridLayout; the unit label is taken out and put back at
    // row 2 of column 0, under the second title line at row 1.
    QFrame* row = ScaleRow(this, name, title, unit, check, min, max, minName, maxName);
    auto* g = static_cast<QGridLayout*>(row->layout());
    sub = new QLabel(row);
    g->removeWidget(unit);
    g->addWidget(sub, 1, 0);
    g->addWidget(unit, 2, 0);
    layout->addWidget(row);
  };
  // Only receives what ScaleRow hands back as the title of the normalised rows, which no member
  // keeps.
  QLabel* none = nullptr;
  titled("PanelA", Label1, Label11, Label2, CheckAYAuto, AminEdit, AmaxEdit, "AminEdit",
         "AmaxEdit");
  layout->addWidget(ScaleRow(this, "PanelANU", none, Label4, CheckAYAutoNU, NUAminEdit, NUAmaxEdit,
                             "NUAminEdit", "NUAmaxEdit"));
  titled("PanelP", Label20, Label14, Label21, CheckPYAuto, PminEdit, PmaxEdit, "PminEdit",
         "PmaxEdit");
  PnuRow = ScaleRow(this, "PanelPNU", none, Label23, CheckPYAutoNU, NUPminEdit, NUPmaxEdit,
                    "NUPminEdit", "NUPmaxEdit");
  layout->addWidget(PnuRow);
  layout->addLayout(OkCancelRow(this));
  // One title column width for every row, so the boxes and edits line up.
  for (QFrame* row : findChildren<QFrame*>())
    if (auto* g = qobject_cast<QGridLayout*>(row->layout())) g->setColumnMinimumWidth(0, 110);
  const char* names[][2] = {{"Label1", "Label11"}, {"Label20", "Label14"}};
  Label1->setObjectName(names[0][0]), Label11->setObjectName(names[0][1]);
  Label20->setObjectName(names[1][0]), Label14->setObjectName(names[1][1]);
  Label2->setObjectName("Label2"), Label4->setObjectName("Label4");
  Label21->setObjectName("Label21"), Label23->setObjectName("Label23");
  CheckFXAuto->setObjectName("CheckFXAuto"), CheckAYAuto->setObjectName("CheckAYAuto");
  CheckAYAutoNU->setObjectName("CheckAYAutoNU"), CheckPYAuto->setObjectName("CheckPYAuto");
  CheckPYAutoNU->setObjectName("CheckPYAutoNU");
  // Any Automatic box repaints the edits of all five rows when it toggles, not only its own.
  for (QCheckBox* c : {CheckFXAuto, CheckAYAuto, CheckAYAutoNU, CheckPYAuto, CheckPYAutoNU})
    connect(c, &QCheckBox::toggled, this, &TYScale3dForm::FormCreate);
  for (TNumericEdit* e : {FminEdit, FmaxEdit}) {
    e->SetDecimals(2);
    e->SetRange(0, TFScaleFreqMax);
  }
  for (TNumericEdit* e :
       {AminEdit, AmaxEdit, NUAminEdit, NUAmaxEdit, PminEdit, PmaxEdit, NUPminEdit, NUPmaxEdit})
    e->SetRange(0, YEditMax);
  // Only the two frequency edits are checked on leaving; the amplitude and power edits have no
  // such check.
  connect(FminEdit, &QLineEdit::editingFinished, this, &TYScale3dForm::FminEditInvalidEntry);
  connect(FmaxEdit, &QLineEdit::editingFinished, this, &TYScale3dForm::FmaxEditInvalidEntry);
  // Kind 1's texts hold until a show calls Setup for its own kind.
  Setup(TFScaleSetupFor(1));
}

void TYScale3dForm::FminEditInvalidEntry() { CheckFrequencyEdit(FminEdit, false); }
void TYScale3dForm::FmaxEditInvalidEntry() { CheckFrequencyEdit(FmaxEdit, true); }

void TYScale3dForm::Setup(const TFScaleSetup& s) {
  setWindowTitle(QString::fromStdString(s.Caption));
  const std::pair<QLabel*, const std::string*> texts[] = {
      {Label3, &s.Label3},   {Label1, &s.Label1},   {Label11, &s.Label11},
      {Label20, &s.Label20}, {Label14, &s.Label14}, {Label2, &s.Label2},
      {Label4, &s.Label4},   {Label21, &s.Label21}, {Label23, &s.Label23}};
  for (const auto& [label, text] : texts) label->setText(QString::fromStdString(*text));
  // Hiding the frequency panel or the normalised power row changes the height, hence adjustSize
  // below.
  pANELfREQ->setVisible(s.FrequencyPanel);
  PnuRow->setVisible(s.PowerNUVisible);
  for (TNumericEdit* e : {AminEdit, AmaxEdit, PminEdit, PmaxEdit}) e->SetDecimals(s.APDecimals);
  for (TNumericEdit* e : {NUAminEdit, NUAmaxEdit, NUPminEdit, NUPmaxEdit}) e->SetDecimals(0);
  adjustSize();
}

// Entry row order is 0 frequency, 1 A, 2 P, 3 normalised A, 4 normalised P, unlike the on-screen
// order A, normalised A, P, normalised P; row must be 0..4, as std::array's [] does not check it.
QCheckBox* TYScale3dForm::Check(int row) const {
  const std::array<QCheckBox*, 5> c{CheckFXAuto, CheckAYAuto, CheckPYAuto, CheckAYAutoNU,
                                    CheckPYAutoNU};
  return c[static_cast<std::size_t>(row)];
}
TNumericEdit* TYScale3dForm::Edit(int row, bool max) const {
  const std::array<std::array<TNumericEdit*, 2>, 5> e{{{FminEdit, FmaxEdit},
                                                       {AminEdit, AmaxEdit},
                                                       {PminEdit, PmaxEdit},
                                                       {NUAminEdit, NUAmaxEdit},
                                                       {NUPminEdit, NUPmaxEdit}}};
  return e[static_cast<std::size_t>(row)][max ? 1 : 0];
}

// FormCreate runs afterwards because setChecked emits toggled only on a change; a box already in
// the wanted state would otherwise leave its edits painted for the previous entry.
void TYScale3dForm::Fill(const TFScaleEntry& e) {
  for (int r = 0; r < 5; ++r)
    SetRow(Check(r), Edit(r, false), Edit(r, true), e[static_cast<std::size_t>(r)]);
  FormCreate();
}

// All five rows are read, hidden ones too, so a kind without the frequency panel returns that row
// as it was filled.
TFScaleEntry TYScale3dForm::Entry() const {
  TFScaleEntry e{};
  for (int r = 0; r < 5; ++r)
    e[static_cast<std::size_t>(r)] = GetRow(Check(r), Edit(r, false), Edit(r, true));
  return e;
}

void TYScale3dForm::FormCreate() {
  for (int r = 0; r < 5; ++r)
    for (bool max : {false, true}) platform::PaintEditable(Edit(r, max), !Check(r)->isChecked());
}

TYScale2dForm::TYScale2dForm(QWidget* parent) : QDialog(parent) {
  setObjectName("YScale2dForm");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ScaleDialogHeads(this, nullptr, 2));
  layout->addWidget(
      ScaleRow(this, "Panel1", Label5, Label6, CheckAuto, minEdit, maxEdit, "minEdit", "maxEdit"));
  layout->addLayout(OkCancelRow(this));
  Label5->setObjectName("Label5"), Label6->setObjectName("Label6");
  CheckAuto->setObjectName("CheckAuto");
  for (TNumericEdit* e : {minEdit, maxEdit}) {
    e->SetDecimals(2);
    e->SetRange(0, TFScaleFreqMax);
  }
  connect(CheckAuto, &QCheckBox::toggled, this, &TYScale2dForm::FormCreate);
  connect(minEdit, &QLineEdit::editingFinished, this,
          [this] { CheckFrequencyEdit(minEdit, false); });
  connect(maxEdit, &QLineEdit::editingFinished, this,
          [this] { CheckFrequencyEdit(maxEdit, true); });
  Setup(TFScaleSetupFor(3));
}

void TYScale2dForm::Setup(const TFScaleSetup& s) {
  setWindowTitle(QString::fromStdString(s.Caption));
  Label5->setText(QString::fromStdString(s.Label5));
  Label6->setText(QString::fromStdString(s.Label6));
}

// Only row 0 is used; Entry returns rows 1..4 value-initialised.
void TYScale2dForm::Fill(const TFScaleEntry& e) {
  SetRow(CheckAuto, minEdit, maxEdit, e[0]);
  FormCreate();
}

TFScaleEntry TYScale2dForm::Entry() const {
  TFScaleEntry e{};
  e[0] = GetRow(CheckAuto, minEdit, maxEdit);
  return e;
}

void TYScale2dForm::FormCreate() {
  for (TNumericEdit* e : {minEdit, maxEdit}) platform::PaintEditable(e, !CheckAuto->isChecked());
}

namespace {
// The 3-D and frequency dialogs: set up for the kind, filled, shown.
template <typename Form>
TFScaleShow ShowOf(QWidget* parent, const TFScaleSetup& setup,
                   const std::function<int(QDialog&)>& exec) {
  // The returned function holds references to setup and exec, so it may be called only while both
  // live; RunTFScaleDialog keeps them until the loop returns.
  return [parent, &setup, &exec](const TFScaleEntry& e) -> std::optional<TFScaleEntry> {
    auto& d = SharedDialog<Form>(parent);
    // Setup precedes Fill on each show because SharedDialog hands back one instance per dialog
    // type, still holding the last kind's texts.
    d.Setup(setup);
    d.Fill(e);
    if (exec(d) != QDialog::Accepted) return std::nullopt;
    return d.Entry();
  };
}
}  // namespace

bool RunTFScaleDialog(int kind, QWidget* parent, const std::function<int(QDialog&)>& exec) {
  const TFScaleSetup setup = TFScaleSetupFor(kind);
  TFScaleShow show;
  switch (setup.Dialog) {
    // A kind without a scale dialog returns false at once, without the loop.
    case TFScaleDialog::None:
      return false;
    case TFScaleDialog::Scale3D:
      show = ShowOf<TYScale3dForm>(parent, setup, exec);
      break;
    case TFScaleDialog::Scale2D:
      show = ShowOf<TYScale2dForm>(parent, setup, exec);
      break;
    case TFScaleDialog::XY:
      show = [&](const TFScaleEntry& e) -> std::optional<TFScaleEntry> {
        auto& d = SharedDialog<TXYscDlgForm>(parent);
        TXYScaleEntry xy;
        xy.Caption = setup.Caption;
        // Entry row 0 becomes the X axis and row 1 the Y axis; the answer maps back the same way,
        // with rows 2..4 value-initialised.
        xy.X = {setup.Label5, setup.Label6, e[0].Automatic, e[0].Min, e[0].Max, 2, 500};
        xy.Y = {setup.Label7, setup.XYLabel11, e[1].Automatic, e[1].Min, e[1].Max, 2, 500};
        d.Fill(xy);
        if (exec(d) != QDialog::Accepted) return std::nullopt;
        const TXYScaleEntry got = d.Entry();
        TFScaleEntry out{};
        out[0] = {got.X.Automatic, got.X.Min, got.X.Max};
        out[1] = {got.Y.Automatic, got.Y.Min, got.Y.Max};
        return out;
      };
      break;
  }
  return RunTFScaleLoop(kind, show, platform::CurrentPrompt());
}

}  // namespace belvaro
