/*
 * Builds the preferences dialog from two colour tabs made by ColourPage out of the ColorSwatches
 * rows, the R-wave detector's six numeric fields, the general preferences and the filter band.
 * Fill copies a TPreferenceValues into values_ and onto the widgets. While the dialog is open, the
 * colour buttons, the No Back and gradient boxes and the direction lists write at once into
 * values_ and hand it to the preview callback, so the main window's charts change before OK.
 * accept keeps the dialog open unless every numeric field commits, then copies all widgets back
 * into values_, which Values() returns.
 */
#include "prep/core/qt/DesktopForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Prompt.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtColors.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/NumEdit.h"

namespace prep {

namespace {

// A swatch's colour lives in its "colour" property, not in its text; an edit whose property was
// never set reads as 0.
std::int32_t SwatchValue(const QLineEdit* e) { return e->property("colour").toInt(); }

// Adds a titled box of three radio buttons to `into` and returns their group. The ids 0, 1 and 2
// follow the captions Yes, No and "Ask me!", so Fill checks button(mode) and accept reads the mode
// back with checkedId().
QButtonGroup* YesNoAsk(QWidget* parent, QVBoxLayout* into, const QString& title, const char* name) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(name);
  auto* group = new QButtonGroup(box);
  auto* row = new QHBoxLayout(box);
  int id = 0;
  for (const char* caption : {"Yes", "No", "Ask me!"}) {
    auto* r = new QRadioButton(caption, box);
    group->addButton(r, id++);
    row->addWidget(r);
  }
  into->addWidget(box);
  return group;
}

}  // namespace

