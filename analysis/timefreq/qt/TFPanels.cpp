/*
 * Builds the control panels of the time-frequency window from a static table, one panel per chart
 * kind (1 to 7 and 9), plus a shared units group with "% scale". User input on any control ends in
 * Effect, which first passes the window's own boxes to the window's actions, then runs the
 * control's effect row on the charts, then handles the strip boxes of the trend kinds, and finally
 * writes any slot bound to the control. Colour choices go through ChooseColour to Colours.Choose
 * and ApplyColour, which paints series, chart parts or the tachogram strip. EnableColourButtons
 * then refreshes each button's enabled state and swatch. LoadControlsAndColours and
 * SaveControlsAndColours move control states and colours between the preference tables and the
 * panels, and the restoring_ flag keeps changes made in code from running effects twice. Three
 * timers animate the contour levels and the two 3-D rotations.
 */
#include "analysis/timefreq/qt/TFPanels.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/timefreq/SeqFFT.h"
#include "analysis/timefreq/TFAnimation.h"
#include "analysis/timefreq/TFScale.h"
#include "analysis/timefreq/qt/Chart3DView.h"
#include "analysis/timefreq/qt/ValueMarks.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtColors.h"

namespace belvaro {

using platform::ColorToQColor;
using platform::QColorToColor;

namespace {

// Hidden builds a check box that is neither shown nor laid out, so only SetControl can change it,
// but it still holds a value and runs its effect.
enum class W { Check, Spin, Scroll, Combo, Colour, Hidden };
// One control of a panel. For a check box, value 1 means checked. For an up-down or scroll bar,
// caption is the text of the label placed above it and label is that label's object name.
struct Item {
  W type;
  const char* name;
  const char* caption = "";
  int min = 0, max = 1, value = 0;
  const char* label = "";  // the label of an up-down or scroll bar
};
// kind is the chart kind the panel belongs to; Build keys panels_ by it.
struct PanelDef {
  int kind;
  const char* name;
  std::vector<Item> items;
};
// A check box always has the range 0..1; v is its starting state.
Item C(const char* n, const char* c, int v = 0) { return {W::Check, n, c, 0, 1, v}; }
Item S(const char* n, const char* c, int lo, int hi, int v, const char* label) {
  return {W::Spin, n, c, lo, hi, v, label};
}
// A colour button takes only a name and caption; Build ignores the range fields for it.
Item B(const char* n, const char* c) { return {W::Colour, n, c}; }

// Built once, on first call. The item order is the top-to-bottom order of the layout. There is no
// panel for kind 8 or 10. Build keeps the scroll bar and the combo box in single members
// (ScrollBar1, ComboBox2), and the table holds one of each.
const std::vector<PanelDef>& Panels() {
  static const std::vector<PanelDef> p = {
      {1,
       "PanelWF",
       {C("CheckBox5", "Orthogonal"), S("UpDown5", "Angle:", 0, 90, 90, "Label10"),
        S("UpDown13", "Depth:", 1, 5, 5, "Label14"), S("UpDown6", "Zoom:", 10, 300, 100, "Label11"),
        S("UpDown7", "Elevation:", 270, 360, 270, "Label12"),
        S("UpDown12", "Rotation:", 270, 345, 270, "Label13"), C("CheckBox8", "Animate "),
        B("ButtonColor9", "Fill"), C("CheckBox43", "Visible", 1), B("ButtonColor10", "Pen"),
        C("CheckBox9", "Visible", 1), C("CheckBox37", "Thick", 1), B("ButtonColor38", "Lines"),
        C("CheckBox3", "Visible", 1), C("CheckBox42", "Thick", 1)}},
      {2,
       "PanelSur",
       {C("CheckBox47", "Orthogonal"),
        S("UpDown11", "Angle:", 0, 90, 90, "Label20"),
        S("UpDown10", "Zoom:", 10, 300, 100, "Label19"),
        S("UpDown9", "Rotation:", 270, 345, 270, "Label18"),
        S("UpDown8", "Elevation:", 270, 360, 270, "Label17"),
        S("UpDown3", "Depth:", 1, 5, 5, "Label16"),
        C("CheckBox6", "Animate "),
        {W::Combo, "ComboBox2"},
        B("ButtonColor6", "Single"),
        B("ButtonColor7", "Highest   "),
        B("ButtonColor8", "Lowest   "),
        B("ButtonColor42", "Lines"),
        {W::Hidden, "CheckBox7", "Sides visible", 0, 1, 1}}},
      {3,
       "PanelCon1",
       {B("ButtonColor1", "Highest   "), B("ButtonColor3", "Middle   "),
        B("ButtonColor2", "Lowest   "), B("ButtonColor4", "Backgr.  "),
        B("ButtonColor5", "Grid   "), C("CheckBox2", "Grid on/off", 1),
        C("CheckBox1", "No Steps", 1), S("UpDown1", "Color Steps:", 1, 250, 1, "Label7"),
        S("UpDown2", "Levels:", 1, 20, 1, "Label15"), C("CheckBox4", "Animate "),
        C("CheckBox14", "Fit to Graph"), C("CheckBox30", "Freq. Bands")}},
      {4,
       "PanelCon2",
       {C("CheckBox12", "&Contour"),
        B("ButtonColor14", "Highest   "),
        B("ButtonColor15", "Middle   "),
        B("ButtonColor16", "Lowest   "),
        S("UpDown4", "Levels:", 1, 20, 20, "Label9"),
        B("ButtonColor18", "Backgr.  "),
        B("ButtonColor17", "Grid   "),
        C("CheckBox44", "f max. ULF"),
        B("ButtonColor39", "f ULF"),
        C("CheckBox18", "f max. VLF"),
        B("ButtonColor13", "f VLF"),
        C("CheckBox17", "f max. LF"),
        B("ButtonColor12", "f LF"),
        C("CheckBox16", "f max. HF"),
        B("ButtonColor11", "f HF"),
        C("CheckBox45", "f max. VHF"),
        B("ButtonColor37", "f VHF"),
        C("CheckBox10", "Points"),
        C("CheckBox11", "Marks"),
        C("CheckBox28", "Thick"),
        C("CheckBox13", "Grid on/off", 1),
        C("CheckBox33", "Freq. Bands"),
        C("CheckBox15", "Tachogram"),
        B("ButtonColor19", "RRI"),
        {W::Scroll, "ScrollBar1", "Scale:", 0, 100, 50, "Label6"}}},
      {5, "PanelPower", {C("CheckBox48", "ULF Power"),   B("ButtonColor41", "ULF"),
                         C("CheckBox26", "VLF Power"),   B("ButtonColor23", "VLF"),
                         C("CheckBox22", "LF Power"),    B("ButtonColor22", "LF"),
                         C("CheckBox21", "HF Power"),    B("ButtonColor21", "HF"),
                         C("CheckBox46", "VHF Power"),   B("ButtonColor40", "VHF"),
                         C("CheckBox19", "Total Power"), B("ButtonColor20", "Total"),
                         C("CheckBox23", "Points"),      C("CheckBox24", "Marks"),
                         C("CheckBox27", "Thick"),       C("CheckBox25", "Tachogram"),
                         B("ButtonColor26", "RRI"),      B("ButtonColor24", "Backgr.  "),
                         B("ButtonColor25", "Grid   "),  C("CheckBox20", "Grid on/off", 1),
                         C("CheckBox70", "Segments", 1)}},
      {6,
       "PanelArea",
       {C("CheckBox50", "ULF Power"), B("ButtonColor44", "ULF"), C("CheckBox36", "VLF Power"),
        B("ButtonColor31", "VLF"), C("CheckBox32", "LF Power"), B("ButtonColor30", "LF"),
        C("CheckBox31", "HF Power"), B("ButtonColor29", "HF"), C("CheckBox49", "VHF Power"),
        B("ButtonColor43", "VHF"), C("CheckBox35", "Tachogram"), B("ButtonColor32", "RRI"),
        B("ButtonColor27", "Backgr.  "), B("ButtonColor28", "Grid   "),
        C("CheckBox29", "Grid on/off", 1), C("CheckBox71", "Segments", 1)}},
      {7,
       "PanelLFHF",
       {C("CheckBox51", "LF/HF"), B("ButtonColor36", "LF/HF"), C("CheckBox54", "LF/(LF+HF)"),
        B("ButtonColor47", "lf/(lf+hf) "), C("CheckBox55", "HF/(LF+HF)"),
        B("ButtonColor48", "hf/(lf+hf)   "), C("CheckBox52", "CCVLF"), B("ButtonColor45", "CCVLF "),
        C("CheckBox53", "CCVHF"), B("ButtonColor46", "CCVHF "), C("CheckBox39", "Points"),
        C("CheckBox40", "Marks"), C("CheckBox41", "Thick"), C("CheckBox38", "Tachogram"),
        B("ButtonColor35", "RRI"), B("ButtonColor33", "Backgr.  "), B("ButtonColor34", "Grid   "),
        C("CheckBox34", "Grid on/off", 1), C("CheckBox72", "Segments", 1)}},
      {9,
       "PanelPC",
       {C("CheckBox57", "SD1"), B("ButtonColor51", "SD1"), C("CheckBox65", "SD2"),
        B("ButtonColor56", "SD2"), C("CheckBox58", "SD1/SD2"), B("ButtonColor52", "SD1/SD2      "),
        C("CheckBox59", "CSI"), B("ButtonColor53", "CSI"), C("CheckBox63", "CVI"),
        B("ButtonColor55", "CVI"), C("CheckBox60", "Points"), C("CheckBox61", "Marks"),
        C("CheckBox64", "Thick"), C("CheckBox62", "Tachogram"), B("ButtonColor54", "RRI"),
        B("ButtonColor49", "Backgr.  "), B("ButtonColor50", "Grid   "),
        C("CheckBox56", "Grid on/off", 1), C("CheckBox69", "Segments", 1)}},
  };
  return p;
}

// The boxes the window itself acts on (series, charts, segments, titles).
bool WindowBox(const QString& n) {
  // Effect passes the state of these boxes to the window's BoxSet before any effect row runs.
  // Every name here is a check box, which is why Effect can call Check on it.
  static const std::set<QString> boxes = {
      "CheckBox12", "CheckBox15", "CheckBox25", "CheckBox35", "CheckBox38", "CheckBox62",
      "CheckBox30", "CheckBox33", "CheckBox19", "CheckBox51", "CheckBox52", "CheckBox53",
      "CheckBox54", "CheckBox55", "CheckBox57", "CheckBox65", "CheckBox58", "CheckBox59",
      "CheckBox63", "CheckBox60", "CheckBox61", "CheckBox64", "CheckBox69", "CheckBox70",
      "CheckBox71", "CheckBox72", "CheckBox5",  "CheckBox47", "CheckBox44", "CheckBox18",
      "CheckBox17", "CheckBox16", "CheckBox45", "CheckBox48", "CheckBox26", "CheckBox22",
      "CheckBox21", "CheckBox46", "CheckBox50", "CheckBox36", "CheckBox32", "CheckBox31",
      "CheckBox49"};
  return boxes.count(n) > 0;
}

// The series whose look the Points, Marks and Thick boxes of panel 4 change through TrendLook.
const std::vector<const char*> PeakLines{"Series45", "Series5", "Series7", "Series8", "Series46"};
// The series restyled by panel 5's Points, Marks and Thick boxes.
const std::vector<const char*> PowerLines{"Series47", "Series9",  "Series10", "Series11",
                                          "Series48", "Series12", "Series49", "Series19",
                                          "Series20", "Series21", "Series50"};
// The series restyled by panel 7's boxes. The Poincaré boxes CheckBox60, 61 and 64 have no such
// list; they reach the window only through WindowBox.
const std::vector<const char*> RatioLines{"Series16", "Series53", "Series54", "Series58",
                                          "Series59"};

// The strip colours (tachogram, back wall, grid) of the trend kinds.
struct Strip {
  // kind is a trend kind. tacho, back and grid are its preset colour slots, and the names after
  // them are the controls tied to its strip.
  int kind;
  TPresetSlot tacho, back, grid;
  // The colour button of the tachogram series on this kind's panel.
  const char* rri;
  const char* backButton;
  const char* gridButton;
  // The "Tachogram" box, which enables the segments box of the same strip.
  const char* tachoBox;
  const char* segmentsBox;
  const char* gridBox;
};
namespace P = Preset::TimeFrequency;
// The four trend kinds 5, 6, 7 and 9 each have their own strip colours but share one tachogram
// chart.
constexpr Strip Strips[] = {
    {5, P::PowerTachogram, P::PowerBackWall, P::PowerGrid, "ButtonColor26", "ButtonColor24",
     "ButtonColor25", "CheckBox25", "CheckBox70", "CheckBox20"},
    {6, P::StackedTachogram, P::StackedBackWall, P::StackedGrid, "ButtonColor32", "ButtonColor27",
     "ButtonColor28", "CheckBox35", "CheckBox71", "CheckBox29"},
    {7, P::ResultsTachogram, P::ResultsBackWall, P::ResultsGrid, "ButtonColor35", "ButtonColor33",
     "ButtonColor34", "CheckBox38", "CheckBox72", "CheckBox34"},
    {9, P::PoincareTachogram, P::PoincareBackWall, P::PoincareGrid, "ButtonColor54",
     "ButtonColor49", "ButtonColor50", "CheckBox62", "CheckBox69", "CheckBox56"},
};
// A linear search that returns null for the kinds 1 to 4, 8 and 10, so ApplyStripColours and the
// Trend*Box helpers do nothing for those kinds.
const Strip* StripOfKind(int kind) {
  for (const Strip& s : Strips)
    if (s.kind == kind) return &s;
  return nullptr;
}
// Only the rri, back and grid buttons and the tacho and grid boxes are searched. A segments box
// matches no strip here.
const Strip* StripOf(const QString& control) {
  for (const Strip& s : Strips)
    for (const char* n : {s.rri, s.backButton, s.gridButton, s.tachoBox, s.gridBox})
      if (control == n) return &s;
  return nullptr;
}

// Covers every axis of the main axis rect. The queued replot lets several calls in one event-loop
// pass collapse into one repaint.
void SetGrids(QCustomPlot* c, bool visible) {
  for (QCPAxis* a : c->axisRect()->axes()) a->grid()->setVisible(visible);
  c->replot(QCustomPlot::rpQueuedReplot);
}
// A width of 0 gives a cosmetic dotted pen, one pixel wide at any zoom.
void SetGridColour(QCustomPlot* c, const QColor& colour) {
  for (QCPAxis* a : c->axisRect()->axes()) a->grid()->setPen(QPen(colour, 0, Qt::DotLine));
  c->replot(QCustomPlot::rpQueuedReplot);
}
// The legend's brush follows the wall so the legend blends into the chart.
void SetBackground(QCustomPlot* c, const QColor& colour) {
  c->axisRect()->setBackground(colour);
  c->legend->setBrush(colour);
  c->replot(QCustomPlot::rpQueuedReplot);
}
// Every straight-line item on the chart takes the colour and keeps its own width and style.
void SetBandLineColour(QCustomPlot* c, const QColor& colour) {
  for (int i = 0; i < c->itemCount(); ++i)
    if (auto* line = qobject_cast<QCPItemStraightLine*>(c->item(i))) {
      QPen pen = line->pen();
      pen.setColor(colour);
      line->setPen(pen);
    }
  c->replot(QCustomPlot::rpQueuedReplot);
}
// Each slot must be present in s.Colour, because at() throws for a missing one. The mask drops
// alpha and leaves 0xRRGGBB.
std::array<uint32_t, 3> Palette(const TFColourState& s, TPresetSlot start, TPresetSlot middle,
                                TPresetSlot end) {
  // The layer's palette runs low, middle, high: the end colour is the lowest.
  auto rgb = [&](TPresetSlot slot) { return ColorToQColor(s.Colour.at(slot)).rgb() & 0xFFFFFFu; };
  return {rgb(end), rgb(middle), rgb(start)};
}
}  // namespace

// Kind 8 (the grouped view), kind 10 and any other number give null.
QWidget* TTFPanelCharts::OfKind(int kind) const {
  switch (kind) {
    case 1:
      return Waterfall;
    case 2:
      return Surface;
    case 3:
      return Contour;
    case 4:
      return FSDmax;
    case 5:
      return Power;
    case 6:
      return Stacked;
    case 7:
      return Ratios;
    case 9:
      return Poincare;
    default:
      return nullptr;
  }
}

// The window is the QObject parent. Timer1 drives the contour levels animation, Timer2 the surface
// rotation and Timer3 the waterfall rotation. Build runs last so that the controls it connects
// already find the timers and the colour picker set up.
TTFPanels::TTFPanels(QWidget* window, TTFPanelCharts charts, TTFPanelActions actions)
    : QObject(window), window_(window), charts_(std::move(charts)), actions_(std::move(actions)) {
  // PickColour is a replaceable member. getColor returns an invalid colour on cancel, and that
  // becomes "nothing".
  PickColour = [this](const QColor& c) -> std::optional<QColor> {
    const QColor chosen = QColorDialog::getColor(c, window_);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  };
  Timer1.setInterval(LevelsIntervalMs);
  Timer2.setInterval(RotationIntervalMs);
  Timer3.setInterval(RotationIntervalMs);
  connect(&Timer1, &QTimer::timeout, this, &TTFPanels::Timer1Timer);
  connect(&Timer2, &QTimer::timeout, this, &TTFPanels::Timer2Timer);
  connect(&Timer3, &QTimer::timeout, this, &TTFPanels::Timer3Timer);
  Build();
}

// Preference set 3 is the custom set. Only in it does EnableColourButtons tie buttons to the state
// of other controls.
bool TTFPanels::Custom() const { return CurrentPreferenceSet == 3; }

// Each panel is created without a parent, with an 8-point font and a tight vertical layout.
void TTFPanels::Build() {
  for (const PanelDef& def : Panels()) {
    auto* panel = new QWidget;
    panel->setObjectName(def.name);
    QFont small = panel->font();
    small.setPointSize(8);
    panel->setFont(small);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(1);
    for (const Item& it : def.items) {
      const QString name = it.name;
      switch (it.type) {
        // A Hidden box is parented to the panel but never added to the layout. The clicked signal
        // fires only on user clicks, not on setChecked, which is why SetControl calls Effect
        // itself.
        case W::Check:
        case W::Hidden: {
          auto* c = new QCheckBox(it.caption, panel);
          c->setObjectName(name);
          c->setChecked(it.value == 1);
          c->setVisible(it.type == W::Check);
          if (it.type == W::Check) v->addWidget(c);
          checks_[name] = c;
          connect(c, &QCheckBox::clicked, this, [this, name] { Effect(name); });
          break;
        }
        // The valueChanged signal also fires for setValue from code, so the handler skips Effect
        // while restoring_ is set. The rotation timers set values without that flag, so every
        // animation step runs Apply3DView.
        case W::Spin: {
          auto* l = new QLabel(it.caption, panel);
          l->setObjectName(it.label);
          auto* s = new QSpinBox(panel);
          s->setObjectName(name);
          s->setRange(it.min, it.max);
          s->setValue(it.value);
          v->addWidget(l);
          v->addWidget(s);
          spins_[name] = s;
          labels_[it.label] = l;
          connect(s, &QSpinBox::valueChanged, this, [this, name] {
            if (!restoring_) Effect(name);
          });
          break;
        }
        case W::Scroll: {
          auto* l = new QLabel(it.caption, panel);
          l->setObjectName(it.label);
          ScrollBar1 = new QScrollBar(Qt::Horizontal, panel);
          ScrollBar1->setObjectName(name);
          ScrollBar1->setRange(it.min, it.max);
          ScrollBar1->setValue(it.value);
          v->addWidget(l);
          v->addWidget(ScrollBar1);
          labels_[it.label] = l;
          connect(ScrollBar1, &QScrollBar::valueChanged, this, [this, name] {
            if (!restoring_) Effect(name);
          });
          break;
        }
        // Index -1 leaves no item selected until a state is restored. The activated signal fires
        // only on a user choice.
        case W::Combo:
          ComboBox2 = new QComboBox(panel);
          ComboBox2->setObjectName(name);
          ComboBox2->addItems({"Single", "Range"});
          ComboBox2->setCurrentIndex(-1);
          v->addWidget(ComboBox2);
          connect(ComboBox2, &QComboBox::activated, this, [this, name] { Effect(name); });
          break;
        // Clicking a button with no colour binding does nothing. The picker starts from the slot's
        // current colour, and cancelling changes nothing.
        case W::Colour: {
          auto* b = new QPushButton(it.caption, panel);
          b->setObjectName(name);
          b->setFixedHeight(20);
          v->addWidget(b);
          colourButtons_[name] = b;
          connect(b, &QPushButton::clicked, this, [this, name] {
            const TFColourBinding* cb = FindTFColourByButton(name.toStdString());
            if (!cb) return;
            if (const auto chosen = PickColour(ColorToQColor(Colours.Colour[cb->Slot])))
              ChooseColour(name, *chosen);
          });
          break;
        }
      }
    }
    // The stretch keeps the controls packed at the top of the panel.
    v->addStretch(1);
    panels_[def.kind] = panel;
  }
  // The units group and "% scale" under the panel of the kinds that use them.
  UnitsPanel = new QWidget;
  UnitsPanel->setObjectName("UnitsPanel");
  QFont small = UnitsPanel->font();
  small.setPointSize(8);
  UnitsPanel->setFont(small);
  auto* u = new QVBoxLayout(UnitsPanel);
  u->setContentsMargins(2, 2, 2, 2);
  auto* group = new QGroupBox("Units", UnitsPanel);
  group->setObjectName("RadioGroup1");
  auto* g = new QVBoxLayout(group);
  Absolute = new QRadioButton("absolute", group);
  Normalized = new QRadioButton("normalized", group);
  g->addWidget(Absolute);
  g->addWidget(Normalized);
  u->addWidget(group);
  cbprc = new QCheckBox("% scale", UnitsPanel);
  cbprc->setObjectName("cbprc");
  u->addWidget(cbprc);
  // These are clicked signals, so only user choices reach ChooseUnits and ChoosePercentScale; the
  // setChecked calls in KindShown do not.
  connect(Absolute, &QRadioButton::clicked, this, [this] { ChooseUnits(0); });
  connect(Normalized, &QRadioButton::clicked, this, [this] { ChooseUnits(1); });
  connect(cbprc, &QCheckBox::clicked, this, [this](bool c) { ChoosePercentScale(c); });
  // Chart clicks.
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 9})
    if (QWidget* w = charts_.OfKind(kind)) w->installEventFilter(this);
}

