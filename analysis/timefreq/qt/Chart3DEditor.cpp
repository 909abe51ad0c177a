/*
 * A dialog for a 3-D time-frequency chart that edits the chart's titles and wall colours and
 * mirrors a subset of the panel's controls. The constructor builds a Chart tab plus the pages
 * PagesOf gives for the kind, and binds each widget to the panel control with the same object
 * name. It then snapshots every edited value into original_ and calls Refresh. A widget edit goes
 * to the panel or chart, then Refresh reloads all widgets from there, guarded by loading_ so
 * reloading is not taken as an edit. Restore writes the snapshot back.
 */
#include "analysis/timefreq/qt/Chart3DEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analysis/timefreq/qt/Chart3DView.h"
#include "analysis/timefreq/qt/TFPanelControls.h"
#include "platform/qt/NamedLookup.h"

namespace belvaro {

namespace {

// How a field is built and bound: check box, spin box, combo box or colour button.
enum class F { Check, Spin, Combo, Colour };
struct Field {
  F type;
  const char* control;  // the panel's control or colour button
  const char* caption;  // as the editor names it, out of the panel's context
};
struct Page {
  const char* title;
  std::vector<Field> fields;
};

// The panel controls of each kind, grouped as the editor shows them.
const std::vector<Page>& PagesOf(int kind) {
  static const std::vector<Page> waterfall = {
      {"3D View",
       {{F::Check, "CheckBox5", "Orthogonal"},
        {F::Spin, "UpDown5", "Angle:"},
        {F::Spin, "UpDown6", "Zoom (%):"},
        {F::Spin, "UpDown12", "Rotation:"},
        {F::Spin, "UpDown7", "Elevation:"},
        {F::Spin, "UpDown13", "Depth:"}}},
      {"Series",
       {{F::Colour, "ButtonColor9", "Fill colour:"},
        {F::Check, "CheckBox43", "Fill visible"},
        {F::Colour, "ButtonColor10", "Pen colour:"},
        {F::Check, "CheckBox9", "Pen visible"},
        {F::Check, "CheckBox37", "Thick pen"},
        {F::Colour, "ButtonColor38", "Floor lines colour:"},
        {F::Check, "CheckBox3", "Floor lines visible"},
        {F::Check, "CheckBox42", "Thick floor lines"}}},
  };
  static const std::vector<Page> surface = {
      {"3D View",
       {{F::Check, "CheckBox47", "Orthogonal"},
        {F::Spin, "UpDown11", "Angle:"},
        {F::Spin, "UpDown10", "Zoom (%):"},
        {F::Spin, "UpDown9", "Rotation:"},
        {F::Spin, "UpDown8", "Elevation:"},
        {F::Spin, "UpDown3", "Depth:"}}},
      {"Series",
       {{F::Combo, "ComboBox2", "Colouring:"},
        {F::Colour, "ButtonColor6", "Single colour:"},
        {F::Colour, "ButtonColor7", "Highest colour:"},
        {F::Colour, "ButtonColor8", "Lowest colour:"},
        {F::Colour, "ButtonColor42", "Lines colour:"},
        {F::Check, "CheckBox7", "Sides visible"}}},
  };
  return kind == 1 ? waterfall : surface;
}

// The button shows the colour only as its background and carries no text.
void Swatch(QPushButton* b, const QColor& c) {
  b->setStyleSheet(QString("QPushButton { background: %1; }").arg(c.name()));
}

}  // namespace

TChart3DEditor::TChart3DEditor(TTFPanelControls& panels, TChart3D& chart, int kind, QWidget* parent)
    : QDialog(parent), panels_(panels), chart_(chart) {
  setObjectName("Chart3DEditor");
  setWindowTitle("Chart Editor");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* tabs = new QTabWidget(this);

  // The chart's own texts and walls.
  auto* chartPage = new QWidget(tabs);
  auto* chartForm = new QFormLayout(chartPage);
  for (const auto& [which, caption] :
       std::initializer_list<std::pair<const char*, const char*>>{{"Title", "Title:"},
                                                                  {"Frequency", "Frequency axis:"},
                                                                  {"Value", "Value axis:"},
                                                                  {"Time", "Time axis:"}}) {
    auto* edit = new QLineEdit(chartPage);
    edit->setObjectName(QString("%1Edit").arg(which));
    edit->setMinimumWidth(220);
    chartForm->addRow(caption, edit);
    titles_[which] = edit;
    // textEdited fires only for typing, not for setText in Refresh, so filling the fields does not
    // rewrite the chart.
    connect(edit, &QLineEdit::textEdited, this, [this] { ApplyTexts(); });
  }
  for (const auto& [which, caption] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Background", "Background colour:"}, {"Walls", "Walls colour:"}}) {
    auto* b = new QPushButton(chartPage);
    b->setObjectName(QString("%1Button").arg(which));
    b->setFixedWidth(70);
    chartForm->addRow(caption, b);
    walls_[which] = b;
    const QString w = which;
    // The lambda captures its own QString copy of the name.
    connect(b, &QPushButton::clicked, this, [this, w] { PickWallColour(w); });
  }
  tabs->addTab(chartPage, "Chart");

  // The panel's controls, each bound to its twin on the panel.
  for (const Page& page : PagesOf(kind)) {
    auto* w = new QWidget(tabs);
    auto* form = new QFormLayout(w);
    for (const Field& f : page.fields) {
      const QString n = f.control;
      switch (f.type) {
        case F::Check: {
          auto* c = new QCheckBox(f.caption, w);
          c->setObjectName(n);
          form->addRow(c);
          checks_[n] = c;
          // clicked, like the combo's activated below, fires only on user action, never when
          // Refresh sets the value.
          connect(c, &QCheckBox::clicked, this, [this, n](bool on) { ControlEdited(n, on); });
          // A change on the panel side refreshes the whole editor, not just this widget.
          panels.WatchControl(n, this, [this] { Refresh(); });
          controls_.push_back(n);
          break;
        }
        case F::Spin: {
          auto* s = new QSpinBox(w);
          s->setObjectName(n);
          // Takes the panel control's range when the panel reports one; otherwise QSpinBox keeps
          // its default range.
          if (const auto range = panels.ControlRange(n)) s->setRange(range->first, range->second);
          panels.WatchControl(n, this, [this] { Refresh(); });
          form->addRow(f.caption, s);
          spins_[n] = s;
          // valueChanged also fires when Refresh calls setValue, which ControlEdited ignores while
          // loading_ is set.
          connect(s, &QSpinBox::valueChanged, this, [this, n](int v) { ControlEdited(n, v); });
          controls_.push_back(n);
          break;
        }
        case F::Combo: {
          auto* c = new QComboBox(w);
          c->setObjectName(n);
          c->addItems({"Single", "Range"});
          form->addRow(f.caption, c);
          combos_[n] = c;
          connect(c, &QComboBox::activated, this, [this, n](int i) { ControlEdited(n, i); });
          panels.WatchControl(n, this, [this] { Refresh(); });
          controls_.push_back(n);
          break;
        }
        // Colour buttons are not in controls_ and are not watched, so their swatches follow the
        // panel only when Refresh runs for another reason.
        case F::Colour: {
          auto* b = new QPushButton(w);
          b->setObjectName(n);
          b->setFixedWidth(70);
          form->addRow(f.caption, b);
          colours_[n] = b;
          connect(b, &QPushButton::clicked, this, [this, n] { PickPanelColour(n); });
          break;
        }
      }
    }
    tabs->addTab(w, page.title);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);

  // The snapshot is taken once every widget exists and before any edit. Every controls_ name is
  // recorded here, so the at() in Restore finds each one.
  for (const QString& n : controls_) original_.controls[n] = panels_.ControlValue(n);
  for (const auto& [n, b] : colours_) original_.colours[n] = panels_.ButtonColour(n);
  original_.title = chart_.Title;
  original_.frequency = chart_.FrequencyTitle;
  original_.value = chart_.ValueTitle;
  original_.time = chart_.TimeTitle;
  original_.background = chart_.Style().Background;
  original_.walls = chart_.Style().Walls;
  Refresh();
}

// These look up widgets by object name in the maps the constructor filled; the last argument names
// the widget kind for platform::Named.
QCheckBox* TChart3DEditor::Check(const QString& c) const {
  return platform::Named(checks_, c, "check box");
}
QSpinBox* TChart3DEditor::UpDown(const QString& c) const {
  return platform::Named(spins_, c, "up-down");
}
QComboBox* TChart3DEditor::Combo(const QString& c) const {
  return platform::Named(combos_, c, "combo box");
}
QPushButton* TChart3DEditor::ColourButton(const QString& b) const {
  return platform::Named(colours_, b, "colour button");
}
QLineEdit* TChart3DEditor::TitleEdit(const QString& w) const {
  return platform::Named(titles_, w, "title");
}
QPushButton* TChart3DEditor::WallButton(const QString& w) const {
  return platform::Named(walls_, w, "wall button");
}

void TChart3DEditor::Refresh() {
  // The setters below emit signals and can set off panel watch callbacks; this guard stops them
  // re-entering Refresh or ControlEdited.
  if (loading_) return;
  loading_ = true;
  // Values and the enabled state as the panel has them (an angle only for an
  // orthogonal view, colours only under the Custom preset, ...).
  for (const auto& [n, c] : checks_) {
    c->setChecked(panels_.ControlValue(n) == 1);
    c->setEnabled(panels_.ControlEnabled(n));
  }
  for (const auto& [n, s] : spins_) {
    s->setValue(panels_.ControlValue(n));
    s->setEnabled(panels_.ControlEnabled(n));
  }
  // Combo boxes mirror only the value, not the panel's enabled state.
  for (const auto& [n, c] : combos_) c->setCurrentIndex(panels_.ControlValue(n));
  for (const auto& [n, b] : colours_) {
    Swatch(b, panels_.ButtonColour(n));
    b->setEnabled(panels_.ControlEnabled(n));
  }
  // setText does not emit textEdited, so this does not call ApplyTexts.
  TitleEdit("Title")->setText(chart_.Title);
  TitleEdit("Frequency")->setText(chart_.FrequencyTitle);
  TitleEdit("Value")->setText(chart_.ValueTitle);
  TitleEdit("Time")->setText(chart_.TimeTitle);
  Swatch(WallButton("Background"), chart_.Style().Background);
  Swatch(WallButton("Walls"), chart_.Style().Walls);
  loading_ = false;
}

void TChart3DEditor::ControlEdited(const QString& control, int value) {
  if (loading_) return;
  // Refresh runs after each write because one control's value can change which others the panel
  // enables.
  panels_.SetControl(control, value);
  Refresh();
}

void TChart3DEditor::PickPanelColour(const QString& button) {
  // AskColour yields nothing when the user cancels, so the colour stays as it was.
  if (const auto chosen = panels_.AskColour(panels_.ButtonColour(button))) {
    panels_.ChooseColour(button, *chosen);
    Refresh();
  }
}

void TChart3DEditor::PickWallColour(const QString& which) {
  // Any name other than "Walls" edits the background colour.
  QColor& target = which == "Walls" ? chart_.Style().Walls : chart_.Style().Background;
  if (const auto chosen = panels_.AskColour(target)) {
    target = *chosen;
    chart_.update();
    Refresh();
  }
}

// Every keystroke copies all four titles and repaints the chart.
void TChart3DEditor::ApplyTexts() {
  if (loading_) return;
  chart_.Title = TitleEdit("Title")->text();
  chart_.FrequencyTitle = TitleEdit("Frequency")->text();
  chart_.ValueTitle = TitleEdit("Value")->text();
  chart_.TimeTitle = TitleEdit("Time")->text();
  chart_.update();
}

void TChart3DEditor::Restore() {
  // Writes only values that differ, so unchanged controls do not set off the panel's change
  // handling.
  for (const QString& n : controls_) {
    const int was = original_.controls.at(n);
    if (panels_.ControlValue(n) != was) panels_.SetControl(n, was);
  }
  for (const auto& [n, colour] : original_.colours)
    if (panels_.ButtonColour(n) != colour) panels_.ChooseColour(n, colour);
  chart_.Title = original_.title;
  chart_.FrequencyTitle = original_.frequency;
  chart_.ValueTitle = original_.value;
  chart_.TimeTitle = original_.time;
  chart_.Style().Background = original_.background;
  chart_.Style().Walls = original_.walls;
  chart_.update();
  // Refresh after the repaint brings every widget back to the restored values.
  Refresh();
}

}  // namespace belvaro
