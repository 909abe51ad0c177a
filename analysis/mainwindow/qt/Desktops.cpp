/*
 * Builds the modal preference dialog, with one tab per preference page. Each ordinary page's
 * controls are generated from its slot map (PageSlots) and registered by name in controls_, and
 * the system page is laid out by hand. FillPage writes a set's values into those controls and
 * PageValues reads them back in the same slot-map order, so the two round-trip through LoadPage
 * and StorePage. While filling_ is raised, control change signals neither preview nor write back.
 * Execute runs Activate to bring tabs, caption and OK state in line with the globals, then runs
 * the dialog; accept checks the numeric entries before ButtonOKClick hands the current page's
 * values to PreferenceOk.
 */
#include "analysis/mainwindow/qt/Desktops.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Prompt.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtColors.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// Colour button and swatch pairs and check boxes are laid out three per row; each colour pair
// takes two grid columns.
constexpr int kColorColumns = 3;

QString Text(const char* s) { return QString::fromUtf8(s); }

// Direction slots list the gradient direction names and every other selector kind lists the fill
// pattern names; the combo's current index is the value FillPage sets and PageValues reads back.
QComboBox* Selector(QWidget* parent, TSlotKind kind) {
  auto* combo = new QComboBox(parent);
  if (kind == TSlotKind::Direction)
    for (const char* name : GradientDirectionNames) combo->addItem(Text(name));
  else
    for (const char* name : FillPatternNames) combo->addItem(Text(name));
  return combo;
}

QString NumberText(double x, int decimals) {
  return QString::fromStdString(FloatStr(x, 0, decimals));
}

// Accepts a comma as the decimal separator, so "0,25" is parsed as "0.25"; the parser's success
// flag is returned.
bool ParseEntry(const QLineEdit* edit, double& value) {
  return TryStrToFloat(edit->text().replace(',', '.').toStdString(), value);
}

}  // namespace

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setFixedSize(44, 20);
  setAutoFillBackground(true);
}

// The raw integer is kept so Value returns exactly what was set; only the painted palette uses the
// converted QColor.
void TColorSwatch::SetValue(uint32_t color) {
  value_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, platform::ColorToQColor(color));
  setPalette(p);
}

TDesktopForm::TDesktopForm(QWidget* parent) : QDialog(parent) {
  setObjectName("DesktopForm");
  setModal(true);
  // An invalid colour from QColorDialog means the user cancelled; it is reported as nullopt so
  // ColorButtonClick leaves the swatch alone.
  ChooseColor = [this](const QColor& initial) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(initial, this);
    if (!c.isValid()) return std::nullopt;
    return c;
  };
  RunModal = [](TDesktopForm& form) { return form.exec(); };

  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl1");
  // Pages are numbered from 1 and page p sits at tab index p - 1; Activate relies on this mapping
  // for captions, visibility and the current tab.
  for (int page = 1; page <= PreferencePageCount; ++page) {
    QWidget* w = page == SystemPreferencePage ? BuildSystemPage() : BuildPage(page);
    pages_->addTab(w, Text(PreferencePageCaptions[static_cast<size_t>(page)]));
  }
  layout->addWidget(pages_);
  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  okButton_->setObjectName("ButtonOK");
  auto* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  cancel->setObjectName("ButtonCancel");
  // OK goes through the overridden accept, so validation runs before the dialog can close.
  connect(buttons, &QDialogButtonBox::accepted, this, &TDesktopForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TDesktopForm::reject);
  layout->addWidget(buttons);
}