QCheckBox* TTFPanels::Check(const QString& n) const {
  return platform::Named(checks_, n, "check box");
}
QSpinBox* TTFPanels::UpDown(const QString& n) const {
  return platform::Named(spins_, n, "up-down");
}
QPushButton* TTFPanels::ColourButton(const QString& n) const {
  return platform::Named(colourButtons_, n, "colour button");
}
QLabel* TTFPanels::ControlLabel(const QString& n) const {
  return platform::Named(labels_, n, "label");
}
// The Has* tests let ControlValue, ControlEnabled and SetControl try each kind of control in turn
// before calling the matching lookup.
bool TTFPanels::HasCheck(const QString& n) const { return platform::HasNamed(checks_, n); }
bool TTFPanels::HasUpDown(const QString& n) const { return platform::HasNamed(spins_, n); }
bool TTFPanels::HasColourButton(const QString& n) const {
  return platform::HasNamed(colourButtons_, n);
}
QWidget* TTFPanels::Panel(int kind) const {
  return platform::Named(panels_, kind, "control panel");
}
// Series graphs are found by their series name in the charts' Graphs map.
QCPGraph* TTFPanels::SeriesGraph(const char* name) const {
  return platform::Named(charts_.Graphs, QString(name), "graph");
}
bool TTFPanels::Checked(const char* name) const { return Check(name)->isChecked(); }