// The two colour tabs are made first because ColourPage fills swatches_, CheckBox and the combo
// boxes, which Fill and InicializirajCl read. Every widget gets a parent, so the dialog owns and
// deletes them.
TDesktopForm::TDesktopForm(QWidget* parent, PresetPreview showOnCharts)
    : QDialog(parent), showOnCharts_(std::move(showOnCharts)) {
  setObjectName("DesktopForm");
  setWindowTitle("Custom Preferences");
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->addTab(ColourPage(0), "RR Diagram");
  PageControl1->addTab(ColourPage(1), "ECG Diagram");

  // R-Wave Detector
  auto* det = new QWidget(this);
  auto* detLayout = new QVBoxLayout(det);
  auto* form = new QFormLayout;
  // NEdit[i] takes the i-th DetectorEntries row and matches detector[i] in Fill, accept and
  // ButtonDefClick.
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& e = DetectorEntries()[i];
    // Only "Const NN" has a message of its own; the others reuse the
    // common one so that no entry is taken unchecked.
    NEdit[i] = new TNumEdit(e.edit, e.decimals, e.minimum, e.maximum, "Invalid entry!", det);
    form->addRow(e.label, NEdit[i]);
  }
  detLayout->addLayout(form);
  SpeedButton1 = new QToolButton(det);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("Advanced ...");
  // The button is checkable: its state, not a single click, decides in SpeedButton1Click whether
  // the six detector fields can be edited.
  SpeedButton1->setCheckable(true);
  connect(SpeedButton1, &QToolButton::toggled, this, [this] { SpeedButton1Click(); });
  auto* adv = new QHBoxLayout;
  adv->addWidget(SpeedButton1);
  adv->addWidget(new QLabel("Recommended for advanced users!", det));
  adv->addStretch();
  // Default changes only the six detector fields; nothing reaches values_ before OK.
  auto* def = new QPushButton("Default", det);
  def->setObjectName("ButtonDef");
  connect(def, &QPushButton::clicked, this, [this] { ButtonDefClick(); });
  adv->addWidget(def);
  detLayout->addLayout(adv);
  RRIGraphBox = new QCheckBox("Show R-Wave Detector Graph (*see Help)", det);
  RRIGraphBox->setObjectName("RRIGraphBox");
  detLayout->addWidget(RRIGraphBox);
  detLayout->addStretch();
  PageControl1->addTab(det, "R-Wave Detector");

  // General
  auto* gen = new QWidget(this);
  auto* genLayout = new QVBoxLayout(gen);
  auto* path = new QGroupBox("RRI File Path and Extension", gen);
  auto* pathLayout = new QGridLayout(path);
  RRDirEdit = new QLineEdit(path);
  RRDirEdit->setObjectName("RRDirEdit");
  auto* pathButton = new QPushButton("RRI path", path);
  pathButton->setObjectName("ResultsDirButton1");
  // The chooser starts at the folder in the edit; when it returns no folder the edit keeps its
  // text.
  connect(pathButton, &QPushButton::clicked, this, [this] {
    if (auto f = platform::CurrentPrompt().FolderName("RRI path", RRDirEdit->text().toStdString()))
      RRDirEdit->setText(QString::fromStdString(*f));
  });
  auto* ext = new QLineEdit("RRI", path);
  ext->setObjectName("Edit8");
  ext->setEnabled(false);
  ext->setMaximumWidth(50);
  CheckBoxRRIpath = new QCheckBox("Use the directory that contains an ECG file", path);
  CheckBoxRRIpath->setObjectName("CheckBoxRRIpath");
  connect(CheckBoxRRIpath, &QCheckBox::clicked, this, [this] { CheckBoxRRIpathClick(); });
  pathLayout->addWidget(RRDirEdit, 0, 0);
  pathLayout->addWidget(pathButton, 0, 1);
  pathLayout->addWidget(ext, 0, 2);
  pathLayout->addWidget(CheckBoxRRIpath, 1, 0, 1, 3);
  genLayout->addWidget(path);
  RadioGroup2 = YesNoAsk(gen, genLayout, "Autosave RR File on Exit", "RadioGroup2");
  RadioGroup3 = YesNoAsk(gen, genLayout, "Save Settings on Exit", "RadioGroup3");
  auto* genForm = new QFormLayout;
  eecgext = new QLineEdit(gen);
  eecgext->setObjectName("eecgext");
  eecgext->setMaxLength(6);
  TXTextEdit = new QLineEdit(gen);
  TXTextEdit->setObjectName("TXTextEdit");
  TXTextEdit->setMaxLength(5);
  genForm->addRow("Default one-channel binary file extension:", eecgext);
  genForm->addRow("Text File Extension:", TXTextEdit);
  genLayout->addLayout(genForm);
  CheckBoxLzero = new QCheckBox("h:m:s Leading Zero", gen);
  CheckBoxLzero->setObjectName("CheckBoxLzero");
  CheckBoxRriline = new QCheckBox(
      "Write the start time (if available) from the source file to the RRI file.", gen);
  CheckBoxRriline->setObjectName("CheckBoxRriline");
  genLayout->addWidget(CheckBoxLzero);
  genLayout->addWidget(CheckBoxRriline);
  genLayout->addStretch();
  PageControl1->addTab(gen, "General");

  // ECG Filter
  auto* filt = new QWidget(this);
  auto* filtLayout = new QVBoxLayout(filt);
  auto* band = new QGroupBox("Band Pass Filter Settings", filt);
  auto* bandRow = new QHBoxLayout(band);
  // Both fields check their range only when accept commits them; the low cutoff keeps two
  // decimals, the high one none.
  fBPlEdit =
      new TNumEdit("fBPlEdit", 2, LowCutoffMin, LowCutoffMax, InvalidLowFrequencyMessage(), band);
  fBPhEdit = new TNumEdit("fBPhEdit", 0, HighCutoffMin, HighCutoffMax,
                          InvalidHighFrequencyMessage(), band);
  bandRow->addWidget(new QLabel("Frequency (Hz) =  from", band));
  bandRow->addWidget(fBPlEdit);
  bandRow->addWidget(new QLabel("  to  ", band));
  bandRow->addWidget(fBPhEdit);
  filtLayout->addWidget(band);
  filtLayout->addStretch();
  PageControl1->addTab(filt, "ECG Filter");

  // OK goes through the overridden accept, which can keep the dialog open.
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("&OK", QDialogButtonBox::AcceptRole)->setObjectName("ButtonOK");
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole)->setObjectName("ButtonCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addWidget(buttons);
}