QWidget* TDesktopForm::BuildPage(int page) {
  auto* w = new QWidget(pages_);
  auto* layout = new QVBoxLayout(w);
  auto* colours = new QGroupBox("Colors", w);
  auto* box = new QVBoxLayout(colours);
  auto* bands = new QGridLayout;  // a colour with its fill pattern, one per row
  auto* grid = new QGridLayout;   // the other colours, in columns
  box->addLayout(bands);
  box->addLayout(grid);
  auto* options = new QGridLayout;
  const auto entries = PageSlots(page);
  // Finds the pattern selector placed beside a colour slot; a colour that has one is drawn as a
  // band row.
  auto patternOf = [&entries](int slot) -> const TSlotControl* {
    for (const auto& c : entries)
      if (c.Kind == TSlotKind::Pattern && c.Beside == slot) return &c;
    return nullptr;
  };
  // Bands in spectral order, then the other colours in map order.
  static const char* const bandOrder[] = {"ULF", "VLF", "LF", "HF", "VHF"};
  auto bandRank = [](const char* label) {
    for (int i = 0; i < 5; ++i)
      if (std::string(label) == bandOrder[i]) return i;
    return 5;
  };
  std::vector<TSlotControl> colourEntries;
  for (const auto& c : entries)
    if (c.Kind == TSlotKind::Colour) colourEntries.push_back(c);
  // Colours with a pattern come first, ordered by bandRank, and labels outside bandOrder rank 5,
  // after the known bands. The comparator returns false for two colours without a pattern, so the
  // stable sort keeps their slot-map order.
  std::stable_sort(colourEntries.begin(), colourEntries.end(),
                   [&](const TSlotControl& a, const TSlotControl& b) {
                     const bool pa = patternOf(a.Slot), pb = patternOf(b.Slot);
                     if (pa != pb) return pa;
                     return pa && bandRank(a.Label) < bandRank(b.Label);
                   });
  // Creates a selector and registers it together with its label, stored under "Label" plus the
  // control name; page 5 later disables the label by that name.
  auto addSelector = [this, w, page](const TSlotControl& c) {
    const QString name = Text(c.Control);
    auto* combo = Selector(w, c.Kind);
    combo->setObjectName(name);
    combo->setFixedWidth(150);
    auto* label = new QLabel(Text(c.Label), w);
    label->setObjectName("Label" + name);
    controls_[name] = combo;
    controls_["Label" + name] = label;
    const int slot = c.Slot;
    connect(combo, &QComboBox::currentIndexChanged, this, [this, slot, page](int index) {
      // Only slot 46 on page 1 mirrors the choice into TachogramGradientDirection, and not while
      // filling_, so index changes made by FillPage or Activate never overwrite it.
      if (page == 1 && slot == 46 && !filling_) TachogramGradientDirection = index;
      Preview(slot);
    });
    return std::pair{label, combo};
  };
  int bandRow = 0, colourIndex = 0;
  for (const auto& c : colourEntries) {
    const QString name = Text(c.Control);
    auto* button = new QPushButton(Text(c.Label), colours);
    button->setObjectName("Button" + name);
    button->setMinimumWidth(112);
    auto* swatch = new TColorSwatch(colours);
    swatch->setObjectName(name);
    controls_[name] = swatch;
    colorButtons_[name] = button;
    connect(button, &QPushButton::clicked, this, [this, name] { ColorButtonClick(name); });
    // A band row puts button, swatch, pattern label and combo in columns 0 to 3, and column 4
    // takes the stretch.
    if (const TSlotControl* pattern = patternOf(c.Slot)) {
      auto [label, combo] = addSelector(*pattern);
      bands->addWidget(button, bandRow, 0);
      bands->addWidget(swatch, bandRow, 1);
      bands->addWidget(label, bandRow, 2, Qt::AlignRight);
      bands->addWidget(combo, bandRow, 3);
      ++bandRow;
    } else {
      // Worked example: the fifth plain colour (colourIndex 4) gets row 4 / 3 = 1 and column (4 %
      // 3) * 2 = 2, so its swatch is in column 3.
      const int row = colourIndex / kColorColumns, col = (colourIndex % kColorColumns) * 2;
      ++colourIndex;
      grid->addWidget(button, row, col);
      grid->addWidget(swatch, row, col + 1);
    }
  }
  bands->setColumnStretch(4, 1);
  grid->setColumnStretch(kColorColumns * 2, 1);
  int optionIndex = 0;
  for (const auto& c : entries) {
    if (c.Kind != TSlotKind::Flag) continue;
    auto* check = new QCheckBox(Text(c.Label), w);
    check->setObjectName(Text(c.Control));
    options->addWidget(check, optionIndex / kColorColumns, optionIndex % kColorColumns);
    ++optionIndex;
    controls_[Text(c.Control)] = check;
    const int slot = c.Slot;
    connect(check, &QCheckBox::toggled, this, [this, slot] { Preview(slot); });
  }
  options->setColumnStretch(kColorColumns, 1);
  layout->addWidget(colours);
  layout->addLayout(options);
  // Direction and pattern selectors not yet placed get a row of their own. A pattern already put
  // on a band row is recognised because its name is registered in controls_.
  for (const auto& c : entries) {
    const bool onBandRow =
        c.Kind == TSlotKind::Pattern && c.Beside != 0 && controls_.count(Text(c.Control));
    if ((c.Kind != TSlotKind::Direction && c.Kind != TSlotKind::Pattern) || onBandRow) continue;
    auto [label, combo] = addSelector(c);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(combo);
    row->addStretch();
    layout->addLayout(row);
  }
  if (page == 5) {
    // "Rect. Gradient" draws the bars with a gradient, so no pattern applies.
    auto* rect = static_cast<QCheckBox*>(Control("CheckRG"));
    // The pattern combo and its label are disabled while the box is checked and enabled again when
    // it is cleared.
    auto sync = [this, rect] {
      Control("ComboPattern")->setEnabled(!rect->isChecked());
      Control("LabelComboPattern")->setEnabled(!rect->isChecked());
    };
    connect(rect, &QCheckBox::toggled, this, sync);
  }
  // Page 8 also carries the resolution entry, filled by SetResolution and checked in accept
  // against ResolutionMinimum and ResolutionMaximum.
  if (page == 8) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Resolution (Hz):", w));
    auto* res = new QLineEdit(w);
    res->setObjectName("resEdit");
    res->setMaximumWidth(90);
    row->addWidget(res);
    row->addStretch();
    controls_["resEdit"] = res;
    layout->addLayout(row);
  }
  // An empty note adds no label.
  const std::string note = PageNote(page);
  if (!note.empty()) layout->addWidget(new QLabel(QString::fromStdString(note), w));
  layout->addStretch();
  return w;
}