// A check box gives 0 or 1, an up-down or the scroll bar its value, and the combo box its index,
// which is -1 before any choice. Any other name gives 0.
int TTFPanels::ControlValue(const QString& n) const {
  if (HasCheck(n)) return Check(n)->isChecked() ? 1 : 0;
  if (HasUpDown(n)) return UpDown(n)->value();
  if (n == "ScrollBar1") return ScrollBar1->value();
  if (n == "ComboBox2") return ComboBox2->currentIndex();
  return 0;
}

bool TTFPanels::ControlEnabled(const QString& n) const {
  if (HasCheck(n)) return Check(n)->isEnabled();
  if (HasUpDown(n)) return UpDown(n)->isEnabled();
  if (HasColourButton(n)) return ColourButton(n)->isEnabled();
  return true;
}

std::optional<std::pair<int, int>> TTFPanels::ControlRange(const QString& n) const {
  if (!HasUpDown(n)) return std::nullopt;
  return std::pair{UpDown(n)->minimum(), UpDown(n)->maximum()};
}

// Gives an invalid colour both when the button has no binding and when its slot has no colour yet.
QColor TTFPanels::ButtonColour(const QString& button) const {
  const TFColourBinding* b = FindTFColourByButton(button.toStdString());
  if (!b) return {};
  const auto it = Colours.Colour.find(b->Slot);
  return it == Colours.Colour.end() ? QColor() : ColorToQColor(it->second);
}