// For tab `page` (0 for the RR diagram, 1 for the ECG diagram, as the constructor's tab names
// show) adds a button and a read-only edit for each ColorSwatches row of that page and registers
// the edit in swatches_ under its name. Swatches kept in a preset slot go into the Colors box; the
// zoom border and area swatches go into a second grid below it. The No Back and gradient boxes and
// the direction list follow, each bound to the page's slot in values_.table.
QWidget* TDesktopForm::ColourPage(int page) {
  auto* w = new QWidget(this);
  auto* layout = new QVBoxLayout(w);
  auto* colours = new QGroupBox("Colors", w);
  auto* grid = new QGridLayout(colours);
  auto* outside = new QGridLayout;
  int row = 0, outsideRow = 0;
  for (const ColorSwatch& s : ColorSwatches()) {
    if (s.page != page) continue;
    const bool zoom = s.store != SwatchStore::Slot;
    auto* edit = new QLineEdit(w);
    edit->setObjectName(s.edit);
    edit->setReadOnly(true);
    edit->setMaximumWidth(60);
    swatches_[s.edit] = edit;
    auto* button = new QPushButton(s.button, w);
    const QString name = s.edit;
    // The lambda captures the edit's name and looks the edit up on each click. A cancelled colour
    // dialog gives an invalid colour, so the old value is set again, which still copies the page
    // into values_ and redraws the preview.
    connect(button, &QPushButton::clicked, this, [this, name] {
      const QColor now =
          platform::ColorToQColor(static_cast<std::uint32_t>(SwatchValue(Swatch(name))));
      const QColor chosen = QColorDialog::getColor(now, this);
      SetSwatchColour(name, chosen.isValid()
                                ? static_cast<std::int32_t>(platform::QColorToColor(chosen))
                                : SwatchValue(Swatch(name)));
    });
    QGridLayout* into = zoom ? outside : grid;
    // r refers to the count of the grid chosen, so each grid fills on its own, two swatches a row:
    // swatch r goes to row r/2, columns (r%2)*2 and the next. The fifth (r = 4) lands in row 2,
    // columns 0 and 1; the sixth (r = 5) in row 2, columns 2 and 3.
    int& r = zoom ? outsideRow : row;
    into->addWidget(button, r / 2, (r % 2) * 2);
    into->addWidget(edit, r / 2, (r % 2) * 2 + 1);
    ++r;
  }
  auto* noBack = new QCheckBox("No B&ack", colours);
  auto* gradient = new QCheckBox("Gradient &Visible", colours);
  auto* direction = new QComboBox(colours);
  for (const char* d : GradientDirections) direction->addItem(d);
  // Page 0 takes CheckBox[1] and [2], page 1 takes [3] and [4]; CheckBox[0] is never set, and Fill
  // and InicializirajCl use indexes 1 to 4 only.
  const int base = page == 0 ? 1 : 3;
  noBack->setObjectName(QString("CheckBox%1").arg(base));
  gradient->setObjectName(QString("CheckBox%1").arg(base + 1));
  direction->setObjectName(page == 0 ? "ComboBox1" : "ComboBox2");
  CheckBox[static_cast<std::size_t>(base)] = noBack;
  CheckBox[static_cast<std::size_t>(base + 1)] = gradient;
  (page == 0 ? ComboBox1 : ComboBox2) = direction;
  const int noBackSlot = page == 0 ? RRNoBackSlot : ECGNoBackSlot;
  const int gradientSlot = page == 0 ? RRGradientSlot : ECGGradientSlot;
  const int directionSlot = page == 0 ? RRDirectionSlot : ECGDirectionSlot;
  // Each control writes its slot in values_.table at once (1 or 0, or the list index) and shows
  // the preset; InicializirajCl reads the same widgets again later.
  connect(noBack, &QCheckBox::clicked, this, [this, noBackSlot](bool on) {
    values_.table[static_cast<std::size_t>(noBackSlot)] = on;
    ShowOnCharts();
  });
  connect(gradient, &QCheckBox::clicked, this, [this, gradientSlot](bool on) {
    values_.table[static_cast<std::size_t>(gradientSlot)] = on;
    ShowOnCharts();
  });
  connect(direction, QOverload<int>::of(&QComboBox::activated), this, [this, directionSlot](int i) {
    values_.table[static_cast<std::size_t>(directionSlot)] = i;
    ShowOnCharts();
  });
  grid->addWidget(noBack, row / 2 + 1, 0, 1, 2);
  grid->addWidget(gradient, row / 2 + 1, 2, 1, 2);
  auto* dir = new QHBoxLayout;
  dir->addWidget(new QLabel("Direction:", colours));
  dir->addWidget(direction);
  grid->addLayout(dir, row / 2 + 2, 0, 1, 4);
  layout->addWidget(colours);
  layout->addLayout(outside);
  layout->addStretch();
  return w;
}