QWidget* TDesktopForm::BuildSystemPage() {
  auto* w = new QWidget(pages_);
  auto* layout = new QVBoxLayout(w);
  // Registers a line edit under its name. A positive maxLength also caps the characters and
  // narrows the field to 60 pixels, as for the two extension fields.
  auto edit = [this, w](const char* name, int maxLength = 0) {
    auto* e = new QLineEdit(w);
    e->setObjectName(name);
    if (maxLength > 0) {
      e->setMaxLength(maxLength);
      e->setMaximumWidth(60);
    }
    controls_[name] = e;
    return e;
  };

  auto* results = new QGroupBox("Results", w);
  auto* r = new QGridLayout(results);
  r->addWidget(new QLabel("Results File Path", results), 0, 0, 1, 2);
  auto* dir = edit("ResultsDirEdit");
  r->addWidget(dir, 1, 0);
  auto* modify = new QPushButton("Modify", results);
  modify->setObjectName("ResultsDirButton1");
  r->addWidget(modify, 1, 1);
  // The chosen folder replaces the text only when the prompt returns one; cancelling keeps the
  // current path.
  connect(modify, &QPushButton::clicked, this, [dir] {
    if (auto folder =
            platform::CurrentPrompt().FolderName("Results Folder", dir->text().toStdString()))
      dir->setText(QString::fromStdString(*folder));
  });
  layout->addWidget(results);

  auto* files = new QGroupBox("File Settings", w);
  auto* f = new QGridLayout(files);
  f->addWidget(new QLabel("Text File Extension:", files), 0, 0);
  f->addWidget(edit("TXTextEdit", ExtensionLength), 0, 1);
  f->addWidget(new QLabel("Scale (see Help):", files), 1, 0);
  auto* scale = edit("TXTsrEdit");
  scale->setMaximumWidth(110);
  f->addWidget(scale, 1, 1);
  f->addWidget(new QLabel("Finometer File Extension:", files), 2, 0);
  f->addWidget(edit("OUTextEdit", ExtensionLength), 2, 1);
  f->setColumnStretch(2, 1);
  layout->addWidget(files);

  // Each option's button id is its position counted from 0, and SaveMode and ReportPaper are
  // written and read as these ids. The new group is handed back through the reference parameter.
  auto radios = [this, w](const char* title, const char* name,
                          std::initializer_list<const char*> items, QButtonGroup*& group) {
    auto* box = new QGroupBox(title, w);
    box->setObjectName(name);
    auto* l = new QHBoxLayout(box);
    group = new QButtonGroup(box);
    int id = 0;
    for (const char* item : items) {
      auto* b = new QRadioButton(Text(item), box);
      group->addButton(b, id++);
      l->addWidget(b);
    }
    l->addStretch();
    controls_[name] = box;
    return box;
  };
  layout->addWidget(
      radios("Save Settings on Exit", "SaveRadioGroup", {"Yes", "No", "Ask me!"}, saveGroup_));
  layout->addWidget(radios("Report Format", "ReportRadioGroup", {"A4", "Letter"}, reportGroup_));
  layout->addStretch();
  return w;
}