std::optional<QColor> TTFPanels::AskColour(const QColor& start) {
  if (!PickColour) return std::nullopt;
  return PickColour(start);
}

// toggled, valueChanged and currentIndexChanged fire for changes made in code as well, so a
// watcher also sees restores and animation steps. The scroll bar and colour buttons cannot be
// watched. Each connection ends when context is destroyed.
void TTFPanels::WatchControl(const QString& n, QObject* context,
                             const std::function<void()>& changed) {
  if (HasCheck(n))
    connect(Check(n), &QCheckBox::toggled, context, changed);
  else if (HasUpDown(n))
    connect(UpDown(n), &QSpinBox::valueChanged, context, changed);
  else if (n == "ComboBox2" && ComboBox2)
    connect(ComboBox2, &QComboBox::currentIndexChanged, context, changed);
}

// restoring_ stops the valueChanged handlers from running Effect during the set, so the effect
// runs exactly once afterwards. Because the flag is cleared first, that run writes bound slots as
// a user change would. For example, SetControl("UpDown2", 7) sets the up-down silently, then
// Effect sets the contour to 7 levels, rebuilds it and stores 7 in ContourLevels.
void TTFPanels::SetControl(const QString& n, int value) {
  restoring_ = true;
  if (HasCheck(n)) Check(n)->setChecked(value == 1);
  if (HasUpDown(n)) UpDown(n)->setValue(value);
  if (n == "ScrollBar1") ScrollBar1->setValue(value);
  if (n == "ComboBox2") ComboBox2->setCurrentIndex(value);
  restoring_ = false;
  Effect(n);
}

// ---- Effects of the controls -------------------------------------------------------------

void TTFPanels::Apply3DView(bool waterfall) {
  // The two 3-D panels have the same set of controls under different names, chosen here by the
  // flag.
  TChart3D* chart = waterfall ? charts_.Waterfall : charts_.Surface;
  const QString ortho = waterfall ? "CheckBox5" : "CheckBox47";
  const QString angle = waterfall ? "UpDown5" : "UpDown11",
                zoom = waterfall ? "UpDown6" : "UpDown10", rot = waterfall ? "UpDown12" : "UpDown9",
                elev = waterfall ? "UpDown7" : "UpDown8",
                depth = waterfall ? "UpDown13" : "UpDown3",
                animate = waterfall ? "CheckBox8" : "CheckBox6";
  const bool o = Check(ortho)->isChecked();
  T3DView& view = chart->Style().View;
  view.Orthogonal = o;
  view.Angle = UpDown(angle)->value();
  view.Rotation = UpDown(rot)->value();
  view.Elevation = UpDown(elev)->value();
  // Depth 1..5 maps to 20..100; for example, 3 gives 60.
  view.Depth = UpDown(depth)->value() * 20.0;
  // Orthogonal shows the whole box: zoom 100.
  view.Zoom = o ? 100 : UpDown(zoom)->value();
  chart->Style().AxisTitles = o;
  // In orthogonal mode only the angle can be changed. Zoom, rotation, elevation and animation are
  // disabled, and axis titles are shown only in this mode.
  UpDown(angle)->setEnabled(o);
  for (const QString& n : {zoom, rot, elev}) UpDown(n)->setEnabled(!o);
  Check(animate)->setEnabled(!o);
  QTimer& timer = waterfall ? Timer3 : Timer2;
  // The rotation timer runs only for a non-orthogonal chart with Animate checked. Starting it only
  // when it is idle keeps a running animation from restarting its interval.
  if (!o && Check(animate)->isChecked()) {
    if (!timer.isActive()) timer.start();
  } else {
    timer.stop();
  }
  chart->update();
}