QLineEdit* TDesktopForm::Swatch(const QString& edit) const {
  return platform::Named(swatches_, edit, "swatch");
}

// Does nothing for an unknown name. After the swatch changes, InicializirajCl copies every swatch,
// box and list back into values_ before the preview, so the charts see the whole state of both
// colour tabs, not only this colour.
void TDesktopForm::SetSwatchColour(const QString& edit, std::int32_t colour) {
  QLineEdit* e = Swatch(edit);
  if (!e) return;
  e->setProperty("colour", colour);
  e->setStyleSheet(QString("QLineEdit { background: %1; }")
                       .arg(platform::ColorToQColor(static_cast<std::uint32_t>(colour)).name()));
  InicializirajCl();
  ShowOnCharts();
}

// Hands the callback given to the constructor the preset table and zoom colours as values_ holds
// them now.
void TDesktopForm::ShowOnCharts() {
  showOnCharts_(values_.table, values_.zoomBorder, values_.zoomArea);
}

// values_ is replaced whole, so any field with no widget here comes back from Values() as given.
// Every ColorSwatches row needs its edit in swatches_ by now. A box is checked only when its slot
// holds exactly 1; the lists take the slot clamped to 0..6 and the radio groups the mode clamped
// to 0..2, so a stored autosave mode of 5 checks "Ask me!". Fill calls no preview.
void TDesktopForm::Fill(const TPreferenceValues& v) {
  values_ = v;
  for (const ColorSwatch& s : ColorSwatches()) {
    const std::int32_t c = s.store == SwatchStore::Slot ? v.table[static_cast<std::size_t>(s.slot)]
                           : s.store == SwatchStore::ZoomBorder ? v.zoomBorder
                                                                : v.zoomArea;
    QLineEdit* e = Swatch(s.edit);
    e->setProperty("colour", c);
    e->setStyleSheet(QString("QLineEdit { background: %1; }")
                         .arg(platform::ColorToQColor(static_cast<std::uint32_t>(c)).name()));
  }
  CheckBox[1]->setChecked(v.table[RRNoBackSlot] == 1);
  CheckBox[2]->setChecked(v.table[RRGradientSlot] == 1);
  CheckBox[3]->setChecked(v.table[ECGNoBackSlot] == 1);
  CheckBox[4]->setChecked(v.table[ECGGradientSlot] == 1);
  ComboBox1->setCurrentIndex(std::clamp(v.table[RRDirectionSlot], 0, 6));
  ComboBox2->setCurrentIndex(std::clamp(v.table[ECGDirectionSlot], 0, 6));
  RRDirEdit->setText(QString::fromStdString(v.rrFolder));
  eecgext->setText(QString::fromStdString(v.ecgExtension));
  TXTextEdit->setText(QString::fromStdString(v.textExtension));
  RRIGraphBox->setChecked(v.showRWaveGraph);
  CheckBoxRRIpath->setChecked(v.rriPathIsECGPath);
  CheckBoxLzero->setChecked(v.hmsLeadingZero);
  CheckBoxRriline->setChecked(v.rriHeader);
  for (std::size_t i = 0; i < 6; ++i) NEdit[i]->SetValue(v.detector[i]);
  RadioGroup2->button(std::clamp(v.autosaveRRI, 0, 2))->setChecked(true);
  RadioGroup3->button(std::clamp(v.saveSettings, 0, 2))->setChecked(true);
  fBPlEdit->SetValue(v.lowCutoff);
  fBPhEdit->SetValue(v.highCutoff);
}

