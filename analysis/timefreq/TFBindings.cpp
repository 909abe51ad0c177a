#include "analysis/timefreq/TFBindings.h"

#include <algorithm>
#include <array>
#include <set>

namespace belvaro {

namespace {
using K = TFControlKind;
using S = TFSaving;
constexpr bool AtOnce = true, Later = false;

constexpr TFControlBinding Check(int slot, const char* c, const char* panel, const char* caption,
                                 bool atOnce = Later) {
  return {slot, c, panel, caption, K::Check, 0, 1, S::OnExit, atOnce};
}
constexpr TFControlBinding Pos(int slot, const char* c, const char* panel, const char* caption,
                               int min, int max, bool atOnce = Later) {
  return {slot, c, panel, caption, K::Position, min, max, S::OnExit, atOnce};
}

// Within a panel the up-downs come before the switches whose effect reads
// them ("Orthogonal" takes the zoom position, "No Steps" the colour steps).
constexpr auto Controls = std::to_array<TFControlBinding>({
    // Waterfall.
    Pos(162, "UpDown5", "PanelWF", "Angle:", 0, 90),
    Pos(118, "UpDown13", "PanelWF", "Depth:", 1, 5),
    Pos(161, "UpDown6", "PanelWF", "Zoom:", 10, 300),
    Pos(119, "UpDown7", "PanelWF", "Elevation:", 270, 360),
    Pos(120, "UpDown12", "PanelWF", "Rotation:", 270, 345),
    Check(116, "CheckBox5", "PanelWF", "Orthogonal"),
    Check(163, "CheckBox43", "PanelWF", "Visible (Fill)"),
    Check(164, "CheckBox9", "PanelWF", "Visible (Pen)"),
    Check(165, "CheckBox37", "PanelWF", "Thick (Pen)"),
    Check(166, "CheckBox3", "PanelWF", "Visible (Lines)"),
    Check(167, "CheckBox42", "PanelWF", "Thick (Lines)"),
    // Surface.
    Pos(159, "UpDown11", "PanelSur", "Angle:", 0, 90),
    Pos(158, "UpDown10", "PanelSur", "Zoom:", 10, 300),
    Pos(157, "UpDown9", "PanelSur", "Rotation:", 270, 345),
    Pos(156, "UpDown8", "PanelSur", "Elevation:", 270, 360),
    Pos(115, "UpDown3", "PanelSur", "Depth:", 1, 5),
    Check(160, "CheckBox47", "PanelSur", "Orthogonal"),
    {117, "ComboBox2", "PanelSur", "Single / Range", K::Item, 0, 1, S::RestoreOnly, AtOnce},
    Check(114, "CheckBox7", "PanelSur", "Sides visible"),
    // Contour.
    Pos(110, "UpDown1", "PanelCon1", "Color Steps:", 1, 250),
    Pos(111, "UpDown2", "PanelCon1", "Levels:", 1, 20, AtOnce),
    Check(112, "CheckBox2", "PanelCon1", "Grid on/off", AtOnce),
    Check(113, "CheckBox1", "PanelCon1", "No Steps"),
    Check(131, "CheckBox14", "PanelCon1", "Fit to Graph", AtOnce),
    Check(147, "CheckBox30", "PanelCon1", "Freq. Bands", AtOnce),
    // Peak frequencies (FSDmax).
    Pos(126, "UpDown4", "PanelCon2", "Levels:", 1, 20, AtOnce),
    Check(123, "CheckBox12", "PanelCon2", "&Contour"),
    Check(257, "CheckBox44", "PanelCon2", "f max. ULF"),
    Check(127, "CheckBox18", "PanelCon2", "f max. VLF"),
    Check(128, "CheckBox17", "PanelCon2", "f max. LF"),
    Check(129, "CheckBox16", "PanelCon2", "f max. HF"),
    Check(258, "CheckBox45", "PanelCon2", "f max. VHF"),
    Check(121, "CheckBox10", "PanelCon2", "Points"),
    Check(122, "CheckBox11", "PanelCon2", "Marks"),
    Check(140, "CheckBox28", "PanelCon2", "Thick"),
    Check(130, "CheckBox13", "PanelCon2", "Grid on/off", AtOnce),
    Check(148, "CheckBox33", "PanelCon2", "Freq. Bands", AtOnce),
    Pos(124, "ScrollBar1", "PanelCon2", "Scale:", 0, 100),
    Check(125, "CheckBox15", "PanelCon2", "Tachogram"),
    // Power.
    Check(259, "CheckBox48", "PanelPower", "ULF Power"),
    Check(136, "CheckBox26", "PanelPower", "VLF Power"),
    Check(135, "CheckBox22", "PanelPower", "LF Power"),
    Check(134, "CheckBox21", "PanelPower", "HF Power"),
    Check(260, "CheckBox46", "PanelPower", "VHF Power"),
    Check(133, "CheckBox19", "PanelPower", "Total Power"),
    Check(137, "CheckBox23", "PanelPower", "Points"),
    Check(138, "CheckBox24", "PanelPower", "Marks"),
    Check(139, "CheckBox27", "PanelPower", "Thick"),
    Check(TFPowerGridSlot, "CheckBox20", "PanelPower", "Grid on/off", AtOnce),
    Check(132, "CheckBox25", "PanelPower", "Tachogram"),
    Check(6, "CheckBox70", "PanelPower", "Segments"),
    // Stacked power.
    Check(243, "CheckBox50", "PanelArea", "ULF Power"),
    Check(146, "CheckBox36", "PanelArea", "VLF Power"),
    Check(145, "CheckBox32", "PanelArea", "LF Power"),
    Check(144, "CheckBox31", "PanelArea", "HF Power"),
    Check(244, "CheckBox49", "PanelArea", "VHF Power"),
    Check(142, "CheckBox29", "PanelArea", "Grid on/off", AtOnce),
    Check(143, "CheckBox35", "PanelArea", "Tachogram"),
    Check(TFSegmentsAreaSlot, "CheckBox71", "PanelArea", "Segments"),
    // Spectral results.
    Check(245, "CheckBox51", "PanelLFHF", "LF/HF"),
    Check(251, "CheckBox54", "PanelLFHF", "LF/(LF+HF)"),
    Check(252, "CheckBox55", "PanelLFHF", "HF/(LF+HF)"),
    Check(246, "CheckBox52", "PanelLFHF", "CCVLF"),
    Check(247, "CheckBox53", "PanelLFHF", "CCVHF"),
    Check(151, "CheckBox39", "PanelLFHF", "Points"),
    Check(152, "CheckBox40", "PanelLFHF", "Marks"),
    Check(153, "CheckBox41", "PanelLFHF", "Thick"),
    Check(149, "CheckBox34", "PanelLFHF", "Grid on/off", AtOnce),
    Check(150, "CheckBox38", "PanelLFHF", "Tachogram"),
    Check(TFSegmentsLFHFSlot, "CheckBox72", "PanelLFHF", "Segments"),
    // Poincaré.
    Check(263, "CheckBox57", "PanelPC", "SD1"),
    Check(264, "CheckBox65", "PanelPC", "SD2"),
    Check(265, "CheckBox58", "PanelPC", "SD1/SD2"),
    Check(266, "CheckBox59", "PanelPC", "CSI"),
    Check(267, "CheckBox63", "PanelPC", "CVI"),
    Check(268, "CheckBox60", "PanelPC", "Points"),
    Check(269, "CheckBox61", "PanelPC", "Marks"),
    Check(270, "CheckBox64", "PanelPC", "Thick"),
    Check(261, "CheckBox56", "PanelPC", "Grid on/off", AtOnce),
    Check(262, "CheckBox62", "PanelPC", "Tachogram"),
    Check(280, "CheckBox69", "PanelPC", "Segments"),
    // Outside the panels.
    {154, "cbprc", "", "% scale", K::Check, 0, 1, S::RestoreOnly, AtOnce},
    {168, "Smoothing", "", "Smooth", K::Check, 0, 1, S::RestoreOnly, AtOnce},
    {169, "SmoothIndex", "", "Index:", K::Position, 1, 99, S::RestoreOnly, AtOnce},
    {14, "SpectrumKind", "", "Amplitude / Power", K::Spectrum, 1, 3, S::OnExit, Later},
    {15, "ComboBox1", "", "Window", K::Item, 0, 11, S::OnExit, Later},
    {200, "ComboG1", "PanelG", "Graph 1", K::Item, 0, 8, S::RestoreOnly, AtOnce},
    {201, "ComboG2", "PanelG", "Graph 2", K::Item, 0, 8, S::RestoreOnly, AtOnce},
    {202, "ComboG3", "PanelG", "Graph 3", K::Item, 0, 8, S::RestoreOnly, AtOnce},
    {203, "ComboG4", "PanelG", "Graph 4", K::Item, 0, 8, S::RestoreOnly, AtOnce},
});

using C = TFColourSaving;
constexpr auto Colours = std::to_array<TFColourBinding>({
    {275, "Series2 fill", "Series6", "ButtonColor9", C::AtOnce},
    {276, "Series2 pen", "Series6", "ButtonColor10", C::AtOnce},
    {277, "Series2 water lines", "Series6", "ButtonColor38", C::AtOnce},
    {245, "Series1 single colour", "Series22", "ButtonColor6", C::AtOnce},
    {246, "Series1 range middle", "Series22", "ButtonColor7", C::AtOnce},
    {247, "Series1 range end", "Series22", "ButtonColor8", C::AtOnce},
    {274, "Series1 pen and sides", "Series22", "ButtonColor42", C::AtOnce},
    {242, "Series3 start", "Series23", "ButtonColor1", C::OnExit},
    {243, "Series3 middle", "Series23", "ButtonColor3", C::OnExit},
    {244, "Series3 end", "Series23", "ButtonColor2", C::OnExit},
    {240, "ChartCon1 back wall and legend", "", "ButtonColor4", C::OnExit},
    {241, "ChartCon1 grid and band lines", "", "ButtonColor5", C::OnExit},
    {248, "Series4 start", "Series24", "ButtonColor14", C::OnExit},
    {249, "Series4 middle", "Series24", "ButtonColor15", C::OnExit},
    {250, "Series4 end", "Series24", "ButtonColor16", C::OnExit},
    {254, "ChartCon2 back wall and legend", "", "ButtonColor18", C::OnExit},
    {255, "ChartCon2 grid and band lines", "", "ButtonColor17", C::OnExit},
    {70, "Series45 F max. ULF", "", "ButtonColor39", C::OnExit},
    {251, "Series5 F max. VLF", "", "ButtonColor13", C::OnExit},
    {252, "Series7 F max. LF", "", "ButtonColor12", C::OnExit},
    {253, "Series8 F max. HF", "", "ButtonColor11", C::OnExit},
    {71, "Series46 F max. VHF", "", "ButtonColor37", C::OnExit},
    {256, "Series17 tachogram overlay", "Series57", "ButtonColor19", C::OnExit},
    {72, "Series47 ULF Power", "Series49", "ButtonColor41", C::OnExit},
    {257, "Series9 VLF Power", "Series19", "ButtonColor23", C::OnExit},
    {258, "Series10 LF Power", "Series20", "ButtonColor22", C::OnExit},
    {259, "Series11 HF Power", "Series21", "ButtonColor21", C::OnExit},
    {73, "Series48 VHF Power", "Series50", "ButtonColor40", C::OnExit},
    {260, "Series12 Total Power", "", "ButtonColor20", C::OnExit},
    {263, "ChartRRI tachogram (power)", "Series56", "ButtonColor26", C::AtOnce},
    {261, "ChartPower back wall", "ChartRRI", "ButtonColor24", C::AtOnce},
    {262, "ChartPower grid", "ChartRRI", "ButtonColor25", C::AtOnce},
    {74, "Series51 ULF Power", "", "ButtonColor44", C::OnExit},
    {267, "Series13 VLF Power", "", "ButtonColor31", C::OnExit},
    {268, "Series14 LF Power", "", "ButtonColor30", C::OnExit},
    {269, "Series15 HF Power", "", "ButtonColor29", C::OnExit},
    {75, "Series52 VHF Power", "", "ButtonColor43", C::OnExit},
    {266, "ChartRRI tachogram (stacked)", "Series56", "ButtonColor32", C::AtOnce},
    {264, "ChartArea back wall", "ChartRRI", "ButtonColor27", C::AtOnce},
    {265, "ChartArea grid", "ChartRRI", "ButtonColor28", C::AtOnce},
    {273, "Series16 LF/HF", "", "ButtonColor36", C::OnExit},
    {283, "Series58 LF/(LF+HF)", "", "ButtonColor47", C::OnExit},
    {284, "Series59 HF/(LF+HF)", "", "ButtonColor48", C::OnExit},
    {278, "Series53 CCVLF", "", "ButtonColor45", C::OnExit},
    {279, "Series54 CCVHF", "", "ButtonColor46", C::OnExit},
    {272, "ChartRRI tachogram (results)", "Series56", "ButtonColor35", C::AtOnce},
    {270, "ChartLFHF back wall", "ChartRRI", "ButtonColor33", C::AtOnce},
    {271, "ChartLFHF grid", "ChartRRI", "ButtonColor34", C::AtOnce},
    {288, "Series60 SD1", "", "ButtonColor51", C::OnExit},
    {289, "Series61 SD2", "", "ButtonColor56", C::OnExit},
    {290, "Series62 SD1/SD2", "", "ButtonColor52", C::OnExit},
    {291, "Series63 CSI", "", "ButtonColor53", C::OnExit},
    {292, "Series64 CVI", "", "ButtonColor55", C::OnExit},
    {285, "ChartRRI tachogram (Poincare)", "Series56", "ButtonColor54", C::AtOnce},
    {286, "ChartPc back wall", "ChartRRI", "ButtonColor49", C::AtOnce},
    {287, "ChartPc grid", "ChartRRI", "ButtonColor50", C::AtOnce},
});
}  // namespace

std::span<const TFControlBinding> TFControlBindings() { return Controls; }

const TFControlBinding* FindTFControl(const std::string& control) {
  for (const auto& b : Controls)
    if (control == b.Control) return &b;
  return nullptr;
}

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
  return std::clamp<int32_t>(v, b.Min, b.Max);
}