// All three boxes are read on every call, so any one of them reapplies points, marks and pen width
// to every series in the list.
void TTFPanels::TrendLook(const std::vector<const char*>& series, const QString& points,
                          const QString& marks, const QString& thick) {
  for (const char* s : series) {
    QCPGraph* g = SeriesGraph(s);
    SetValueMarks(g, Check(marks)->isChecked());
    g->setScatterStyle(Check(points)->isChecked() ? QCPScatterStyle(QCPScatterStyle::ssDisc, 4)
                                                  : QCPScatterStyle());
    QPen pen = g->pen();
    pen.setWidth(Check(thick)->isChecked() ? 2 : 1);
    g->setPen(pen);
    g->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
  }
}

// The order matters. The window learns a box's state first, then the first row naming the control
// runs, then the strip handling, then the slot write for bound controls.
void TTFPanels::Effect(const QString& n) {
  namespace T = Common::TimeFrequency;
  using Run = void (*)(TTFPanels&);
  // Apply is a plain function pointer, so the rows are lambdas without captures that reach the
  // panels through their argument.
  struct TControlEffect {
    std::vector<const char*> Controls;
    Run Apply;
  };
  // What a control does to the charts; a control has one row at most. The
  // "Animate" boxes keep no slot, so the rows go by the control's name.
  static const std::vector<TControlEffect> effects = {
      // Waterfall and surface views.
      {{"CheckBox5", "UpDown5", "UpDown13", "UpDown6", "UpDown7", "UpDown12", "CheckBox8"},
       [](TTFPanels& p) { p.Apply3DView(true); }},
      {{"CheckBox47", "UpDown11", "UpDown10", "UpDown9", "UpDown8", "UpDown3", "CheckBox6"},
       [](TTFPanels& p) { p.Apply3DView(false); }},
      {{"CheckBox43", "CheckBox9", "CheckBox37", "CheckBox3", "CheckBox42"},
       [](TTFPanels& p) {
         // CheckBox9 (pen visible) sets no style field here; ApplyColour(WaterfallPen) makes the
         // pen transparent while that box is cleared.
         T3DChartStyle& s = p.charts_.Waterfall->Style();
         s.Filled = p.Checked("CheckBox43");
         s.PenWidth = p.Checked("CheckBox37") ? 2 : 1;
         s.WaterLines = p.Checked("CheckBox3");
         s.WaterLineWidth = p.Checked("CheckBox42") ? 2 : 1;
         p.ApplyColour(Preset::TimeFrequency::WaterfallPen);  // the pen, shown or not
         p.charts_.Waterfall->update();
       }},
      {{"ComboBox2"},
       [](TTFPanels& p) {
         // Only index 1 ("Range") turns on the colour range; -1 and 0 give a single colour.
         p.charts_.Surface->Style().ColorRange = p.ComboBox2->currentIndex() == 1;
         // An unselected combo box stores 0 rather than -1.
         Slot(T::SurfaceColourRange) = std::max(0, p.ComboBox2->currentIndex());
         p.EnableColourButtons();
         p.charts_.Surface->update();
       }},
      {{"CheckBox7"},
       [](TTFPanels& p) {
         // CheckBox7 is hidden, so this row runs only through SetControl.
         p.charts_.Surface->Style().SideSkirts = p.Checked("CheckBox7");
         p.charts_.Surface->update();
       }},
      // Contour.
      {{"CheckBox1", "UpDown1"},
       [](TTFPanels& p) {
         TIsoLineLayer* con1 = p.charts_.ContourLayer;
         // "No Steps" checked means a continuous palette. The step count and its label are enabled
         // only while the palette is stepped.
         con1->Stepped = !p.Checked("CheckBox1");
         con1->Steps = p.UpDown("UpDown1")->value();
         p.UpDown("UpDown1")->setEnabled(!p.Checked("CheckBox1"));
         p.ControlLabel("Label7")->setEnabled(!p.Checked("CheckBox1"));
         con1->Rebuild();
         p.charts_.Contour->replot(QCustomPlot::rpQueuedReplot);
       }},
      {{"UpDown2"},
       [](TTFPanels& p) {
         TIsoLineLayer* con1 = p.charts_.ContourLayer;
         con1->Levels = p.UpDown("UpDown2")->value();
         con1->Rebuild();
         p.charts_.Contour->replot(QCustomPlot::rpQueuedReplot);
         if (!p.restoring_) Slot(T::ContourLevels) = con1->Levels;
       }},
      {{"UpDown4"},
       [](TTFPanels& p) {
         TIsoLineLayer* con2 = p.charts_.FSDmaxLayer;
         con2->Levels = p.UpDown("UpDown4")->value();
         // The peak-frequency contour is always continuous; LoadControlsAndColours forces the same
         // after a restore.
         con2->Stepped = false;
         con2->Rebuild();
         p.charts_.FSDmax->replot(QCustomPlot::rpQueuedReplot);
         if (!p.restoring_) Slot(T::FMaxLevels) = con2->Levels;
       }},
      {{"CheckBox4"},
       [](TTFPanels& p) {
         // The levels are clipped to at most 20 before the animation starts. Stopping leaves the
         // levels wherever the last tick put them, which can be above 20.
         if (p.Checked("CheckBox4")) {
           TIsoLineLayer* con1 = p.charts_.ContourLayer;
           con1->Levels = std::min(con1->Levels, 20);
           p.Timer1.start();
         } else {
           p.Timer1.stop();
         }
       }},
      {{"CheckBox2"},
       [](TTFPanels& p) {
         SetGrids(p.charts_.Contour, p.Checked("CheckBox2"));
         Slot(T::ContourGrid) = p.Checked("CheckBox2");
       }},
      {{"CheckBox14"},
       [](TTFPanels& p) {
         // "Fit to Graph" fits the time axis to the layer's data; with no data found, the axis
         // keeps its range. Unchecking restores the range held in TimeAxis.
         QCPAxis* time = p.charts_.Contour->yAxis2;
         if (p.Checked("CheckBox14")) {
           bool found = false;
           const QCPRange r = p.charts_.ContourLayer->getValueRange(found);
           if (found) time->setRange(r);
         } else {
           time->setRange(p.TimeAxis.first, p.TimeAxis.second);
         }
         p.charts_.Contour->replot(QCustomPlot::rpQueuedReplot);
         Slot(T::ContourTimeFit) = p.Checked("CheckBox14");
       }},
      {{"CheckBox30"}, [](TTFPanels& p) { Slot(T::ContourBands) = p.Checked("CheckBox30"); }},
      {{"CheckBox33"}, [](TTFPanels& p) { Slot(T::FMaxBands) = p.Checked("CheckBox33"); }},
      // Peak frequencies.
      {{"CheckBox12"},
       [](TTFPanels& p) {
         // Only the label follows the Contour box; UpDown4 stays enabled. In the custom set the
         // three contour colour buttons follow it through EnableColourButtons.
         p.ControlLabel("Label9")->setEnabled(p.Checked("CheckBox12"));
         p.EnableColourButtons();
       }},
      {{"CheckBox10", "CheckBox11", "CheckBox28"},
       [](TTFPanels& p) { p.TrendLook(PeakLines, "CheckBox10", "CheckBox11", "CheckBox28"); }},
      {{"CheckBox13"},
       [](TTFPanels& p) {
         SetGrids(p.charts_.FSDmax, p.Checked("CheckBox13"));
         Slot(T::FMaxGrid) = p.Checked("CheckBox13");
       }},
      {{"CheckBox15"},
       [](TTFPanels& p) {
         // The scale bar and its label are usable only while the tachogram is shown on this chart.
         p.ScrollBar1->setEnabled(p.Checked("CheckBox15"));
         p.ControlLabel("Label6")->setEnabled(p.Checked("CheckBox15"));
         p.EnableColourButtons();
       }},
      {{"ScrollBar1"},
       [](TTFPanels& p) {
         // The tachogram fills that share of the chart's height from the bottom.
         QCPGraph* g = p.SeriesGraph(ViewMode == 2 ? "Series57" : "Series17");
         bool found = false;
         const QCPRange r = g->getValueRange(found);
         if (found && r.size() > 0) {
           const double share = std::max(1, p.ScrollBar1->value()) / 100.0;
           p.charts_.FSDmax->yAxis->setRange(r.lower, r.lower + r.size() / share);
           p.charts_.FSDmax->replot(QCustomPlot::rpQueuedReplot);
         }
       }},
      // Trend panels.
      {{"CheckBox23", "CheckBox24", "CheckBox27"},
       [](TTFPanels& p) { p.TrendLook(PowerLines, "CheckBox23", "CheckBox24", "CheckBox27"); }},
      {{"CheckBox39", "CheckBox40", "CheckBox41"},
       [](TTFPanels& p) { p.TrendLook(RatioLines, "CheckBox39", "CheckBox40", "CheckBox41"); }},
  };

  if (WindowBox(n)) actions_.BoxSet(n, Check(n)->isChecked());
  for (const TControlEffect& e : effects)
    if (std::find(e.Controls.begin(), e.Controls.end(), n) != e.Controls.end()) {
      e.Apply(*this);
      break;
    }
  // Colour buttons never reach Effect, so only the tacho and grid boxes act here. For example,
  // CheckBox29 switches the grid of the stacked chart and of the shared tachogram chart, and
  // stores its slot.
  if (const Strip* s = StripOf(n)) {
    auto* chart = qobject_cast<QCustomPlot*>(charts_.OfKind(s->kind));
    if (n == s->gridBox && chart) {
      SetGrids(chart, Checked(s->gridBox));
      SetGrids(charts_.Tachogram, Checked(s->gridBox));
      if (const TFControlBinding* b = FindTFControl(s->gridBox))
        Slot(b->Slot) = Checked(s->gridBox);
    }
    if (n == s->tachoBox) {
      // The segments box is usable only while its tachogram is shown, and the RRI colour button
      // follows the box in the custom set.
      Check(s->segmentsBox)->setEnabled(Checked(s->tachoBox));
      EnableColourButtons();
    }
  }
  // Slots written at once by their controls (user changes only).
  if (const TFControlBinding* b = FindTFControl(n.toStdString());
      b && b->WrittenAtOnce && !restoring_ && b->Saving != TFSaving::RestoreOnly)
    Slot(b->Slot) = ControlValue(n);
}