// Runs on each show after Fill: the folder edit takes SystemFolders[1] in place of the folder Fill
// put there, the detector fields start locked behind the unchecked Advanced button, and the folder
// controls follow the ECG-folder box. setChecked(false) on a button already unchecked sends no
// toggled signal, which is why SpeedButton1Click is called here directly. The title reads
// "Standard Settings" only when ActivePreset is 1.
void TDesktopForm::showEvent(QShowEvent* event) {
  RRDirEdit->setText(QString::fromStdString(SystemFolders[1]));
  SpeedButton1->setChecked(false);
  SpeedButton1Click();
  setWindowTitle(ActivePreset == 1 ? "Standard Settings" : "Custom Preferences");
  fBPlEdit->setEnabled(true);
  fBPhEdit->setEnabled(true);
  CheckBoxRRIpathClick();
  QDialog::showEvent(event);
}

void TDesktopForm::SpeedButton1Click() {
  for (TNumEdit* e : NEdit) e->setEnabled(SpeedButton1->isChecked());
}

// Takes the default detector for InputFormat and SmallAnimalEdition and spreads its values over
// the six fields.
void TDesktopForm::ButtonDefClick() {
  const auto d = DetectorValues(DefaultDetectorFor(InputFormat, SmallAnimalEdition));
  for (std::size_t i = 0; i < 6; ++i) NEdit[i]->SetValue(d[i]);
}

// Stores the box in RRIPathIsECGPath; while it is checked, the folder edit and its chooser button,
// found by object name, are disabled.
void TDesktopForm::CheckBoxRRIpathClick() {
  RRIPathIsECGPath = CheckBoxRRIpath->isChecked();
  RRDirEdit->setEnabled(!RRIPathIsECGPath);
  if (QWidget* b = findChild<QWidget*>("ResultsDirButton1")) b->setEnabled(!RRIPathIsECGPath);
}

// The opposite of the colour part of Fill: each swatch's colour goes back to its slot or zoom
// colour, and the four boxes and two lists to their slots as 1 or 0 and as an index.
void TDesktopForm::InicializirajCl() {
  for (const ColorSwatch& s : ColorSwatches()) {
    const std::int32_t c = SwatchValue(Swatch(s.edit));
    if (s.store == SwatchStore::Slot)
      values_.table[static_cast<std::size_t>(s.slot)] = c;
    else if (s.store == SwatchStore::ZoomBorder)
      values_.zoomBorder = c;
    else
      values_.zoomArea = c;
  }
  values_.table[RRNoBackSlot] = CheckBox[1]->isChecked();
  values_.table[RRGradientSlot] = CheckBox[2]->isChecked();
  values_.table[ECGNoBackSlot] = CheckBox[3]->isChecked();
  values_.table[ECGGradientSlot] = CheckBox[4]->isChecked();
  values_.table[RRDirectionSlot] = ComboBox1->currentIndex();
  values_.table[ECGDirectionSlot] = ComboBox2->currentIndex();
}

// When any of the eight numeric fields fails to commit, the dialog stays open and values_ is
// unchanged. Otherwise every widget is copied into values_; the radio ids are the 0..2 modes Fill
// checked or the user chose.
void TDesktopForm::accept() {
  std::initializer_list<TNumEdit*> all = {NEdit[0], NEdit[1], NEdit[2], NEdit[3],
                                          NEdit[4], NEdit[5], fBPlEdit, fBPhEdit};
  if (!CommitAll(all)) return;
  InicializirajCl();
  for (std::size_t i = 0; i < 6; ++i) values_.detector[i] = NEdit[i]->Value();
  values_.lowCutoff = fBPlEdit->Value();
  values_.highCutoff = fBPhEdit->Value();
  values_.rrFolder = RRDirEdit->text().toStdString();
  values_.ecgExtension = eecgext->text().toStdString();
  values_.textExtension = TXTextEdit->text().left(6).toStdString();
  values_.showRWaveGraph = RRIGraphBox->isChecked();
  values_.rriPathIsECGPath = CheckBoxRRIpath->isChecked();
  values_.hmsLeadingZero = CheckBoxLzero->isChecked();
  values_.rriHeader = CheckBoxRriline->isChecked();
  values_.autosaveRRI = RadioGroup2->checkedId();
  values_.saveSettings = RadioGroup3->checkedId();
  CheckBoxRRIpathClick();
  QDialog::accept();
}

}  // namespace prep
