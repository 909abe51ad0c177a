/*
 * Keeps the time-frequency window's lasting control states and preset colours as two constant
 * tables, with the walks that move values between them and the preference tables. Restoring reads
 * every row's common slot through RestoredValue into a map keyed by control name, and saving
 * writes that map back for the rows not marked restore-only. Colours are loaded from the current
 * preset into TFColourState and changed by Choose. They reach the Custom set (preference set 3)
 * either at once in Choose or later in Save, as each row's saving rule says. Lookups by name scan
 * the tables in order.
 */
#include "analysis/timefreq/TFBindings.h"

#include <algorithm>
#include <array>
#include <set>

namespace belvaro {

namespace {
using K = TFControlKind;
using S = TFSaving;
namespace T = Common::TimeFrequency;
namespace F = Common::FFT;
namespace P = Preset::TimeFrequency;
// AtOnce and Later fill WrittenAtOnce, so each row says whether the control's own handler writes
// its slot on every change. The default, Later, leaves the slot to SaveTFControls on exit.
constexpr bool AtOnce = true, Later = false;

// Every check row has the range 0..1 and is saved on exit, and only the at-once flag varies. For
// example, Check(T::ContourGrid, "CheckBox2", ..., AtOnce) gives a Check row with range 0..1,
// OnExit saving and WrittenAtOnce true.
constexpr TFControlBinding Check(TCommonSlot slot, const char* c, const char* panel,
                                 const char* caption, bool atOnce = Later) {
  return {slot, c, panel, caption, K::Check, 0, 1, S::OnExit, atOnce};
}
// Position rows carry the control's own range, which RestoredValue clamps to: a waterfall zoom
// slot holding 500 restores as 300, and one holding 0 restores as 10.
constexpr TFControlBinding Pos(TCommonSlot slot, const char* c, const char* panel,
                               const char* caption, int min, int max, bool atOnce = Later) {
  return {slot, c, panel, caption, K::Position, min, max, S::OnExit, atOnce};
}

// Within a panel the up-downs come before the switches whose effect reads
// them ("Orthogonal" takes the zoom position, "No Steps" the colour steps).
constexpr auto Controls = std::to_array<TFControlBinding>({
    // Waterfall.
    Pos(T::WaterfallAngle, "UpDown5", "PanelWF", "Angle:", 0, 90),
    Pos(T::WaterfallDepth, "UpDown13", "PanelWF", "Depth:", 1, 5),
    Pos(T::WaterfallZoom, "UpDown6", "PanelWF", "Zoom:", 10, 300),
    Pos(T::WaterfallElevation, "UpDown7", "PanelWF", "Elevation:", 270, 360),
    Pos(T::WaterfallRotation, "UpDown12", "PanelWF", "Rotation:", 270, 345),
    Check(T::WaterfallOrthogonal, "CheckBox5", "PanelWF", "Orthogonal"),
    Check(T::WaterfallFillVisible, "CheckBox43", "PanelWF", "Visible (Fill)"),
    Check(T::WaterfallPenVisible, "CheckBox9", "PanelWF", "Visible (Pen)"),
    Check(T::WaterfallPenThick, "CheckBox37", "PanelWF", "Thick (Pen)"),
    Check(T::WaterfallLinesVisible, "CheckBox3", "PanelWF", "Visible (Lines)"),
    Check(T::WaterfallLinesThick, "CheckBox42", "PanelWF", "Thick (Lines)"),
    // Surface.
    Pos(T::SurfaceAngle, "UpDown11", "PanelSur", "Angle:", 0, 90),
    Pos(T::SurfaceZoom, "UpDown10", "PanelSur", "Zoom:", 10, 300),
    Pos(T::SurfaceRotation, "UpDown9", "PanelSur", "Rotation:", 270, 345),
    Pos(T::SurfaceElevation, "UpDown8", "PanelSur", "Elevation:", 270, 360),
    Pos(T::SurfaceDepth, "UpDown3", "PanelSur", "Depth:", 1, 5),
    Check(T::SurfaceOrthogonal, "CheckBox47", "PanelSur", "Orthogonal"),
    {T::SurfaceColourRange, "ComboBox2", "PanelSur", "Single / Range", K::Item, 0, 1,
     S::RestoreOnly, AtOnce},
    Check(T::SurfaceSides, "CheckBox7", "PanelSur", "Sides visible"),
    // Contour.
    Pos(T::ContourColourSteps, "UpDown1", "PanelCon1", "Color Steps:", 1, 250),
    Pos(T::ContourLevels, "UpDown2", "PanelCon1", "Levels:", 1, 20, AtOnce),
    Check(T::ContourGrid, "CheckBox2", "PanelCon1", "Grid on/off", AtOnce),
    Check(T::ContourNoSteps, "CheckBox1", "PanelCon1", "No Steps"),
    Check(T::ContourTimeFit, "CheckBox14", "PanelCon1", "Fit to Graph", AtOnce),
    Check(T::ContourBands, "CheckBox30", "PanelCon1", "Freq. Bands", AtOnce),
    // Peak frequencies (FSDmax).
    Pos(T::FMaxLevels, "UpDown4", "PanelCon2", "Levels:", 1, 20, AtOnce),
    Check(T::FMaxContour, "CheckBox12", "PanelCon2", "&Contour"),
    Check(T::FMaxShowULF, "CheckBox44", "PanelCon2", "f max. ULF"),
    Check(T::FMaxShowVLF, "CheckBox18", "PanelCon2", "f max. VLF"),
    Check(T::FMaxShowLF, "CheckBox17", "PanelCon2", "f max. LF"),
    Check(T::FMaxShowHF, "CheckBox16", "PanelCon2", "f max. HF"),
    Check(T::FMaxShowVHF, "CheckBox45", "PanelCon2", "f max. VHF"),
    Check(T::FMaxPoints, "CheckBox10", "PanelCon2", "Points"),
    Check(T::FMaxMarks, "CheckBox11", "PanelCon2", "Marks"),
    Check(T::FMaxThick, "CheckBox28", "PanelCon2", "Thick"),
    Check(T::FMaxGrid, "CheckBox13", "PanelCon2", "Grid on/off", AtOnce),
    Check(T::FMaxBands, "CheckBox33", "PanelCon2", "Freq. Bands", AtOnce),
    Pos(T::FMaxTachogramScale, "ScrollBar1", "PanelCon2", "Scale:", 0, 100),
    Check(T::FMaxTachogram, "CheckBox15", "PanelCon2", "Tachogram"),
    // Power.
    Check(T::PowerShowULF, "CheckBox48", "PanelPower", "ULF Power"),
    Check(T::PowerShowVLF, "CheckBox26", "PanelPower", "VLF Power"),
    Check(T::PowerShowLF, "CheckBox22", "PanelPower", "LF Power"),
    Check(T::PowerShowHF, "CheckBox21", "PanelPower", "HF Power"),
    Check(T::PowerShowVHF, "CheckBox46", "PanelPower", "VHF Power"),
    Check(T::PowerShowTotal, "CheckBox19", "PanelPower", "Total Power"),
    Check(T::PowerPoints, "CheckBox23", "PanelPower", "Points"),
    Check(T::PowerMarks, "CheckBox24", "PanelPower", "Marks"),
    Check(T::PowerThick, "CheckBox27", "PanelPower", "Thick"),
    Check(T::PowerGrid, "CheckBox20", "PanelPower", "Grid on/off", AtOnce),
    Check(T::PowerTachogram, "CheckBox25", "PanelPower", "Tachogram"),
    Check(T::PowerSegments, "CheckBox70", "PanelPower", "Segments"),
    // Stacked power.
    Check(T::StackedShowULF, "CheckBox50", "PanelArea", "ULF Power"),
    Check(T::StackedShowVLF, "CheckBox36", "PanelArea", "VLF Power"),
    Check(T::StackedShowLF, "CheckBox32", "PanelArea", "LF Power"),
    Check(T::StackedShowHF, "CheckBox31", "PanelArea", "HF Power"),
    Check(T::StackedShowVHF, "CheckBox49", "PanelArea", "VHF Power"),
    Check(T::StackedGrid, "CheckBox29", "PanelArea", "Grid on/off", AtOnce),
    Check(T::StackedTachogram, "CheckBox35", "PanelArea", "Tachogram"),
    Check(T::SegmentsArea, "CheckBox71", "PanelArea", "Segments"),
    // Spectral results.
    Check(T::ResultsShowLFHF, "CheckBox51", "PanelLFHF", "LF/HF"),
    Check(T::ResultsShowLFShare, "CheckBox54", "PanelLFHF", "LF/(LF+HF)"),
    Check(T::ResultsShowHFShare, "CheckBox55", "PanelLFHF", "HF/(LF+HF)"),
    Check(T::ResultsShowCCVLF, "CheckBox52", "PanelLFHF", "CCVLF"),
    Check(T::ResultsShowCCVHF, "CheckBox53", "PanelLFHF", "CCVHF"),
    Check(T::ResultsPoints, "CheckBox39", "PanelLFHF", "Points"),
    Check(T::ResultsMarks, "CheckBox40", "PanelLFHF", "Marks"),
    Check(T::ResultsThick, "CheckBox41", "PanelLFHF", "Thick"),
    Check(T::ResultsGrid, "CheckBox34", "PanelLFHF", "Grid on/off", AtOnce),
    Check(T::ResultsTachogram, "CheckBox38", "PanelLFHF", "Tachogram"),
    Check(T::SegmentsLFHF, "CheckBox72", "PanelLFHF", "Segments"),
    // Poincaré.
    Check(T::PoincareShowSD1, "CheckBox57", "PanelPC", "SD1"),
    Check(T::PoincareShowSD2, "CheckBox65", "PanelPC", "SD2"),
    Check(T::PoincareShowSD1SD2, "CheckBox58", "PanelPC", "SD1/SD2"),
    Check(T::PoincareShowCSI, "CheckBox59", "PanelPC", "CSI"),
    Check(T::PoincareShowCVI, "CheckBox63", "PanelPC", "CVI"),
    Check(T::PoincarePoints, "CheckBox60", "PanelPC", "Points"),
    Check(T::PoincareMarks, "CheckBox61", "PanelPC", "Marks"),
    Check(T::PoincareThick, "CheckBox64", "PanelPC", "Thick"),
    Check(T::PoincareGrid, "CheckBox56", "PanelPC", "Grid on/off", AtOnce),
    Check(T::PoincareTachogram, "CheckBox62", "PanelPC", "Tachogram"),
    Check(T::PoincareSegments, "CheckBox69", "PanelPC", "Segments"),
    // Outside the panels.
    {T::PercentScale, "cbprc", "", "% scale", K::Check, 0, 1, S::RestoreOnly, AtOnce},
    {T::Smoothing, "Smoothing", "", "Smooth", K::Check, 0, 1, S::RestoreOnly, AtOnce},
    {T::SmoothIndex, "SmoothIndex", "", "Index:", K::Position, 1, 99, S::RestoreOnly, AtOnce},
    {F::SpectrumKind, "SpectrumKind", "", "Amplitude / Power", K::Spectrum, 1, 3, S::OnExit, Later},
    {F::WindowKind, "ComboBox1", "", "Window", K::Item, 0, 11, S::OnExit, Later},
    {T::Graph1, "ComboG1", "PanelG", "Graph 1", K::Item, 0, 8, S::RestoreOnly, AtOnce},
    {T::Graph2, "ComboG2", "PanelG", "Graph 2", K::Item, 0, 8, S::RestoreOnly, AtOnce},
    {T::Graph3, "ComboG3", "PanelG", "Graph 3", K::Item, 0, 8, S::RestoreOnly, AtOnce},
    {T::Graph4, "ComboG4", "PanelG", "Graph 4", K::Item, 0, 8, S::RestoreOnly, AtOnce},
});

using C = TFColourSaving;
// Each colour row pairs a preset slot with the element it paints, its twin (or ""), its button and
// its saving rule. AtOnce rows reach the Custom set only through Choose, and OnExit rows only
// through Save, so changing a row's rule moves its write from one to the other.
constexpr auto Colours = std::to_array<TFColourBinding>({
    {P::WaterfallFill, "Series2 fill", "Series6", "ButtonColor9", C::AtOnce},
    {P::WaterfallPen, "Series2 pen", "Series6", "ButtonColor10", C::AtOnce},
    {P::WaterfallLines, "Series2 water lines", "Series6", "ButtonColor38", C::AtOnce},
    {P::SurfaceFill, "Series1 single colour", "Series22", "ButtonColor6", C::AtOnce},
    {P::SurfaceRangeMiddle, "Series1 range middle", "Series22", "ButtonColor7", C::AtOnce},
    {P::SurfaceRangeEnd, "Series1 range end", "Series22", "ButtonColor8", C::AtOnce},
    {P::SurfacePen, "Series1 pen and sides", "Series22", "ButtonColor42", C::AtOnce},
    {P::ContourStart, "Series3 start", "Series23", "ButtonColor1", C::OnExit},
    {P::ContourMiddle, "Series3 middle", "Series23", "ButtonColor3", C::OnExit},
    {P::ContourEnd, "Series3 end", "Series23", "ButtonColor2", C::OnExit},
    {P::ContourBackWall, "ChartCon1 back wall and legend", "", "ButtonColor4", C::OnExit},
    {P::ContourGrid, "ChartCon1 grid and band lines", "", "ButtonColor5", C::OnExit},
    {P::FMaxContourStart, "Series4 start", "Series24", "ButtonColor14", C::OnExit},
    {P::FMaxContourMiddle, "Series4 middle", "Series24", "ButtonColor15", C::OnExit},
    {P::FMaxContourEnd, "Series4 end", "Series24", "ButtonColor16", C::OnExit},
    {P::FMaxBackWall, "ChartCon2 back wall and legend", "", "ButtonColor18", C::OnExit},
    {P::FMaxGrid, "ChartCon2 grid and band lines", "", "ButtonColor17", C::OnExit},
    {P::FMaxULF, "Series45 F max. ULF", "", "ButtonColor39", C::OnExit},
    {P::FMaxVLF, "Series5 F max. VLF", "", "ButtonColor13", C::OnExit},
    {P::FMaxLF, "Series7 F max. LF", "", "ButtonColor12", C::OnExit},
    {P::FMaxHF, "Series8 F max. HF", "", "ButtonColor11", C::OnExit},
    {P::FMaxVHF, "Series46 F max. VHF", "", "ButtonColor37", C::OnExit},
    {P::FMaxTachogram, "Series17 tachogram overlay", "Series57", "ButtonColor19", C::OnExit},
    {P::PowerULF, "Series47 ULF Power", "Series49", "ButtonColor41", C::OnExit},
    {P::PowerVLF, "Series9 VLF Power", "Series19", "ButtonColor23", C::OnExit},
    {P::PowerLF, "Series10 LF Power", "Series20", "ButtonColor22", C::OnExit},
    {P::PowerHF, "Series11 HF Power", "Series21", "ButtonColor21", C::OnExit},
    {P::PowerVHF, "Series48 VHF Power", "Series50", "ButtonColor40", C::OnExit},
    {P::PowerTotal, "Series12 Total Power", "", "ButtonColor20", C::OnExit},
    {P::PowerTachogram, "ChartRRI tachogram (power)", "Series56", "ButtonColor26", C::AtOnce},
    {P::PowerBackWall, "ChartPower back wall", "ChartRRI", "ButtonColor24", C::AtOnce},
    {P::PowerGrid, "ChartPower grid", "ChartRRI", "ButtonColor25", C::AtOnce},
    {P::StackedULF, "Series51 ULF Power", "", "ButtonColor44", C::OnExit},
    {P::StackedVLF, "Series13 VLF Power", "", "ButtonColor31", C::OnExit},
    {P::StackedLF, "Series14 LF Power", "", "ButtonColor30", C::OnExit},
    {P::StackedHF, "Series15 HF Power", "", "ButtonColor29", C::OnExit},
    {P::StackedVHF, "Series52 VHF Power", "", "ButtonColor43", C::OnExit},
    {P::StackedTachogram, "ChartRRI tachogram (stacked)", "Series56", "ButtonColor32", C::AtOnce},
    {P::StackedBackWall, "ChartArea back wall", "ChartRRI", "ButtonColor27", C::AtOnce},
    {P::StackedGrid, "ChartArea grid", "ChartRRI", "ButtonColor28", C::AtOnce},
    {P::LFHF, "Series16 LF/HF", "", "ButtonColor36", C::OnExit},
    {P::LFShare, "Series58 LF/(LF+HF)", "", "ButtonColor47", C::OnExit},
    {P::HFShare, "Series59 HF/(LF+HF)", "", "ButtonColor48", C::OnExit},
    {P::CCVLF, "Series53 CCVLF", "", "ButtonColor45", C::OnExit},
    {P::CCVHF, "Series54 CCVHF", "", "ButtonColor46", C::OnExit},
    {P::ResultsTachogram, "ChartRRI tachogram (results)", "Series56", "ButtonColor35", C::AtOnce},
    {P::ResultsBackWall, "ChartLFHF back wall", "ChartRRI", "ButtonColor33", C::AtOnce},
    {P::ResultsGrid, "ChartLFHF grid", "ChartRRI", "ButtonColor34", C::AtOnce},
    {P::SD1, "Series60 SD1", "", "ButtonColor51", C::OnExit},
    {P::SD2, "Series61 SD2", "", "ButtonColor56", C::OnExit},
    {P::SD1SD2, "Series62 SD1/SD2", "", "ButtonColor52", C::OnExit},
    {P::CSI, "Series63 CSI", "", "ButtonColor53", C::OnExit},
    {P::CVI, "Series64 CVI", "", "ButtonColor55", C::OnExit},
    {P::PoincareTachogram, "ChartRRI tachogram (Poincare)", "Series56", "ButtonColor54", C::AtOnce},
    {P::PoincareBackWall, "ChartPc back wall", "ChartRRI", "ButtonColor49", C::AtOnce},
    {P::PoincareGrid, "ChartPc grid", "ChartRRI", "ButtonColor50", C::AtOnce},
});
}  // namespace

// The span views the static table, so it stays valid for the whole run and keeps the table's
// order. A caller that applies states should keep that order, because within a panel the up-downs
// come before the switches that read them.
std::span<const TFControlBinding> TFControlBindings() { return Controls; }

// Compares names by content (std::string against const char*) in table order and returns the first
// match. An unknown name gives nullptr, so the result must be checked before use.
const TFControlBinding* FindTFControl(const std::string& control) {
  for (const auto& b : Controls)
    if (control == b.Control) return &b;
  return nullptr;
}

// Check and Spectrum return before the clamp and ignore Min and Max, while Position and Item fall
// through to it. For example, a check slot holding 2 restores as 0, a SpectrumKind slot of 2 as 3,
// SmoothIndex 0 as 1 and a Graph1 item of 9 as 8.
int RestoredValue(const TFControlBinding& b, int32_t v) {
  switch (b.Kind) {
    case K::Check:
      return v == 1 ? 1 : 0;
    case K::Spectrum:
      return v == 1 ? 1 : 3;
    case K::Position:
    case K::Item:
      break;
  }
  // std::clamp requires Min <= Max, which every row of the table keeps.
  return std::clamp<int32_t>(v, b.Min, b.Max);
}

TFControlStates RestoreTFControls(const PreferenceTable& common) {
  TFControlStates s;
  // Every row is read, restore-only ones included, since that rule matters only when saving.
  for (const auto& b : Controls) s[b.Control] = RestoredValue(b, Slot(common, b.Slot));
  return s;
}

void SaveTFControls(const TFControlStates& states, PreferenceTable& common) {
  for (const auto& b : Controls) {
    // Restore-only rows are left to their own handlers, or to nothing, so this walk never writes
    // their slots.
    if (b.Saving == S::RestoreOnly) continue;
    const auto it = states.find(b.Control);
    // A control missing from the map keeps its slot's previous value instead of being reset.
    if (it == states.end()) continue;
    // Check states are coerced so that any nonzero value saves as 1. Positions and items are
    // written as they stand, with no clamp to their range.
    Slot(common, b.Slot) = b.Kind == K::Check ? (it->second ? 1 : 0) : it->second;
  }
}

// Views the static colour table, so the span stays valid for the whole run and keeps the table's
// order.
std::span<const TFColourBinding> TFColourBindings() { return Colours; }

// Linear scan by button name that returns the first match. ButtonColor57 to ButtonColor60 are
// listed as always enabled but have no row here, so they give nullptr, as does any other unknown
// name.
const TFColourBinding* FindTFColourByButton(const std::string& button) {
  for (const auto& b : Colours)
    if (button == b.Button) return &b;
  return nullptr;
}

bool TFColourButtonAlwaysEnabled(const std::string& button) {
  // The set is built once, on the first call, as a function-local static. Matching is exact and
  // case-sensitive, so "buttoncolor37" is not found.
  static const std::set<std::string> always = {"ButtonColor37", "ButtonColor39", "ButtonColor43",
                                               "ButtonColor44", "ButtonColor57", "ButtonColor58",
                                               "ButtonColor59", "ButtonColor60"};
  return always.count(button) > 0;
}

bool TFColourButtonEnabled(const std::string& button, int preferenceSet) {
  // Set 3 enables every button, while under any other set only the always-enabled ones stay
  // usable. For example, ButtonColor39 is always enabled, but ButtonColor9 only when preferenceSet
  // is 3.
  return preferenceSet == 3 || TFColourButtonAlwaysEnabled(button);
}

void TFColourState::Load(const PreferenceTable& preset) {
  // Inserts or overwrites the colour of each table slot, taking the signed slot value as unsigned.
  // Map entries for slots not in the table are left untouched.
  for (const auto& b : Colours) Colour[b.Slot] = static_cast<uint32_t>(Slot(preset, b.Slot));
}

void TFColourState::Choose(const TFColourBinding& b, uint32_t colour, int preferenceSet,
                           PreferenceTable& custom) {
  // The shown colour changes under any set. The custom slot is written here only for AtOnce rows
  // while set 3 is current, and OnExit rows wait for Save.
  Colour[b.Slot] = colour;
  if (preferenceSet == 3 && b.Saving == C::AtOnce)
    Slot(custom, b.Slot) = static_cast<int32_t>(colour);
}

void TFColourState::Save(int preferenceSet, PreferenceTable& custom) const {
  // Under any other set nothing is written, so this call never stores colours chosen there in the
  // Custom table.
  if (preferenceSet != 3) return;
  for (const auto& b : Colours) {
    // AtOnce rows are skipped because Choose already wrote them when they were chosen under set 3.
    if (b.Saving != C::OnExit) continue;
    const auto it = Colour.find(b.Slot);
    // A slot missing from the map, never loaded nor chosen, keeps the custom table's value. A slot
    // that is present is cast back to the signed slot type.
    if (it != Colour.end()) Slot(custom, b.Slot) = static_cast<int32_t>(it->second);
  }
}

}  // namespace belvaro