// ---- Colours -------------------------------------------------------------------------------

void TTFPanels::ApplyColour(TPresetSlot slot) {
  namespace T = Preset::TimeFrequency;
  using Apply = void (*)(TTFPanels&, const QColor&);
  // One row per slot that colours a part of a 3-D or contour chart rather than a series.
  struct TChartColour {
    TPresetSlot Slot;
    Apply Paint;
  };
  // Slots that colour a part of a 3-D or contour chart.
  static const TChartColour chartColours[] = {
      {T::WaterfallFill,
       [](TTFPanels& p, const QColor& c) { p.charts_.Waterfall->Style().Fill = c; }},
      {T::WaterfallPen,
       [](TTFPanels& p, const QColor& c) {
         // The pen is made transparent while "Visible" (CheckBox9) is cleared; the waterfall row
         // of Effect calls this again when that box changes.
         p.charts_.Waterfall->Style().Pen =
             p.Check("CheckBox9")->isChecked() ? c : QColor(Qt::transparent);
       }},
      {T::WaterfallLines,
       [](TTFPanels& p, const QColor& c) { p.charts_.Waterfall->Style().WaterLinePen = c; }},
      {T::SurfaceFill, [](TTFPanels& p, const QColor& c) { p.charts_.Surface->Style().Fill = c; }},
      {T::SurfaceRangeMiddle,
       [](TTFPanels& p, const QColor& c) { p.charts_.Surface->Style().HighColor = c; }},
      {T::SurfaceRangeEnd,
       [](TTFPanels& p, const QColor& c) { p.charts_.Surface->Style().LowColor = c; }},
      {T::SurfacePen, [](TTFPanels& p, const QColor& c) { p.charts_.Surface->Style().Pen = c; }},
      {T::ContourStart, [](TTFPanels& p, const QColor&) { p.ApplyContourPalette(1); }},
      {T::ContourMiddle, [](TTFPanels& p, const QColor&) { p.ApplyContourPalette(1); }},
      {T::ContourEnd, [](TTFPanels& p, const QColor&) { p.ApplyContourPalette(1); }},
      {T::FMaxContourStart, [](TTFPanels& p, const QColor&) { p.ApplyContourPalette(2); }},
      {T::FMaxContourMiddle, [](TTFPanels& p, const QColor&) { p.ApplyContourPalette(2); }},
      {T::FMaxContourEnd, [](TTFPanels& p, const QColor&) { p.ApplyContourPalette(2); }},
      {T::ContourBackWall,
       [](TTFPanels& p, const QColor& c) { SetBackground(p.charts_.Contour, c); }},
      {T::ContourGrid,
       [](TTFPanels& p, const QColor& c) {
         // The grid colour also colours the band lines, because SetBandLineColour reaches every
         // straight-line item on the chart.
         SetGridColour(p.charts_.Contour, c);
         SetBandLineColour(p.charts_.Contour, c);
       }},
      {T::FMaxBackWall, [](TTFPanels& p, const QColor& c) { SetBackground(p.charts_.FSDmax, c); }},
      {T::FMaxGrid,
       [](TTFPanels& p, const QColor& c) {
         SetGridColour(p.charts_.FSDmax, c);
         SetBandLineColour(p.charts_.FSDmax, c);
       }},
      {T::FMaxTachogram,
       [](TTFPanels& p, const QColor& c) {
         // FMaxTachogram also has a series row, so both the axis and the tachogram series on
         // FSDmax take the colour.
         QCPAxis* axis = p.charts_.FSDmax->yAxis;
         axis->setLabelColor(c);
         axis->setTickLabelColor(c);
         axis->setBasePen(QPen(c));
       }},
  };
  // A row written with one name leaves the second as nullptr through aggregate initialisation, and
  // the paint loop skips it.
  struct TSeriesColour {
    TPresetSlot Slot;
    std::array<const char*, 2> SeriesNames;  // the second may be missing
  };
  // Slots that colour series: the pen, and the fill of a filled series.
  static constexpr TSeriesColour seriesColours[] = {
      {T::FMaxULF, {"Series45"}},
      {T::FMaxVLF, {"Series5"}},
      {T::FMaxLF, {"Series7"}},
      {T::FMaxHF, {"Series8"}},
      {T::FMaxVHF, {"Series46"}},
      {T::FMaxTachogram, {"Series17", "Series57"}},
      {T::PowerULF, {"Series47", "Series49"}},
      {T::PowerVLF, {"Series9", "Series19"}},
      {T::PowerLF, {"Series10", "Series20"}},
      {T::PowerHF, {"Series11", "Series21"}},
      {T::PowerVHF, {"Series48", "Series50"}},
      {T::PowerTotal, {"Series12"}},
      {T::StackedULF, {"Series51"}},
      {T::StackedVLF, {"Series13"}},
      {T::StackedLF, {"Series14"}},
      {T::StackedHF, {"Series15"}},
      {T::StackedVHF, {"Series52"}},
      {T::LFHF, {"Series16"}},
      {T::LFShare, {"Series58"}},
      {T::HFShare, {"Series59"}},
      {T::CCVLF, {"Series53"}},
      {T::CCVHF, {"Series54"}},
      {T::SD1, {"Series60"}},
      {T::SD2, {"Series61"}},
      {T::SD1SD2, {"Series62"}},
      {T::CSI, {"Series63"}},
      {T::CVI, {"Series64"}},
  };

  // A slot with no colour yet leaves every chart as it is.
  const auto it = Colours.Colour.find(slot);
  if (it == Colours.Colour.end()) return;
  const QColor c = ColorToQColor(it->second);
  bool painted = false;
  // The loop does not stop at the first match, so every row naming the slot is applied.
  for (const TSeriesColour& e : seriesColours) {
    if (e.Slot != slot) continue;
    painted = true;
    for (const char* series : e.SeriesNames)
      if (QCPGraph* g = series ? SeriesGraph(series) : nullptr) {
        QPen p = g->pen();
        p.setColor(c);
        g->setPen(p);
        // Only graphs that already have a fill get the new fill, at alpha 150 of 255.
        if (g->brush().style() != Qt::NoBrush) {
          QColor fill = c;
          fill.setAlpha(150);
          g->setBrush(fill);
        }
        g->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
      }
  }
  for (const TChartColour& e : chartColours)
    if (e.Slot == slot) {
      painted = true;
      e.Paint(*this, c);
    }
  // The strips: the chart's wall or grid, the tachogram strip's when shown.
  if (!painted)
    for (const Strip& s : Strips) {
      auto* chart = qobject_cast<QCustomPlot*>(charts_.OfKind(s.kind));
      if (slot == s.back && chart) SetBackground(chart, c);
      if (slot == s.grid && chart) SetGridColour(chart, c);
      if (s.kind == kind_ && (slot == s.tacho || slot == s.back || slot == s.grid))
        ApplyStripColours(kind_);
    }
  // Both 3-D charts are redrawn on every call, whatever the slot.
  charts_.Waterfall->update();
  charts_.Surface->update();
}