QWidget* TDesktopForm::Control(const QString& name) const {
  return platform::Named(controls_, name, "control");
}

QAbstractButton* TDesktopForm::ColorButton(const QString& swatch) const {
  return platform::Named(colorButtons_, swatch, "colour button");
}

// values[i] belongs to entries[i]. filling_ stays set for the whole loop, so the signals fired by
// setChecked and setCurrentIndex do not run Preview.
void TDesktopForm::FillPage(int page, const PreferenceTable& set) {
  filling_ = true;
  const auto entries = PageSlots(page);
  const auto values = LoadPage(page, set);
  for (size_t i = 0; i < entries.size(); ++i) {
    QWidget* w = Control(Text(entries[i].Control));
    switch (entries[i].Kind) {
      case TSlotKind::Colour:
        static_cast<TColorSwatch*>(w)->SetValue(static_cast<uint32_t>(values[i]));
        break;
      case TSlotKind::Flag:
        // Only the value 1 checks a box; any other number clears it.
        static_cast<QCheckBox*>(w)->setChecked(values[i] == 1);
        break;
      default:
        static_cast<QComboBox*>(w)->setCurrentIndex(values[i]);
        break;
    }
  }
  filling_ = false;
}

// Uses the same order and kinds as FillPage, so Preview can pass the result to StorePage.
std::vector<int32_t> TDesktopForm::PageValues(int page) const {
  std::vector<int32_t> values;
  for (const auto& c : PageSlots(page)) {
    QWidget* w = Control(Text(c.Control));
    switch (c.Kind) {
      case TSlotKind::Colour:
        values.push_back(static_cast<int32_t>(static_cast<TColorSwatch*>(w)->Value()));
        break;
      case TSlotKind::Flag:
        values.push_back(static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0);
        break;
      default:
        values.push_back(static_cast<QComboBox*>(w)->currentIndex());
        break;
    }
  }
  return values;
}

void TDesktopForm::SetSystemPage(const TSystemPage& page) {
  static_cast<QLineEdit*>(Control("ResultsDirEdit"))
      ->setText(QString::fromStdString(page.ResultsFolder));
  static_cast<QLineEdit*>(Control("TXTextEdit"))
      ->setText(QString::fromStdString(page.TextExtension));
  static_cast<QLineEdit*>(Control("OUTextEdit"))
      ->setText(QString::fromStdString(page.FinometerExtension));
  // Scale is shown with 5 decimals.
  static_cast<QLineEdit*>(Control("TXTsrEdit"))->setText(NumberText(page.Scale, 5));
  // An id with no button in the group leaves the current selection as it is.
  if (QAbstractButton* b = saveGroup_->button(page.SaveMode)) b->setChecked(true);
  if (QAbstractButton* b = reportGroup_->button(page.ReportPaper)) b->setChecked(true);
}

TSystemPage TDesktopForm::SystemPage() const {
  TSystemPage p;
  p.ResultsFolder = static_cast<QLineEdit*>(Control("ResultsDirEdit"))->text().toStdString();
  p.TextExtension = static_cast<QLineEdit*>(Control("TXTextEdit"))->text().toStdString();
  p.FinometerExtension = static_cast<QLineEdit*>(Control("OUTextEdit"))->text().toStdString();
  ParseEntry(static_cast<QLineEdit*>(Control("TXTsrEdit")), p.Scale);
  // checkedId is -1 when no button is checked, and then the current global setting is kept.
  p.SaveMode = saveGroup_->checkedId() >= 0 ? saveGroup_->checkedId() : SaveSettingsMode;
  p.ReportPaper = reportGroup_->checkedId() >= 0 ? reportGroup_->checkedId() : ReportPaper;
  return p;
}

void TDesktopForm::SetResolution(double hz) {
  static_cast<QLineEdit*>(Control("resEdit"))->setText(NumberText(hz, 4));
}

double TDesktopForm::Resolution() const {
  double v = 0;
  ParseEntry(static_cast<QLineEdit*>(Control("resEdit")), v);
  return v;
}