TFControlStates RestoreTFControls(const PreferenceTable& common) {
  TFControlStates s;
  for (const auto& b : Controls)
    s[b.Control] = RestoredValue(b, common[static_cast<std::size_t>(b.Slot)]);
  return s;
}

void SaveTFControls(const TFControlStates& states, PreferenceTable& common) {
  for (const auto& b : Controls) {
    if (b.Saving == S::RestoreOnly) continue;
    const auto it = states.find(b.Control);
    if (it == states.end()) continue;
    common[static_cast<std::size_t>(b.Slot)] =
        b.Kind == K::Check ? (it->second ? 1 : 0) : it->second;
  }
}

std::span<const TFColourBinding> TFColourBindings() { return Colours; }

const TFColourBinding* FindTFColourByButton(const std::string& button) {
  for (const auto& b : Colours)
    if (button == b.Button) return &b;
  return nullptr;
}

bool TFColourButtonAlwaysEnabled(const std::string& button) {
  static const std::set<std::string> always = {"ButtonColor37", "ButtonColor39", "ButtonColor43",
                                               "ButtonColor44", "ButtonColor57", "ButtonColor58",
                                               "ButtonColor59", "ButtonColor60"};
  return always.count(button) > 0;
}

bool TFColourButtonEnabled(const std::string& button, int preferenceSet) {
  return preferenceSet == 3 || TFColourButtonAlwaysEnabled(button);
}

void TFColourState::Load(const PreferenceTable& preset) {
  for (const auto& b : Colours)
    Colour[b.Slot] = static_cast<uint32_t>(preset[static_cast<std::size_t>(b.Slot)]);
}

void TFColourState::Choose(const TFColourBinding& b, uint32_t colour, int preferenceSet,
                           PreferenceTable& custom) {
  Colour[b.Slot] = colour;
  if (preferenceSet == 3 && b.Saving == C::AtOnce)
    custom[static_cast<std::size_t>(b.Slot)] = static_cast<int32_t>(colour);
}

void TFColourState::Save(int preferenceSet, PreferenceTable& custom) const {
  if (preferenceSet != 3) return;
  for (const auto& b : Colours) {
    if (b.Saving != C::OnExit) continue;
    const auto it = Colour.find(b.Slot);
    if (it != Colour.end())
      custom[static_cast<std::size_t>(b.Slot)] = static_cast<int32_t>(it->second);
  }
}

}  // namespace belvaro