// Layer 1 is the contour chart's layer and layer 2 the FSDmax layer. Each palette is rebuilt from
// all three of its slots.
void TTFPanels::ApplyContourPalette(int layer) {
  namespace T = Preset::TimeFrequency;
  const bool first = layer == 1;
  TIsoLineLayer* iso = first ? charts_.ContourLayer : charts_.FSDmaxLayer;
  iso->Palette =
      first ? Palette(Colours, T::ContourStart, T::ContourMiddle, T::ContourEnd)
            : Palette(Colours, T::FMaxContourStart, T::FMaxContourMiddle, T::FMaxContourEnd);
  iso->Rebuild();
  (first ? charts_.Contour : charts_.FSDmax)->replot(QCustomPlot::rpQueuedReplot);
}

// The tachogram chart is shared by the trend kinds, so it takes the tachogram, wall and grid
// colours of the given kind. The pens of Series18 and Series56 are replaced whole with a width of
// 1. StripRecoloured then tells the window.
void TTFPanels::ApplyStripColours(int kind) {
  const Strip* s = StripOfKind(kind);
  if (!s) return;
  const QColor tacho = ColorToQColor(Colours.Colour[s->tacho]);
  for (const char* series : {"Series18", "Series56"}) SeriesGraph(series)->setPen(QPen(tacho));
  QCustomPlot* rri = charts_.Tachogram;
  rri->axisRect()->setBackground(ColorToQColor(Colours.Colour[s->back]));
  SetGridColour(rri, ColorToQColor(Colours.Colour[s->grid]));
  actions_.StripRecoloured();
}

// A button with no colour binding is ignored. The choice is stored through the current preference
// set and the custom table before any chart is painted.
void TTFPanels::ChooseColour(const QString& button, const QColor& colour) {
  const TFColourBinding* b = FindTFColourByButton(button.toStdString());
  if (!b) return;
  Colours.Choose(*b, QColorToColor(colour), CurrentPreferenceSet, PreferenceTables[3]);
  ApplyColour(b->Slot);
  // The RRI buttons edit the shown series; the other one follows it.
  if (const Strip* s = StripOf(button); s && button == s->rri) ApplyStripColours(s->kind);
  EnableColourButtons();  // the buttons' swatches show the new colour
}

// TFColourButtonEnabled gives the base rule. In the custom set the rules below override it. For
// example, ComboBox2 at 1 ("Range") disables Single and enables Highest and Lowest, while -1 or 0
// does the reverse.
void TTFPanels::EnableColourButtons() {
  for (const auto& [name, button] : colourButtons_) {
    bool on = TFColourButtonEnabled(name.toStdString(), CurrentPreferenceSet);
    if (Custom()) {
      const int item = ComboBox2->currentIndex();
      if (name == "ButtonColor6") on = item != 1;
      if (name == "ButtonColor7" || name == "ButtonColor8") on = item == 1;
      if (name == "ButtonColor14" || name == "ButtonColor15" || name == "ButtonColor16")
        on = Check("CheckBox12")->isChecked();
      if (name == "ButtonColor19") on = Check("CheckBox15")->isChecked();
      if (name == "ButtonColor20") on = !cbprc->isChecked();
      for (const Strip& s : Strips)
        if (name == s.rri) on = Check(s.tachoBox)->isChecked();
    }
    button->setEnabled(on);
    const auto* b = FindTFColourByButton(name.toStdString());
    const auto it = b ? Colours.Colour.find(b->Slot) : Colours.Colour.end();
    // The swatch is a coloured left border. A slot with no colour keeps the button's earlier style
    // sheet.
    if (it != Colours.Colour.end())
      button->setStyleSheet(QString("QPushButton { border-left: 8px solid %1; }")
                                .arg(ColorToQColor(it->second).name()));
  }
}

// ---- Presets and saved states ---------------------------------------------------------------

void TTFPanels::LoadControlsAndColours() {
  // Colours are loaded and applied before any control is restored, then scale limits, then the
  // control states from the common table. Each SetControl runs its effect, so charts, timers and
  // enabled states follow the restored values. states.at throws if a bound control has no saved
  // state.
  Colours.Load(PreferenceTables[CurrentPreferenceSet]);
  for (const TFColourBinding& b : TFColourBindings()) ApplyColour(b.Slot);
  LoadTFScaleLimits();
  const TFControlStates states = RestoreTFControls(CommonPreferenceTable);
  for (const TFControlBinding& b : TFControlBindings()) {
    const QString n = b.Control;
    // Bound names that are not panel controls, such as the window's ComboBox1, are skipped here.
    if (!HasCheck(n) && !HasUpDown(n) && n != "ScrollBar1" && n != "ComboBox2") continue;
    SetControl(n, states.at(b.Control));
  }
  // The contour of the peak frequencies keeps its continuous range.
  charts_.FSDmaxLayer->Stepped = false;
  EnableColourButtons();
}