void TDesktopForm::Activate() {
  // On the system page the controls are read first. The folder, the extensions and the save mode
  // are then replaced from the current globals, while the scale and report paper already in the
  // controls are kept.
  if (PreferencePage == SystemPreferencePage) {
    TSystemPage p = SystemPage();
    p.ResultsFolder = ResultsFolder;
    p.TextExtension = ImportOptions.TextFormatExtension;
    p.FinometerExtension = ImportOptions.FinometerExtension;
    p.SaveMode = SaveSettingsMode;
    SetSystemPage(p);
  }
  pages_->setTabText(0, Text(PreferencePageCaptions[1]));
  setWindowTitle(QString::fromStdString(ActivatePreferenceDialog()));
  // Tab page - 1 is shown or hidden by PreferencePageShown[page], and the current tab is set only
  // when PreferencePage is in range.
  for (int page = 1; page <= PreferencePageCount; ++page)
    pages_->setTabVisible(page - 1, PreferencePageShown[static_cast<size_t>(page)]);
  if (PreferencePage >= 1 && PreferencePage <= PreferencePageCount)
    pages_->setCurrentIndex(PreferencePage - 1);
  okButton_->setEnabled(PreferenceOkEnabled());
  // With the Custom set active, the direction combo is set under filling_, so Preview and the
  // mirror into TachogramGradientDirection are skipped. The tachogram is then previewed once from
  // the stored table.
  if (CustomSetActive) {
    filling_ = true;
    static_cast<QComboBox*>(Control("ComboBox1"))->setCurrentIndex(TachogramGradientDirection);
    filling_ = false;
    if (PreviewTachogram)
      PreviewTachogram(PreferenceTables[3], Preset::Tachogram::GradientDirection.Number);
  }
}

bool TDesktopForm::Execute() {
  Activate();
  // The result stays Rejected unless the dialog is accepted during the run.
  setResult(QDialog::Rejected);
  return RunModal(*this) == QDialog::Accepted;
}

// Does nothing if the control is not a swatch, no chooser is set or the colour dialog is
// cancelled. Otherwise it stores the colour and previews each page-1 slot bound to this swatch.
void TDesktopForm::ColorButtonClick(const QString& swatch) {
  auto* field = qobject_cast<TColorSwatch*>(Control(swatch));
  if (!field || !ChooseColor) return;
  const auto chosen = ChooseColor(platform::ColorToQColor(field->Value()));
  if (!chosen) return;
  field->SetValue(platform::QColorToColor(*chosen));
  for (const auto& c : PageSlots(1))
    if (Text(c.Control) == swatch) Preview(c.Slot);
}

void TDesktopForm::Preview(int slot) {
  // Previews only live edits: not while filling, only with the Custom set active, only on page 1,
  // and only when a preview callback is set.
  if (filling_ || !CustomSetActive || PreferencePage != 1 || !PreviewTachogram) return;
  bool onPage1 = false;
  for (const auto& c : PageSlots(1)) onPage1 = onPage1 || c.Slot == slot;
  if (!onPage1) return;
  // A copy of PreferenceTables[3] receives page 1's current values, so the stored table stays
  // unchanged until OK.
  PreferenceTable preview = PreferenceTables[3];
  StorePage(1, PageValues(1), preview);
  PreviewTachogram(preview, slot);
}

bool TDesktopForm::CheckNumericEntry(QLineEdit* edit, double minimum, double maximum,
                                     std::string (*message)(double, double)) {
  double v = 0;
  // Bounds are inclusive, and an entry that does not parse fails the same way as one out of range.
  if (ParseEntry(edit, v) && v >= minimum && v <= maximum) return true;
  platform::CurrentPrompt().Error(message(minimum, maximum));
  edit->setFocus();
  return false;
}

void TDesktopForm::ButtonOKClick() {
  PreferenceOk(PageValues(PreferencePage));
  done(QDialog::Accepted);
}

void TDesktopForm::accept() {
  // Returning here keeps the dialog open while OK is disabled, however accept was reached.
  if (!okButton_->isEnabled()) return;
  // Checking stops at the first failing entry, and that field has the focus after the error
  // message.
  if (PreferencePage == SystemPreferencePage &&
      !CheckNumericEntry(static_cast<QLineEdit*>(Control("TXTsrEdit")), ScaleMinimum, ScaleMaximum,
                         &InvalidScaleText))
    return;
  if (PreferencePage == 8 &&
      !CheckNumericEntry(static_cast<QLineEdit*>(Control("resEdit")), ResolutionMinimum,
                         ResolutionMaximum, &InvalidResolutionText))
    return;
  ButtonOKClick();
}

}  // namespace belvaro