void TTFPanels::SaveControlsAndColours(const TSeqFFTSettings& settings) {
  TFControlStates states;
  for (const TFControlBinding& b : TFControlBindings()) {
    const QString n = b.Control;
    if (HasCheck(n) || HasUpDown(n) || n == "ScrollBar1" || n == "ComboBox2")
      states[b.Control] = ControlValue(n);
  }
  // Two window values are saved alongside the panel controls, taken from the run's settings.
  states["SpectrumKind"] = settings.SpectrumKind;
  states["ComboBox1"] = settings.WindowKind;
  SaveTFControls(states, CommonPreferenceTable);
  // Colours are saved into the custom table, table 3.
  Colours.Save(CurrentPreferenceSet, PreferenceTables[3]);
}

void TTFPanels::KindShown(int kind) {
  // kind_ decides in ApplyColour whether a strip slot recolours the shared tachogram strip.
  kind_ = kind;
  UnitsPanel->setVisible(kind >= 1 && kind <= 6);
  cbprc->setVisible(kind == 5 || kind == 6);
  // setChecked does not emit clicked, so syncing the radio buttons and "% scale" here does not
  // call ChooseUnits or ChoosePercentScale.
  Absolute->setChecked(!NormalizedUnits);
  Normalized->setChecked(NormalizedUnits);
  cbprc->setChecked(Slot(Common::TimeFrequency::PercentScale) == 1);
  // The units group is disabled only while "% scale" is on and a power kind (5 or 6) is shown.
  Absolute->parentWidget()->setEnabled(!(cbprc->isChecked() && (kind == 5 || kind == 6)));
  ApplyStripColours(kind);
  EnableColourButtons();
}

// Only scales set to manual change an axis; automatic ones keep the charts' own ranges. The 3-D
// charts receive the automatic flag together with the limits. For example, spectrumKind 1 with
// normalised units uses AmpNU3D, and 0 with absolute units uses Pow3D.
void TTFPanels::ApplyScales(int spectrumKind) {
  using I = TFScaleId;
  auto manual = [](I id) { return !TFScaleAutomatic(id); };
  auto set = [&](QCPAxis* axis, I id) {
    if (!manual(id)) return;
    axis->setRange(TFLimits(id).Min, TFLimits(id).Max);
    axis->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
  };
  const bool amplitude = spectrumKind == 1, nu = NormalizedUnits;
  const I value3D = amplitude ? (nu ? I::AmpNU3D : I::Amp3D) : (nu ? I::PowNU3D : I::Pow3D);
  for (TChart3D* c : {charts_.Waterfall, charts_.Surface}) {
    c->FrequencyRange = {!manual(I::Frequency), TFLimits(I::Frequency).Min,
                         TFLimits(I::Frequency).Max};
    c->ValueRange = {!manual(value3D), TFLimits(value3D).Min, TFLimits(value3D).Max};
    c->update();
  }
  set(charts_.Contour->xAxis2, I::Frequency);
  set(charts_.FSDmax->yAxis2, I::Frequency);
  // While the "% scale" slot is 1, the power and stacked value axes are left alone.
  if (Slot(Common::TimeFrequency::PercentScale) != 1) {
    set(charts_.Power->yAxis,
        amplitude ? (nu ? I::PowerAmpNU : I::PowerAmp) : (nu ? I::PowerPowNU : I::PowerPow));
    set(charts_.Stacked->yAxis,
        amplitude ? (nu ? I::AreaAmpNU : I::AreaAmp) : (nu ? I::AreaPowNU : I::AreaPow));
  }
  set(charts_.Ratios->yAxis, I::Ratio);
  set(charts_.Ratios->yAxis2, I::CCV);
  set(charts_.Poincare->yAxis, nu ? I::SDNU : I::SD);
  set(charts_.Poincare->yAxis2, I::PcRatio);
}

// ---- Units and "% scale" -------------------------------------------------------------------

// The window recomputes and titles the power axes by the units.
void TTFPanels::ChooseUnits(int item) {
  // Total Power is enabled again, since ChoosePercentScale disables it while "% scale" is on.
  Check("CheckBox19")->setEnabled(true);
  actions_.UnitsChosen(item);
  EnableColourButtons();
}

// The window rescales the power charts to 100 %, and off again recomputes
// in the units chosen before.
void TTFPanels::ChoosePercentScale(bool checked) {
  // Setting the box here keeps it in step when the window calls this rather than the user.
  cbprc->setChecked(checked);
  Absolute->parentWidget()->setEnabled(!checked);
  Check("CheckBox19")->setEnabled(!checked);
  actions_.PercentScaleSet(checked);
  EnableColourButtons();
}

// ---- Animation -----------------------------------------------------------------------------

void TTFPanels::Timer1Timer() {
  // LevelsTick gives the next level count and direction. The up-down is set with restoring_ on, so
  // its handler skips Effect and ContourLevels is not written.
  TIsoLineLayer* con1 = charts_.ContourLayer;
  const TFAnimationStep next = LevelsTick(con1->Levels, LevelStep);
  LevelStep = next.Step;
  con1->Levels = next.Value;
  con1->Rebuild();
  // The up-down holds 1..20: above that it shows its top while the chart
  // shows the count in its title.
  restoring_ = true;
  UpDown("UpDown2")->setValue(std::min(next.Value, 20));
  restoring_ = false;
  // For example, a count of 25 shows 20 in the up-down with the suffix " (25)".
  UpDown("UpDown2")->setSuffix(next.Value > 20 ? QString(" (%1)").arg(next.Value) : QString());
  charts_.Contour->replot(QCustomPlot::rpQueuedReplot);
}

void TTFPanels::Timer2Timer() {
  // The value is set without restoring_, so each tick runs Effect("UpDown9") and redraws the
  // surface through Apply3DView.
  const TFAnimationStep next = RotationTick(UpDown("UpDown9")->value(), SurfaceStep);
  SurfaceStep = next.Step;
  UpDown("UpDown9")->setValue(next.Value);
}

void TTFPanels::Timer3Timer() {
  // Like Timer2Timer, but for the waterfall's rotation up-down.
  const TFAnimationStep next = RotationTick(UpDown("UpDown12")->value(), WaterfallStep);
  WaterfallStep = next.Step;
  UpDown("UpDown12")->setValue(next.Value);
}

// ---- Chart clicks --------------------------------------------------------------------------

void TTFPanels::ChartClick(int kind) {
  // Only the grouped view has charts to single out; a single graph clicked
  // stays as it is (its handler would recompute for nothing).
  if (SequentialDisplayKind != 8) return;
  // The window receives the clicked chart's kind.
  actions_.ChartChosen(kind);
}

bool TTFPanels::eventFilter(QObject* watched, QEvent* event) {
  // Only a release on a chart widget itself counts, not on one of its children. The event is
  // passed on, so the chart still handles it.
  if (event->type() == QEvent::MouseButtonRelease)
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 9})
      if (watched == charts_.OfKind(kind)) {
        ChartClick(kind);
        break;
      }
  return QObject::eventFilter(watched, event);
}

// An empty string for kinds without a strip, that is, anything but 5, 6, 7 and 9.
QString TrendTachogramBox(int kind) {
  const Strip* s = StripOfKind(kind);
  return s ? s->tachoBox : QString();
}

// The segments box of a trend kind, or an empty string for any other kind.
QString TrendSegmentsBox(int kind) {
  const Strip* s = StripOfKind(kind);
  return s ? s->segmentsBox : QString();
}

}  // namespace belvaro
