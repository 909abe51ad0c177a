// The slot map and the rules of the preference sets editor.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>

#include "analysis/core/PreferenceSets.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"

using namespace belvaro;

// Each SlotMap entry is one editor control: its page, its slot, its control name, its kind, its
// label and, for a pattern, the colour slot it sits beside.
TEST(PreferenceSets, SlotMapIsConsistent) {
  std::set<std::string> controls;
  for (const auto& c : SlotMap()) {
    // The second member of insert's result is false for a control already seen, so a duplicate
    // name fails here.
    EXPECT_TRUE(controls.insert(c.Control).second) << c.Control;
    EXPECT_GE(c.Slot, 1);
    // PreferenceSlots is the highest slot number, and slots are 1-based.
    EXPECT_LE(c.Slot, PreferenceSlots);
    // The system page edits settings keys, not slots, so no control may sit on it.
    EXPECT_NE(c.Page, SystemPreferencePage);
    if (c.Kind == TSlotKind::Pattern) {
      // Beside holds the slot of the colour the pattern fills, so 0 would leave a pattern without
      // its colour.
      EXPECT_NE(c.Beside, 0) << c.Control << " has no colour row";
    }
  }
  // Slot 16 is on two pages: the FFT's "VHF" and the Lomb window's "HF".
  int pagesOf16 = 0;
  // Counts entries, not distinct pages: the FFT and Lomb entries both hold slot 16.
  for (const auto& c : SlotMap()) pagesOf16 += c.Slot == 16;
  EXPECT_EQ(pagesOf16, 2);
  // PageSlots returns one entry per control of the page. Page 6 has 26 controls in the expected
  // table below, from slot 15 to slot 173.
  EXPECT_EQ(PageSlots(6).size(), 26u);
  // The system page holds no slots.
  EXPECT_TRUE(PageSlots(SystemPreferencePage).empty());
}

// The preference files keep their numbers: every control of the editor edits
// the slot it always edited, and every slot name stands for the line of the
// files it always stood for.
TEST(PreferenceSets, SlotMapKeepsTheFilesNumbers) {
  // The fields are, in order: page, slot, control name, kind, label and beside. The order of
  // entries matters, because the map is compared index by index. Control names need not match slot
  // numbers (Edit37 edits slot 24). No entry has page 4, the page that the dialog test captions
  // System Settings.
  const TSlotControl expected[] = {{1, 1, "Edit1", TSlotKind::Colour, "&Plot", 0},
                                   {1, 2, "Edit2", TSlotKind::Colour, "Pa&nel", 0},
                                   {1, 3, "Edit3", TSlotKind::Colour, "Plot&Back", 0},
                                   {1, 4, "Edit4", TSlotKind::Colour, "&Grid", 0},
                                   {1, 5, "Edit5", TSlotKind::Colour, "&Axis", 0},
                                   {1, 7, "Edit7", TSlotKind::Colour, "Marker1", 0},
                                   {1, 8, "Edit8", TSlotKind::Colour, "Marker2", 0},
                                   {1, 9, "Edit9", TSlotKind::Colour, "&Cursor", 0},
                                   {1, 10, "CheckBox1", TSlotKind::Flag, "No B&ack", 0},
                                   {1, 11, "CheckBox2", TSlotKind::Flag, "Gradient &Visible", 0},
                                   {1, 18, "Edit18", TSlotKind::Colour, "Segment", 0},
                                   {1, 24, "Edit37", TSlotKind::Colour, "Event m.", 0},
                                   {1, 46, "ComboBox1", TSlotKind::Direction, "Direction:", 0},
                                   {1, 47, "CheckDebelina", TSlotKind::Flag, "Wider Pen", 0},
                                   {1, 48, "Edit48", TSlotKind::Colour, "End Color", 0},
                                   {2, 20, "SPanelEdit", TSlotKind::Colour, "Panel", 0},
                                   {2, 21, "SGridEdit", TSlotKind::Colour, "Subtitles Back", 0},
                                   {2, 22, "STitleEdit", TSlotKind::Colour, "Title", 0},
                                   {2, 23, "SResults1Edit", TSlotKind::Colour, "Results", 0},
                                   {3, 39, "CheckSGWP", TSlotKind::Flag, "Wide Lines", 0},
                                   {3, 40, "CheckSGNB", TSlotKind::Flag, "No B&ack", 0},
                                   {3, 41, "CheckSGGV", TSlotKind::Flag, "Gradient &Visible", 0},
                                   {3, 99, "CheckSGPS", TSlotKind::Flag, "Large Points", 0},
                                   {3, 100, "Edit49", TSlotKind::Colour, "rmssd", 0},
                                   {3, 101, "Edit50", TSlotKind::Colour, "pNN", 0},
                                   {3, 102, "Edit102", TSlotKind::Colour, "Plot&Back", 0},
                                   {3, 103, "Edit103", TSlotKind::Colour, "Pa&nel", 0},
                                   {3, 104, "Edit104", TSlotKind::Colour, "End Color", 0},
                                   {3, 105, "ComboSGGrad", TSlotKind::Direction, "Direction:", 0},
                                   {3, 106, "Edit106", TSlotKind::Colour, "m", 0},
                                   {3, 107, "Edit107", TSlotKind::Colour, "m + std", 0},
                                   {3, 108, "Edit108", TSlotKind::Colour, "m +/- std", 0},
                                   {3, 109, "Edit109", TSlotKind::Colour, "Time D.", 0},
                                   {3, 110, "Edit110", TSlotKind::Colour, "Segment", 0},
                                   {3, 111, "Edit111", TSlotKind::Colour, "&Cursor", 0},
                                   {3, 112, "Edit112", TSlotKind::Colour, "&Grid", 0},
                                   {3, 113, "Edit113", TSlotKind::Colour, "&Axis", 0},
                                   {3, 114, "Edit114", TSlotKind::Colour, "&Title", 0},
                                   {3, 116, "Edit116", TSlotKind::Colour, "&std", 0},
                                   {5, 147, "Edit147", TSlotKind::Colour, "Plot&Back", 0},
                                   {5, 148, "Edit148", TSlotKind::Colour, "Pa&nel", 0},
                                   {5, 149, "Edit149", TSlotKind::Colour, "End Color", 0},
                                   {5, 150, "Edit150", TSlotKind::Colour, "Bar Plot", 0},
                                   {5, 151, "Edit151", TSlotKind::Colour, "Line Plot", 0},
                                   {5, 152, "Edit152", TSlotKind::Colour, "Gauss", 0},
                                   {5, 153, "Edit153", TSlotKind::Colour, "Stat.", 0},
                                   {5, 154, "Edit154", TSlotKind::Colour, "&Cursor", 0},
                                   {5, 155, "Edit155", TSlotKind::Colour, "&Grid", 0},
                                   {5, 156, "Edit156", TSlotKind::Colour, "&Axis", 0},
                                   {5, 157, "Edit157", TSlotKind::Colour, "&Title", 0},
                                   {5, 158, "ComboHGrad", TSlotKind::Direction, "Direction:", 0},
                                   {5, 159, "CheckHNB", TSlotKind::Flag, "No B&ack", 0},
                                   {5, 160, "CheckHGV", TSlotKind::Flag, "Gradient &Visible", 0},
                                   {5, 161, "CheckHWP", TSlotKind::Flag, "Wider Plot Line", 0},
                                   {5, 162, "CheckRG", TSlotKind::Flag, "Rect. Gradient", 0},
                                   {5, 163, "CheckPV", TSlotKind::Flag, "Stairs", 0},
                                   {5, 164, "CheckHWG", TSlotKind::Flag, "Wider Gauss Line", 0},
                                   {5, 165, "ComboPattern", TSlotKind::Pattern, "Pattern:", 150},
                                   {6, 15, "Edit46", TSlotKind::Colour, "ULF", 0},
                                   {6, 16, "Edit47", TSlotKind::Colour, "VHF", 0},
                                   {6, 25, "ComboArea4", TSlotKind::Pattern, "Pattern:", 16},
                                   {6, 31, "ComboArea0", TSlotKind::Pattern, "Pattern:", 15},
                                   {6, 78, "Edit78", TSlotKind::Colour, "Line Plot", 0},
                                   {6, 79, "Edit79", TSlotKind::Colour, "Pa&nel", 0},
                                   {6, 80, "Edit80", TSlotKind::Colour, "Plot&Back", 0},
                                   {6, 81, "Edit81", TSlotKind::Colour, "&Grid", 0},
                                   {6, 82, "Edit82", TSlotKind::Colour, "&Axis", 0},
                                   {6, 83, "Edit83", TSlotKind::Colour, "&Title", 0},
                                   {6, 84, "Edit84", TSlotKind::Colour, "&Cursor", 0},
                                   {6, 86, "Edit86", TSlotKind::Colour, "End Color", 0},
                                   {6, 87, "Edit87", TSlotKind::Colour, "Bar Plot", 0},
                                   {6, 88, "Edit88", TSlotKind::Colour, "VLF", 0},
                                   {6, 89, "Edit89", TSlotKind::Colour, "LF", 0},
                                   {6, 90, "Edit90", TSlotKind::Colour, "HF", 0},
                                   {6, 92, "Edit92", TSlotKind::Colour, "Foot", 0},
                                   {6, 93, "CheckFNB", TSlotKind::Flag, "No B&ack", 0},
                                   {6, 94, "CheckFGV", TSlotKind::Flag, "Gradient &Visible", 0},
                                   {6, 95, "CheckFWP", TSlotKind::Flag, "Wider Plot Line", 0},
                                   {6, 96, "ComboFGrad", TSlotKind::Direction, "Direction:", 0},
                                   {6, 97, "Edit97", TSlotKind::Colour, "Smooth", 0},
                                   {6, 98, "CheckFWS", TSlotKind::Flag, "Wider Smooth Line", 0},
                                   {6, 171, "ComboArea1", TSlotKind::Pattern, "Pattern:", 88},
                                   {6, 172, "ComboArea2", TSlotKind::Pattern, "Pattern:", 89},
                                   {6, 173, "ComboArea3", TSlotKind::Pattern, "Pattern:", 90},
                                   {7, 117, "Edit117", TSlotKind::Colour, "Plot&Back", 0},
                                   {7, 118, "Edit118", TSlotKind::Colour, "Pa&nel", 0},
                                   {7, 119, "Edit119", TSlotKind::Colour, "End Color", 0},
                                   {7, 120, "Edit120", TSlotKind::Colour, "Trend", 0},
                                   {7, 121, "Edit121", TSlotKind::Colour, "Sg. Trend", 0},
                                   {7, 122, "Edit122", TSlotKind::Colour, "Time D.", 0},
                                   {7, 123, "Edit123", TSlotKind::Colour, "Segment", 0},
                                   {7, 124, "Edit124", TSlotKind::Colour, "&Cursor", 0},
                                   {7, 125, "Edit125", TSlotKind::Colour, "&Grid", 0},
                                   {7, 126, "Edit126", TSlotKind::Colour, "&Axis", 0},
                                   {7, 127, "Edit127", TSlotKind::Colour, "&Title", 0},
                                   {7, 128, "ComboTGrad", TSlotKind::Direction, "Direction:", 0},
                                   {7, 129, "CheckTNB", TSlotKind::Flag, "No B&ack", 0},
                                   {7, 130, "CheckTGV", TSlotKind::Flag, "Gradient &Visible", 0},
                                   {7, 131, "CheckTWP", TSlotKind::Flag, "Wider Plot Line", 0},
                                   {7, 140, "Edit140", TSlotKind::Colour, "Zoomed", 0},
                                   {8, 17, "Edit76", TSlotKind::Colour, "ULF", 0},
                                   {8, 19, "Edit74", TSlotKind::Colour, "VHF", 0},
                                   {8, 30, "ComboArea4AR", TSlotKind::Pattern, "Pattern:", 19},
                                   {8, 42, "ComboArea0AR", TSlotKind::Pattern, "Pattern:", 17},
                                   {8, 198, "Edit10", TSlotKind::Colour, "Line Plot", 0},
                                   {8, 199, "Edit24", TSlotKind::Colour, "Foot", 0},
                                   {8, 200, "Edit20", TSlotKind::Colour, "VLF", 0},
                                   {8, 201, "Edit22", TSlotKind::Colour, "LF", 0},
                                   {8, 202, "Edit44", TSlotKind::Colour, "HF", 0},
                                   {8, 203, "Edit19", TSlotKind::Colour, "&Cursor", 0},
                                   {8, 204, "Edit11", TSlotKind::Colour, "&Grid", 0},
                                   {8, 205, "Edit12", TSlotKind::Colour, "&Axis", 0},
                                   {8, 206, "Edit64", TSlotKind::Colour, "&Title", 0},
                                   {8, 207, "Edit17", TSlotKind::Colour, "Plot&Back", 0},
                                   {8, 208, "Edit14", TSlotKind::Colour, "Pa&nel", 0},
                                   {8, 209, "Edit21", TSlotKind::Colour, "End Color", 0},
                                   {8, 210, "CheckARNB", TSlotKind::Flag, "No B&ack", 0},
                                   {8, 211, "CheckARGV", TSlotKind::Flag, "Gradient &Visible", 0},
                                   {8, 212, "CheckARWP", TSlotKind::Flag, "Wider Plot Line", 0},
                                   {8, 213, "ComboArea1AR", TSlotKind::Pattern, "Pattern:", 200},
                                   {8, 214, "ComboArea2AR", TSlotKind::Pattern, "Pattern:", 201},
                                   {8, 215, "ComboArea3AR", TSlotKind::Pattern, "Pattern:", 202},
                                   {8, 216, "ComboARGrad", TSlotKind::Direction, "Direction:", 0},
                                   {9, 51, "Edit28", TSlotKind::Colour, "Plot&Back", 0},
                                   {9, 52, "Edit25", TSlotKind::Colour, "Pa&nel", 0},
                                   {9, 53, "Edit30", TSlotKind::Colour, "End Color", 0},
                                   {9, 54, "Edit26", TSlotKind::Colour, "Points", 0},
                                   {9, 55, "Edit6", TSlotKind::Colour, "Trend", 0},
                                   {9, 56, "Edit29", TSlotKind::Colour, "&Cursor", 0},
                                   {9, 57, "Edit13", TSlotKind::Colour, "&Grid", 0},
                                   {9, 58, "Edit15", TSlotKind::Colour, "&Axis", 0},
                                   {9, 59, "CombosGrad1", TSlotKind::Direction, "Direction:", 0},
                                   {9, 60, "CheckBox3", TSlotKind::Flag, "No B&ack", 0},
                                   {9, 61, "CheckBox4", TSlotKind::Flag, "Gradient &Visible", 0},
                                   {9, 62, "CheckBox5", TSlotKind::Flag, "Wider Trend Line", 0},
                                   {9, 64, "Edit23", TSlotKind::Colour, "P. Border", 0},
                                   {9, 65, "Edit31", TSlotKind::Colour, "SD1", 0},
                                   {9, 66, "Edit32", TSlotKind::Colour, "SD2", 0},
                                   {9, 67, "CheckBox6", TSlotKind::Flag, "Wider SD Line", 0},
                                   {9, 68, "Edit33", TSlotKind::Colour, "Ellipse", 0},
                                   {9, 69, "CheckBox7", TSlotKind::Flag, "Wider Ellipse Line", 0},
                                   {10, 220, "Edit40", TSlotKind::Colour, "Plot&Back", 0},
                                   {10, 222, "Edit43", TSlotKind::Colour, "Panel", 0},
                                   {10, 226, "Edit41", TSlotKind::Colour, "&Zoom Border", 0},
                                   {10, 227, "Edit34", TSlotKind::Colour, "&Grid", 0},
                                   {10, 228, "Edit35", TSlotKind::Colour, "&Axis", 0},
                                   {10, 229, "Edit36", TSlotKind::Colour, "Zoom &Area", 0},
                                   {10, 230, "Edit39", TSlotKind::Colour, "Original Data", 0},
                                   {10, 231, "Edit38", TSlotKind::Colour, "Modified Data", 0},
                                   {10, 232, "CheckDEWP", TSlotKind::Flag, "Wider Plot Lines", 0},
                                   {10, 233, "CheckDEWS", TSlotKind::Flag, "Wider Point Size", 0},
                                   {10, 234, "Edit42", TSlotKind::Colour, "Data Point Border", 0},
                                   {10, 235, "Edit27", TSlotKind::Colour, "Data Point Area", 0},
                                   {11, 166, "Edit65", TSlotKind::Colour, "&Title", 0},
                                   {11, 174, "Edit51", TSlotKind::Colour, "Line Plot", 0},
                                   {11, 175, "Edit58", TSlotKind::Colour, "Foot", 0},
                                   {11, 176, "Edit59", TSlotKind::Colour, "&Cursor", 0},
                                   {11, 177, "Edit60", TSlotKind::Colour, "&Grid", 0},
                                   {11, 178, "Edit61", TSlotKind::Colour, "&Axis", 0},
                                   {11, 179, "Edit56", TSlotKind::Colour, "Plot&Back", 0},
                                   {11, 180, "Edit52", TSlotKind::Colour, "Pa&nel", 0},
                                   {11, 181, "Edit53", TSlotKind::Colour, "End Color", 0},
                                   {11, 183, "Edit54", TSlotKind::Colour, "VLF", 0},
                                   {11, 184, "Edit57", TSlotKind::Colour, "LF", 0},
                                   {11, 185, "Edit62", TSlotKind::Colour, "HF", 0},
                                   {11, 187, "CheckCZFNB", TSlotKind::Flag, "No B&ack", 0},
                                   {11, 188, "CheckCZFGV", TSlotKind::Flag, "Gradient &Visible", 0},
                                   {11, 189, "CheckCZFWP", TSlotKind::Flag, "Wider Plot Line", 0},
                                   {11, 191, "ComboArea1CZF", TSlotKind::Pattern, "Pattern:", 183},
                                   {11, 192, "ComboArea2CZF", TSlotKind::Pattern, "Pattern:", 184},
                                   {11, 193, "ComboArea3CZF", TSlotKind::Pattern, "Pattern:", 185},
                                   {11, 195, "ComboCZFGrad", TSlotKind::Direction, "Direction:", 0},
                                   {12, 12, "Edit77", TSlotKind::Colour, "ULF", 0},
                                   {12, 13, "Edit70", TSlotKind::Colour, "VLF", 0},
                                   {12, 14, "Edit71", TSlotKind::Colour, "LF", 0},
                                   {12, 16, "Edit72", TSlotKind::Colour, "HF", 0},
                                   {12, 27, "Edit75", TSlotKind::Colour, "VHF", 0},
                                   {12, 28, "Edit16", TSlotKind::Colour, "Line Plot", 0},
                                   {12, 29, "Edit67", TSlotKind::Colour, "&Cursor", 0},
                                   {12, 132, "ComboArea0LO", TSlotKind::Pattern, "Pattern:", 12},
                                   {12, 133, "ComboArea1LO", TSlotKind::Pattern, "Pattern:", 13},
                                   {12, 134, "ComboArea2LO", TSlotKind::Pattern, "Pattern:", 14},
                                   {12, 135, "ComboArea3LO", TSlotKind::Pattern, "Pattern:", 16},
                                   {12, 136, "ComboArea4LO", TSlotKind::Pattern, "Pattern:", 27},
                                   {12, 217, "Edit66", TSlotKind::Colour, "Plot&Back", 0},
                                   {12, 218, "Edit63", TSlotKind::Colour, "Pa&nel", 0},
                                   {12, 219, "Edit68", TSlotKind::Colour, "End Color", 0},
                                   {12, 236, "Edit55", TSlotKind::Colour, "&Axis", 0},
                                   {12, 237, "Edit45", TSlotKind::Colour, "&Grid", 0},
                                   {12, 238, "Edit73", TSlotKind::Colour, "&Title", 0},
                                   {12, 239, "Edit69", TSlotKind::Colour, "Foot", 0},
                                   {12, 281, "CheckLOWP", TSlotKind::Flag, "Wider Plot Line", 0},
                                   {12, 282, "CheckLONB", TSlotKind::Flag, "No B&ack", 0},
                                   {12, 293, "CheckLOGV", TSlotKind::Flag, "Gradient &Visible", 0},
                                   {12, 294, "ComboLOGrad", TSlotKind::Direction, "Direction:", 0},
                                   {12, 295, "CheckLOWS", TSlotKind::Flag, "Wider Smooth Line", 0},
                                   {12, 296, "Edit85", TSlotKind::Colour, "Smooth", 0}};
  // The map is taken once so that the size check and the loop read the same sequence.
  const auto map = SlotMap();
  // The sizes must match before the loop indexes both tables.
  ASSERT_EQ(map.size(), std::size(expected));
  for (std::size_t i = 0; i < map.size(); ++i) {
    // a is the entry produced, and e is the entry expected at the same position.
    const TSlotControl& a = map[i];
    const TSlotControl& e = expected[i];
    // Each failure streams the expected control name, so a shifted entry shows which control
    // moved.
    EXPECT_EQ(a.Page, e.Page) << e.Control;
    EXPECT_EQ(a.Slot, e.Slot) << e.Control;
    // STREQ compares the texts, not the pointers.
    EXPECT_STREQ(a.Control, e.Control);
    EXPECT_EQ(a.Kind, e.Kind) << e.Control;
    // The label is compared too, so the editor's visible text cannot drift from its slot.
    EXPECT_STREQ(a.Label, e.Label) << e.Control;
    // For a pattern, Beside names its colour; for example, ComboPattern on slot 165 sits beside
    // slot 150, the Bar Plot colour. Every other kind holds 0.
    EXPECT_EQ(a.Beside, e.Beside) << e.Control;
  }
}

// Each map ties a qualified name, held as text in TSlotName::Name, to its line in the files.
// Preset names point into the three set tables and common names into the common table, so one
// number may appear in both maps.
TEST(PreferenceSets, SlotNamesKeepTheFilesNumbers) {
  // Preset names: slot 16 appears twice (Preset::FFT::VHF and Preset::Lomb::HF). The uniqueness
  // check below runs over common names only.
  const std::map<std::string, int> preset = {
      {"Preset::Tachogram::Plot", 1},
      {"Preset::Tachogram::Panel", 2},
      {"Preset::Tachogram::PlotBack", 3},
      {"Preset::Tachogram::Grid", 4},
      {"Preset::Tachogram::Axis", 5},
      {"Preset::Tachogram::Marker1", 7},
      {"Preset::Tachogram::Marker2", 8},
      {"Preset::Tachogram::Cursor", 9},
      {"Preset::Tachogram::NoBack", 10},
      {"Preset::Tachogram::GradientVisible", 11},
      {"Preset::Tachogram::Segment", 18},
      {"Preset::Tachogram::EventMarker", 24},
      {"Preset::Tachogram::GradientDirection", 46},
      {"Preset::Tachogram::WiderPen", 47},
      {"Preset::Tachogram::EndColor", 48},
      {"Preset::Statistics::Panel", 20},
      {"Preset::Statistics::SubtitlesBack", 21},
      {"Preset::Statistics::Title", 22},
      {"Preset::Statistics::Results", 23},
      {"Preset::SegmentedStatistics::WideLines", 39},
      {"Preset::SegmentedStatistics::NoBack", 40},
      {"Preset::SegmentedStatistics::GradientVisible", 41},
      {"Preset::SegmentedStatistics::LargePoints", 99},
      {"Preset::SegmentedStatistics::Rmssd", 100},
      {"Preset::SegmentedStatistics::PNN", 101},
      {"Preset::SegmentedStatistics::PlotBack", 102},
      {"Preset::SegmentedStatistics::Panel", 103},
      {"Preset::SegmentedStatistics::EndColor", 104},
      {"Preset::SegmentedStatistics::GradientDirection", 105},
      {"Preset::SegmentedStatistics::Mean", 106},
      {"Preset::SegmentedStatistics::MeanPlusStd", 107},
      {"Preset::SegmentedStatistics::MeanPlusMinusStd", 108},
      {"Preset::SegmentedStatistics::TimeDiagram", 109},
      {"Preset::SegmentedStatistics::Segment", 110},
      {"Preset::SegmentedStatistics::Cursor", 111},
      {"Preset::SegmentedStatistics::Grid", 112},
      {"Preset::SegmentedStatistics::Axis", 113},
      {"Preset::SegmentedStatistics::Title", 114},
      {"Preset::SegmentedStatistics::Std", 116},
      {"Preset::Histogram::PlotBack", 147},
      {"Preset::Histogram::Panel", 148},
      {"Preset::Histogram::EndColor", 149},
      {"Preset::Histogram::BarPlot", 150},
      {"Preset::Histogram::LinePlot", 151},
      {"Preset::Histogram::Gauss", 152},
      {"Preset::Histogram::StatisticsBox", 153},
      {"Preset::Histogram::Cursor", 154},
      {"Preset::Histogram::Grid", 155},
      {"Preset::Histogram::Axis", 156},
      {"Preset::Histogram::Title", 157},
      {"Preset::Histogram::GradientDirection", 158},
      {"Preset::Histogram::NoBack", 159},
      {"Preset::Histogram::GradientVisible", 160},
      {"Preset::Histogram::WiderPlotLine", 161},
      {"Preset::Histogram::RectGradient", 162},
      {"Preset::Histogram::Stairs", 163},
      {"Preset::Histogram::WiderGaussLine", 164},
      {"Preset::Histogram::BarPlotPattern", 165},
      {"Preset::FFT::ULF", 15},
      {"Preset::FFT::VHF", 16},
      {"Preset::FFT::VHFPattern", 25},
      {"Preset::FFT::ULFPattern", 31},
      {"Preset::FFT::LinePlot", 78},
      {"Preset::FFT::Panel", 79},
      {"Preset::FFT::PlotBack", 80},
      {"Preset::FFT::Grid", 81},
      {"Preset::FFT::Axis", 82},
      {"Preset::FFT::Title", 83},
      {"Preset::FFT::Cursor", 84},
      {"Preset::FFT::EndColor", 86},
      {"Preset::FFT::BarPlot", 87},
      {"Preset::FFT::VLF", 88},
      {"Preset::FFT::LF", 89},
      {"Preset::FFT::HF", 90},
      {"Preset::FFT::Foot", 92},
      {"Preset::FFT::NoBack", 93},
      {"Preset::FFT::GradientVisible", 94},
      {"Preset::FFT::WiderPlotLine", 95},
      {"Preset::FFT::GradientDirection", 96},
      {"Preset::FFT::Smooth", 97},
      {"Preset::FFT::WiderSmoothLine", 98},
      {"Preset::FFT::VLFPattern", 171},
      {"Preset::FFT::LFPattern", 172},
      {"Preset::FFT::HFPattern", 173},
      {"Preset::Trend::PlotBack", 117},
      {"Preset::Trend::Panel", 118},
      {"Preset::Trend::EndColor", 119},
      {"Preset::Trend::Trend", 120},
      {"Preset::Trend::SegmentTrend", 121},
      {"Preset::Trend::TimeDiagram", 122},
      {"Preset::Trend::Segment", 123},
      {"Preset::Trend::Cursor", 124},
      {"Preset::Trend::Grid", 125},
      {"Preset::Trend::Axis", 126},
      {"Preset::Trend::Title", 127},
      {"Preset::Trend::GradientDirection", 128},
      {"Preset::Trend::NoBack", 129},
      {"Preset::Trend::GradientVisible", 130},
      {"Preset::Trend::WiderPlotLine", 131},
      {"Preset::Trend::Zoomed", 140},
      {"Preset::AR::ULF", 17},
      {"Preset::AR::VHF", 19},
      {"Preset::AR::VHFPattern", 30},
      {"Preset::AR::ULFPattern", 42},
      {"Preset::AR::LinePlot", 198},
      {"Preset::AR::Foot", 199},
      {"Preset::AR::VLF", 200},
      {"Preset::AR::LF", 201},
      {"Preset::AR::HF", 202},
      {"Preset::AR::Cursor", 203},
      {"Preset::AR::Grid", 204},
      {"Preset::AR::Axis", 205},
      {"Preset::AR::Title", 206},
      {"Preset::AR::PlotBack", 207},
      {"Preset::AR::Panel", 208},
      {"Preset::AR::EndColor", 209},
      {"Preset::AR::NoBack", 210},
      {"Preset::AR::GradientVisible", 211},
      {"Preset::AR::WiderPlotLine", 212},
      {"Preset::AR::VLFPattern", 213},
      {"Preset::AR::LFPattern", 214},
      {"Preset::AR::HFPattern", 215},
      {"Preset::AR::GradientDirection", 216},
      {"Preset::Scatterogram::PlotBack", 51},
      {"Preset::Scatterogram::Panel", 52},
      {"Preset::Scatterogram::EndColor", 53},
      {"Preset::Scatterogram::Points", 54},
      {"Preset::Scatterogram::Trend", 55},
      {"Preset::Scatterogram::Cursor", 56},
      {"Preset::Scatterogram::Grid", 57},
      {"Preset::Scatterogram::Axis", 58},
      {"Preset::Scatterogram::GradientDirection", 59},
      {"Preset::Scatterogram::NoBack", 60},
      {"Preset::Scatterogram::GradientVisible", 61},
      {"Preset::Scatterogram::WiderTrendLine", 62},
      {"Preset::Scatterogram::PointBorder", 64},
      {"Preset::Scatterogram::SD1", 65},
      {"Preset::Scatterogram::SD2", 66},
      {"Preset::Scatterogram::WiderSDLine", 67},
      {"Preset::Scatterogram::Ellipse", 68},
      {"Preset::Scatterogram::WiderEllipseLine", 69},
      {"Preset::DataEditor::PlotBack", 220},
      {"Preset::DataEditor::Panel", 222},
      {"Preset::DataEditor::ZoomBorder", 226},
      {"Preset::DataEditor::Grid", 227},
      {"Preset::DataEditor::Axis", 228},
      {"Preset::DataEditor::ZoomArea", 229},
      {"Preset::DataEditor::OriginalData", 230},
      {"Preset::DataEditor::ModifiedData", 231},
      {"Preset::DataEditor::WiderPlotLines", 232},
      {"Preset::DataEditor::WiderPointSize", 233},
      {"Preset::DataEditor::DataPointBorder", 234},
      {"Preset::DataEditor::DataPointArea", 235},
      {"Preset::CZF::Title", 166},
      {"Preset::CZF::LinePlot", 174},
      {"Preset::CZF::Foot", 175},
      {"Preset::CZF::Cursor", 176},
      {"Preset::CZF::Grid", 177},
      {"Preset::CZF::Axis", 178},
      {"Preset::CZF::PlotBack", 179},
      {"Preset::CZF::Panel", 180},
      {"Preset::CZF::EndColor", 181},
      {"Preset::CZF::VLF", 183},
      {"Preset::CZF::LF", 184},
      {"Preset::CZF::HF", 185},
      {"Preset::CZF::NoBack", 187},
      {"Preset::CZF::GradientVisible", 188},
      {"Preset::CZF::WiderPlotLine", 189},
      {"Preset::CZF::VLFPattern", 191},
      {"Preset::CZF::LFPattern", 192},
      {"Preset::CZF::HFPattern", 193},
      {"Preset::CZF::GradientDirection", 195},
      {"Preset::Lomb::ULF", 12},
      {"Preset::Lomb::VLF", 13},
      {"Preset::Lomb::LF", 14},
      {"Preset::Lomb::HF", 16},
      {"Preset::Lomb::VHF", 27},
      {"Preset::Lomb::LinePlot", 28},
      {"Preset::Lomb::Cursor", 29},
      {"Preset::Lomb::ULFPattern", 132},
      {"Preset::Lomb::VLFPattern", 133},
      {"Preset::Lomb::LFPattern", 134},
      {"Preset::Lomb::HFPattern", 135},
      {"Preset::Lomb::VHFPattern", 136},
      {"Preset::Lomb::PlotBack", 217},
      {"Preset::Lomb::Panel", 218},
      {"Preset::Lomb::EndColor", 219},
      {"Preset::Lomb::Axis", 236},
      {"Preset::Lomb::Grid", 237},
      {"Preset::Lomb::Title", 238},
      {"Preset::Lomb::Foot", 239},
      {"Preset::Lomb::WiderPlotLine", 281},
      {"Preset::Lomb::NoBack", 282},
      {"Preset::Lomb::GradientVisible", 293},
      {"Preset::Lomb::GradientDirection", 294},
      {"Preset::Lomb::WiderSmoothLine", 295},
      {"Preset::Lomb::Smooth", 296},
      {"Preset::Tachogram::Title", 6},
      {"Preset::SegmentedStatistics::ShowMeanPlusSD", 34},
      {"Preset::SegmentedStatistics::ShowMean", 35},
      {"Preset::SegmentedStatistics::ShowTachogram", 36},
      {"Preset::SegmentedStatistics::ShowTimeSegments", 37},
      {"Preset::SegmentedStatistics::ShowGrid", 38},
      {"Preset::Histogram::ShowBars", 170},
      {"Preset::DataEditor::GradientDirection", 223},
      {"Preset::DataEditor::NoBack", 224},
      {"Preset::DataEditor::GradientVisible", 225},
      {"Preset::TimeFrequency::FMaxULF", 70},
      {"Preset::TimeFrequency::FMaxVHF", 71},
      {"Preset::TimeFrequency::PowerULF", 72},
      {"Preset::TimeFrequency::PowerVHF", 73},
      {"Preset::TimeFrequency::StackedULF", 74},
      {"Preset::TimeFrequency::StackedVHF", 75},
      {"Preset::TimeFrequency::ContourBackWall", 240},
      {"Preset::TimeFrequency::ContourGrid", 241},
      {"Preset::TimeFrequency::ContourStart", 242},
      {"Preset::TimeFrequency::ContourMiddle", 243},
      {"Preset::TimeFrequency::ContourEnd", 244},
      {"Preset::TimeFrequency::SurfaceFill", 245},
      {"Preset::TimeFrequency::SurfaceRangeMiddle", 246},
      {"Preset::TimeFrequency::SurfaceRangeEnd", 247},
      {"Preset::TimeFrequency::FMaxContourStart", 248},
      {"Preset::TimeFrequency::FMaxContourMiddle", 249},
      {"Preset::TimeFrequency::FMaxContourEnd", 250},
      {"Preset::TimeFrequency::FMaxVLF", 251},
      {"Preset::TimeFrequency::FMaxLF", 252},
      {"Preset::TimeFrequency::FMaxHF", 253},
      {"Preset::TimeFrequency::FMaxBackWall", 254},
      {"Preset::TimeFrequency::FMaxGrid", 255},
      {"Preset::TimeFrequency::FMaxTachogram", 256},
      {"Preset::TimeFrequency::PowerVLF", 257},
      {"Preset::TimeFrequency::PowerLF", 258},
      {"Preset::TimeFrequency::PowerHF", 259},
      {"Preset::TimeFrequency::PowerTotal", 260},
      {"Preset::TimeFrequency::PowerBackWall", 261},
      {"Preset::TimeFrequency::PowerGrid", 262},
      {"Preset::TimeFrequency::PowerTachogram", 263},
      {"Preset::TimeFrequency::StackedBackWall", 264},
      {"Preset::TimeFrequency::StackedGrid", 265},
      {"Preset::TimeFrequency::StackedTachogram", 266},
      {"Preset::TimeFrequency::StackedVLF", 267},
      {"Preset::TimeFrequency::StackedLF", 268},
      {"Preset::TimeFrequency::StackedHF", 269},
      {"Preset::TimeFrequency::ResultsBackWall", 270},
      {"Preset::TimeFrequency::ResultsGrid", 271},
      {"Preset::TimeFrequency::ResultsTachogram", 272},
      {"Preset::TimeFrequency::LFHF", 273},
      {"Preset::TimeFrequency::SurfacePen", 274},
      {"Preset::TimeFrequency::WaterfallFill", 275},
      {"Preset::TimeFrequency::WaterfallPen", 276},
      {"Preset::TimeFrequency::WaterfallLines", 277},
      {"Preset::TimeFrequency::CCVLF", 278},
      {"Preset::TimeFrequency::CCVHF", 279},
      {"Preset::TimeFrequency::LFShare", 283},
      {"Preset::TimeFrequency::HFShare", 284},
      {"Preset::TimeFrequency::PoincareTachogram", 285},
      {"Preset::TimeFrequency::PoincareBackWall", 286},
      {"Preset::TimeFrequency::PoincareGrid", 287},
      {"Preset::TimeFrequency::SD1", 288},
      {"Preset::TimeFrequency::SD2", 289},
      {"Preset::TimeFrequency::SD1SD2", 290},
      {"Preset::TimeFrequency::CSI", 291},
      {"Preset::TimeFrequency::CVI", 292},
  };
  // Common names. Many of their numbers repeat preset numbers, which is allowed because the common
  // file is a table of its own.
  const std::map<std::string, int> common = {
      {"Common::Tachogram::ShowSegments", 1},
      {"Common::Tachogram::CrossHorizontalLine", 2},
      {"Common::Tachogram::ShowGrid", 85},
      {"Common::Tachogram::ClockTimeAxis", 102},
      {"Common::Tachogram::FFTPoints", 205},
      {"Common::Tachogram::FFTPointsRule", 313},
      {"Common::SegmentedStatistics::ShowRMSSD", 4},
      {"Common::SegmentedStatistics::ShowPNN", 5},
      {"Common::SegmentedStatistics::Decimals", 7},
      {"Common::SegmentedStatistics::ShowMeanPlusMinusSD", 9},
      {"Common::SegmentedStatistics::ShowSD", 45},
      {"Common::Trend::ShowWholeTrend", 48},
      {"Common::Trend::ShowSegmentedTrend", 49},
      {"Common::Trend::ShowTachogram", 50},
      {"Common::Trend::ShowTimeSegments", 51},
      {"Common::Trend::ShowGrid", 52},
      {"Common::Trend::ShowZoomedTrend", 53},
      {"Common::Histogram::ClassIntervalHR", 3},
      {"Common::Histogram::ShowLine", 54},
      {"Common::Histogram::ShowGauss", 55},
      {"Common::Histogram::ShowStatistics", 56},
      {"Common::Histogram::ShowGrid", 57},
      {"Common::Histogram::CrossHorizontalLine", 58},
      {"Common::Histogram::ClassIntervalRR", 59},
      {"Common::Histogram::BarWidthPercent", 60},
      {"Common::Scatterogram::PointSize", 91},
      {"Common::Scatterogram::ShowPoints", 92},
      {"Common::Scatterogram::ShowSlope", 93},
      {"Common::Scatterogram::ShowGrid", 94},
      {"Common::Scatterogram::CrossHorizontalLine", 95},
      {"Common::Scatterogram::ShowSDAxes", 97},
      {"Common::Scatterogram::ShowEllipse", 98},
      {"Common::Scatterogram::FileType", 99},
      {"Common::DataEditor::ShowGrid", 106},
      {"Common::Spectral::ShowGrid", 38},
      {"Common::Spectral::CrossHorizontalLine", 39},
      {"Common::Spectral::NuLowLimit", 71},
      {"Common::FFT::XMin", 10},
      {"Common::FFT::XMax", 11},
      {"Common::FFT::AmplitudeYMin", 12},
      {"Common::FFT::AmplitudeYMax", 13},
      {"Common::FFT::SpectrumKind", 14},
      {"Common::FFT::WindowKind", 15},
      {"Common::FFT::ScaleKind", 16},
      {"Common::FFT::LogTypeKind", 17},
      {"Common::FFT::DCDump", 18},
      {"Common::FFT::LogSpanKind", 19},
      {"Common::FFT::ShowBars", 20},
      {"Common::FFT::ShowLine", 21},
      {"Common::FFT::ShowArea", 22},
      {"Common::FFT::XAutomatic", 23},
      {"Common::FFT::AmplitudeYAutomatic", 24},
      {"Common::FFT::RmsYAutomatic", 25},
      {"Common::FFT::PowerYAutomatic", 26},
      {"Common::FFT::RmsYMin", 27},
      {"Common::FFT::RmsYMax", 28},
      {"Common::FFT::PowerYMin", 29},
      {"Common::FFT::PowerYMax", 30},
      {"Common::FFT::ShowSmooth", 42},
      {"Common::FFT::SmoothIndex", 43},
      {"Common::FFT::AreaSource", 44},
      {"Common::FFT::ShowResults", 46},
      {"Common::FFT::NuAmplitudeYMin", 62},
      {"Common::FFT::NuAmplitudeYMax", 63},
      {"Common::FFT::NuRmsYMin", 64},
      {"Common::FFT::NuRmsYMax", 65},
      {"Common::FFT::NuPowerYMin", 66},
      {"Common::FFT::NuPowerYMax", 67},
      {"Common::FFT::NuAmplitudeYAutomatic", 68},
      {"Common::FFT::NuRmsYAutomatic", 69},
      {"Common::FFT::NuPowerYAutomatic", 70},
      {"Common::FFT::FileType", 87},
      {"Common::FFT::ResultsLeft", 89},
      {"Common::FFT::ResultsTop", 90},
      {"Common::AR::YAutomatic", 72},
      {"Common::AR::YMin", 73},
      {"Common::AR::YMax", 74},
      {"Common::AR::NuYAutomatic", 75},
      {"Common::AR::NuYMin", 76},
      {"Common::AR::NuYMax", 77},
      {"Common::AR::XAutomatic", 78},
      {"Common::AR::XMin", 79},
      {"Common::AR::XMax", 80},
      {"Common::AR::ModelOrder", 81},
      {"Common::AR::ShowResults", 82},
      {"Common::AR::ResultsLeft", 83},
      {"Common::AR::ResultsTop", 84},
      {"Common::AR::FileType", 86},
      {"Common::AR::ShowArea", 108},
      {"Common::Lomb::AmplitudeYAutomatic", 290},
      {"Common::Lomb::NuAmplitudeYAutomatic", 291},
      {"Common::Lomb::XAutomatic", 292},
      {"Common::Lomb::AmplitudeYMax", 293},
      {"Common::Lomb::AmplitudeYMin", 294},
      {"Common::Lomb::NuAmplitudeYMax", 295},
      {"Common::Lomb::NuAmplitudeYMin", 296},
      {"Common::Lomb::XMax", 297},
      {"Common::Lomb::XMin", 298},
      {"Common::Lomb::PowerYAutomatic", 299},
      {"Common::Lomb::NuPowerYAutomatic", 300},
      {"Common::Lomb::PowerYMax", 301},
      {"Common::Lomb::PowerYMin", 302},
      {"Common::Lomb::NuPowerYMax", 303},
      {"Common::Lomb::NuPowerYMin", 304},
      {"Common::Lomb::ShowArea", 305},
      {"Common::Lomb::ShowSmooth", 306},
      {"Common::Lomb::SmoothIndex", 307},
      {"Common::Lomb::ShowLine", 308},
      {"Common::Lomb::AreaSource", 309},
      {"Common::CZF::VarianceMax", 47},
      {"Common::CZF::ShowResults", 61},
      {"Common::CZF::ShowArea", 107},
      {"Common::CZF::VarianceMin", 109},
      {"Common::CZF::FrequencyMin", 141},
      {"Common::CZF::FrequencyMax", 155},
      {"Common::CZF::LeftAxisAutomatic", 204},
      {"Common::CZF::BottomAxisAutomatic", 241},
      {"Common::CZF::ShowGrid", 288},
      {"Common::CZF::FileType", 289},
      {"Common::Import::PolarDataFormat", 101},
      {"Common::TimeFrequency::ContourLevels", 111},
      {"Common::TimeFrequency::ContourGrid", 112},
      {"Common::TimeFrequency::SurfaceColourRange", 117},
      {"Common::TimeFrequency::FMaxLevels", 126},
      {"Common::TimeFrequency::FMaxGrid", 130},
      {"Common::TimeFrequency::ContourTimeFit", 131},
      {"Common::TimeFrequency::ContourBands", 147},
      {"Common::TimeFrequency::FMaxBands", 148},
      {"Common::TimeFrequency::PercentScale", 154},
      {"Common::TimeFrequency::Smoothing", 168},
      {"Common::TimeFrequency::SmoothIndex", 169},
      {"Common::TimeFrequency::ResultsColumnLabels", 240},
      {"Common::TimeFrequency::ResultsFileFormat", 255},
      {"Common::TimeFrequency::ExportFileFormat", 256},
      {"Common::TimeFrequency::PowerGrid", 310},
      {"Common::TimeFrequency::SegmentsArea", 311},
      {"Common::TimeFrequency::SegmentsLFHF", 312},
      {"Common::TimeFrequency::WaterfallAngle", 162},
      {"Common::TimeFrequency::WaterfallDepth", 118},
      {"Common::TimeFrequency::WaterfallZoom", 161},
      {"Common::TimeFrequency::WaterfallElevation", 119},
      {"Common::TimeFrequency::WaterfallRotation", 120},
      {"Common::TimeFrequency::WaterfallOrthogonal", 116},
      {"Common::TimeFrequency::WaterfallFillVisible", 163},
      {"Common::TimeFrequency::WaterfallPenVisible", 164},
      {"Common::TimeFrequency::WaterfallPenThick", 165},
      {"Common::TimeFrequency::WaterfallLinesVisible", 166},
      {"Common::TimeFrequency::WaterfallLinesThick", 167},
      {"Common::TimeFrequency::SurfaceAngle", 159},
      {"Common::TimeFrequency::SurfaceZoom", 158},
      {"Common::TimeFrequency::SurfaceRotation", 157},
      {"Common::TimeFrequency::SurfaceElevation", 156},
      {"Common::TimeFrequency::SurfaceDepth", 115},
      {"Common::TimeFrequency::SurfaceOrthogonal", 160},
      {"Common::TimeFrequency::SurfaceSides", 114},
      {"Common::TimeFrequency::ContourColourSteps", 110},
      {"Common::TimeFrequency::ContourNoSteps", 113},
      {"Common::TimeFrequency::FMaxContour", 123},
      {"Common::TimeFrequency::FMaxShowULF", 257},
      {"Common::TimeFrequency::FMaxShowVLF", 127},
      {"Common::TimeFrequency::FMaxShowLF", 128},
      {"Common::TimeFrequency::FMaxShowHF", 129},
      {"Common::TimeFrequency::FMaxShowVHF", 258},
      {"Common::TimeFrequency::FMaxPoints", 121},
      {"Common::TimeFrequency::FMaxMarks", 122},
      {"Common::TimeFrequency::FMaxThick", 140},
      {"Common::TimeFrequency::FMaxTachogramScale", 124},
      {"Common::TimeFrequency::FMaxTachogram", 125},
      {"Common::TimeFrequency::PowerShowULF", 259},
      {"Common::TimeFrequency::PowerShowVLF", 136},
      {"Common::TimeFrequency::PowerShowLF", 135},
      {"Common::TimeFrequency::PowerShowHF", 134},
      {"Common::TimeFrequency::PowerShowVHF", 260},
      {"Common::TimeFrequency::PowerShowTotal", 133},
      {"Common::TimeFrequency::PowerPoints", 137},
      {"Common::TimeFrequency::PowerMarks", 138},
      {"Common::TimeFrequency::PowerThick", 139},
      {"Common::TimeFrequency::PowerTachogram", 132},
      {"Common::TimeFrequency::PowerSegments", 6},
      {"Common::TimeFrequency::StackedShowULF", 243},
      {"Common::TimeFrequency::StackedShowVLF", 146},
      {"Common::TimeFrequency::StackedShowLF", 145},
      {"Common::TimeFrequency::StackedShowHF", 144},
      {"Common::TimeFrequency::StackedShowVHF", 244},
      {"Common::TimeFrequency::StackedGrid", 142},
      {"Common::TimeFrequency::StackedTachogram", 143},
      {"Common::TimeFrequency::ResultsShowLFHF", 245},
      {"Common::TimeFrequency::ResultsShowLFShare", 251},
      {"Common::TimeFrequency::ResultsShowHFShare", 252},
      {"Common::TimeFrequency::ResultsShowCCVLF", 246},
      {"Common::TimeFrequency::ResultsShowCCVHF", 247},
      {"Common::TimeFrequency::ResultsPoints", 151},
      {"Common::TimeFrequency::ResultsMarks", 152},
      {"Common::TimeFrequency::ResultsThick", 153},
      {"Common::TimeFrequency::ResultsGrid", 149},
      {"Common::TimeFrequency::ResultsTachogram", 150},
      {"Common::TimeFrequency::PoincareShowSD1", 263},
      {"Common::TimeFrequency::PoincareShowSD2", 264},
      {"Common::TimeFrequency::PoincareShowSD1SD2", 265},
      {"Common::TimeFrequency::PoincareShowCSI", 266},
      {"Common::TimeFrequency::PoincareShowCVI", 267},
      {"Common::TimeFrequency::PoincarePoints", 268},
      {"Common::TimeFrequency::PoincareMarks", 269},
      {"Common::TimeFrequency::PoincareThick", 270},
      {"Common::TimeFrequency::PoincareGrid", 261},
      {"Common::TimeFrequency::PoincareTachogram", 262},
      {"Common::TimeFrequency::PoincareSegments", 280},
      {"Common::TimeFrequency::Graph1", 200},
      {"Common::TimeFrequency::Graph2", 201},
      {"Common::TimeFrequency::Graph3", 202},
      {"Common::TimeFrequency::Graph4", 203},
      {"Common::TimeFrequency::ResultsBoxT1", 206},
      {"Common::TimeFrequency::ResultsBoxT2", 207},
      {"Common::TimeFrequency::ResultsBoxT3", 208},
      {"Common::TimeFrequency::ResultsBoxT4", 209},
      {"Common::TimeFrequency::ResultsBoxT5", 210},
      {"Common::TimeFrequency::ResultsBoxT6", 211},
      {"Common::TimeFrequency::ResultsBoxT7", 212},
      {"Common::TimeFrequency::ResultsBoxT8", 213},
      {"Common::TimeFrequency::ResultsBoxT9", 214},
      {"Common::TimeFrequency::ResultsBoxT10", 215},
      {"Common::TimeFrequency::ResultsBoxT11", 216},
      {"Common::TimeFrequency::ResultsBoxT12", 217},
      {"Common::TimeFrequency::ResultsBoxT13", 218},
      {"Common::TimeFrequency::ResultsBoxT14", 219},
      {"Common::TimeFrequency::ResultsBoxT15", 220},
      {"Common::TimeFrequency::ResultsBoxT16", 221},
      {"Common::TimeFrequency::ResultsBoxT17", 222},
      {"Common::TimeFrequency::ResultsBoxT18", 223},
      {"Common::TimeFrequency::ResultsBoxT19", 224},
      {"Common::TimeFrequency::ResultsBoxT20", 225},
      {"Common::TimeFrequency::ResultsBoxT21", 226},
      {"Common::TimeFrequency::ResultsBoxT22", 227},
      {"Common::TimeFrequency::ResultsBoxT23", 228},
      {"Common::TimeFrequency::ResultsBoxT24", 229},
      {"Common::TimeFrequency::ResultsBoxT25", 230},
      {"Common::TimeFrequency::ResultsBoxT26", 231},
      {"Common::TimeFrequency::ResultsBoxT27", 232},
      {"Common::TimeFrequency::ResultsBoxT28", 233},
      {"Common::TimeFrequency::ResultsBoxT29", 234},
      {"Common::TimeFrequency::ResultsBoxT30", 235},
      {"Common::TimeFrequency::ResultsBoxT31", 236},
      {"Common::TimeFrequency::ResultsBoxT32", 237},
      {"Common::TimeFrequency::ResultsBoxT33", 238},
      {"Common::TimeFrequency::ResultsBoxT34", 253},
      {"Common::TimeFrequency::ResultsBoxT35", 254},
      {"Common::TimeFrequency::ResultsBoxP1", 281},
      {"Common::TimeFrequency::ResultsBoxP2", 282},
      {"Common::TimeFrequency::ResultsBoxP3", 283},
      {"Common::TimeFrequency::ResultsBoxP4", 284},
      {"Common::TimeFrequency::ResultsBoxP5", 285},
      {"Common::TimeFrequency::ResultsBoxP6", 286},
      {"Common::TimeFrequency::ResultsBoxP7", 287},
      {"Common::TimeFrequency::PowerAmpYMin", 173},
      {"Common::TimeFrequency::PowerAmpYMax", 174},
      {"Common::TimeFrequency::PowerAmpYAutomatic", 175},
      {"Common::TimeFrequency::PowerPowYMin", 176},
      {"Common::TimeFrequency::PowerPowYMax", 177},
      {"Common::TimeFrequency::PowerPowYAutomatic", 178},
      {"Common::TimeFrequency::PowerAmpNuYMin", 179},
      {"Common::TimeFrequency::PowerAmpNuYMax", 180},
      {"Common::TimeFrequency::PowerAmpNuYAutomatic", 181},
      {"Common::TimeFrequency::PowerPowNuYMin", 182},
      {"Common::TimeFrequency::PowerPowNuYMax", 183},
      {"Common::TimeFrequency::PowerPowNuYAutomatic", 184},
      {"Common::TimeFrequency::StackedAmpYMin", 185},
      {"Common::TimeFrequency::StackedAmpYMax", 186},
      {"Common::TimeFrequency::StackedAmpYAutomatic", 187},
      {"Common::TimeFrequency::StackedPowYMin", 188},
      {"Common::TimeFrequency::StackedPowYMax", 189},
      {"Common::TimeFrequency::StackedPowYAutomatic", 190},
      {"Common::TimeFrequency::StackedAmpNuYMin", 191},
      {"Common::TimeFrequency::StackedAmpNuYMax", 192},
      {"Common::TimeFrequency::StackedAmpNuYAutomatic", 193},
      {"Common::TimeFrequency::StackedPowNuYMin", 194},
      {"Common::TimeFrequency::StackedPowNuYMax", 195},
      {"Common::TimeFrequency::StackedPowNuYAutomatic", 196},
      {"Common::TimeFrequency::RatioYMin", 197},
      {"Common::TimeFrequency::RatioYMax", 198},
      {"Common::TimeFrequency::RatioYAutomatic", 199},
      {"Common::TimeFrequency::CCVYMin", 249},
      {"Common::TimeFrequency::CCVYMax", 250},
      {"Common::TimeFrequency::CCVYAutomatic", 248},
      {"Common::TimeFrequency::SDYMin", 271},
      {"Common::TimeFrequency::SDYMax", 272},
      {"Common::TimeFrequency::SDYAutomatic", 275},
      {"Common::TimeFrequency::SDNuYMin", 277},
      {"Common::TimeFrequency::SDNuYMax", 278},
      {"Common::TimeFrequency::SDNuYAutomatic", 279},
      {"Common::TimeFrequency::PcRatioYMin", 273},
      {"Common::TimeFrequency::PcRatioYMax", 274},
      {"Common::TimeFrequency::PcRatioYAutomatic", 276},
  };
  // One row per name table: the span of names produced and the map it must match.
  const struct {
    std::span<const TSlotName> names;
    // Refers to the local maps above, which live until the test ends.
    const std::map<std::string, int>& expected;
  } lists[] = {{PresetSlotNames(), preset}, {CommonSlotNames(), common}};
  // The same checks run over both tables.
  for (const auto& list : lists) {
    // Reset for each table, so the duplicate check covers one table at a time.
    std::set<std::string> seen;
    for (const TSlotName& n : list.names) {
      // The second member of insert's result is false on a repeated name.
      EXPECT_TRUE(seen.insert(n.Name).second) << n.Name << " twice";
      const auto it = list.expected.find(n.Name);
      // ASSERT ends the test on a name the map lacks, before it->second would dereference the end
      // iterator.
      ASSERT_NE(it, list.expected.end()) << n.Name;
      EXPECT_EQ(n.Number, it->second) << n.Name;
      // The number must also lie in the file's 1 to PreferenceSlots range.
      EXPECT_GE(n.Number, 1) << n.Name;
      EXPECT_LE(n.Number, PreferenceSlots) << n.Name;
    }
    // With no duplicates and every name found, equal sizes mean that no expected name is missing
    // from the table.
    EXPECT_EQ(seen.size(), list.expected.size());
  }
  // Two names of one table never share a line, except where two windows
  // share a slot on purpose (the FFT's "VHF" is the Lomb window's "HF").
  std::map<int, std::string> commonOwner;
  // emplace fails when the number already has an owner. operator[] then reads that earlier name
  // for the message without adding an entry.
  for (const TSlotName& n : CommonSlotNames())
    EXPECT_TRUE(commonOwner.emplace(n.Number, n.Name).second)
        << n.Name << " and " << commonOwner[n.Number] << " share a line";
}

// A preset name reads the current set's table, a common name reads the common table, and the
// two-argument form reads the table it is given.
TEST(PreferenceSets, OneAccessorReadsTheTableOfItsKind) {
  ResetVariables();
  // Tables are indexed by slot number. Plot is slot 1, so its Index() is 1, as the write check
  // further down confirms.
  PreferenceTables[1][Preset::Tachogram::Plot.Index()] = 11;
  PreferenceTables[2][Preset::Tachogram::Plot.Index()] = 22;
  // ShowSegments is also common slot 1, so the next line overwrites this 33 with 1.
  CommonPreferenceTable[Preset::Tachogram::Plot.Index()] = 33;
  CommonPreferenceTable[Common::Tachogram::ShowSegments.Index()] = 1;
  const struct {
    uint8_t set;
    int32_t plot;
  } cases[] = {{1, 11}, {2, 22}, {0, 11}, {9, 0}};  // out of range: the nearest set
  // Makes set 3 hold a known value for the clamped case.
  PreferenceTables[3][Preset::Tachogram::Plot.Index()] = 0;
  for (const auto& c : cases) {
    CurrentPreferenceSet = c.set;
    // The value 1 in the common table is never returned here, so a preset name never reads the
    // common table.
    EXPECT_EQ(Slot(Preset::Tachogram::Plot), c.plot) << int(c.set);
  }
  // SlotOn is true for the 1 stored under ShowSegments.
  EXPECT_TRUE(SlotOn(Common::Tachogram::ShowSegments));
  CurrentPreferenceSet = 2;
  // Slot returns a reference, so this assignment writes into set 2's table.
  Slot(Preset::Tachogram::Plot) = 5;
  EXPECT_EQ(PreferenceTables[2][1], 5);
  // The common entry at index 1 still holds the 1 written through ShowSegments.
  EXPECT_EQ(CommonPreferenceTable[Preset::Tachogram::Plot.Index()], 1)
      << "a preset name never writes the common block";
  // The two-argument form reads set 1 even though the current set is 2.
  EXPECT_EQ(Slot(PreferenceTables[1], Preset::Tachogram::Plot), 11);
  // Clears the globals changed here.
  ResetVariables();
}

// Pressing OK on page 6 with the page loaded and unedited must write the same values back, except
// flags that did not hold exactly 1.
TEST(PreferenceSets, OkWithoutEditsRewritesThePageUnchanged) {
  ResetVariables();
  PreferenceTable set{};
  // Every slot gets a distinct value of s × 1000, so a write into the wrong slot would show.
  // Element 0 stays 0.
  for (int s = 1; s <= PreferenceSlots; ++s) set[s] = s * 1000;
  // Page 6's two colour slots hold system colours, which must survive the round trip through the
  // page.
  Slot(set, Preset::FFT::ULF) =
      static_cast<int32_t>(platform::SystemColor(platform::COLOR_BTNFACE));
  Slot(set, Preset::FFT::VHF) = static_cast<int32_t>(platform::SystemColor(platform::COLOR_MENU));
  Slot(set, Preset::FFT::NoBack) = 2;             // a flag holding 2: shown unchecked, written 0
  // Directions 0 to 6 and patterns 0 to 7 are kept as they are; the five pattern values below
  // cover both ends of the range.
  Slot(set, Preset::FFT::GradientDirection) = 3;  // a direction
  Slot(set, Preset::FFT::VHFPattern) = 6;         // patterns
  Slot(set, Preset::FFT::ULFPattern) = 0;
  Slot(set, Preset::FFT::VLFPattern) = 7;
  Slot(set, Preset::FFT::LFPattern) = 1;
  Slot(set, Preset::FFT::HFPattern) = 2;
  // Set 3 is the editable set. Set 1 is filled with 7 to show that OK writes only the current set.
  PreferenceTables[3] = set;
  PreferenceTables[1].fill(7);
  CurrentPreferenceSet = 3;
  // Page 6 is the FFT page of the slot map.
  PreferencePage = 6;
  // Activating the dialog for set 3 enables OK, as DialogStateByPageAndSet checks.
  ActivatePreferenceDialog();
  ASSERT_TRUE(PreferenceOkEnabled());
  // LoadPage fills the page from the table, and PreferenceOk writes the page back into the current
  // set.
  PreferenceOk(LoadPage(6, PreferenceTables[3]));
  // OK keeps the current set.
  EXPECT_EQ(CurrentPreferenceSet, 3);
  PreferenceTable expected = set;
  // Only the four flag slots of page 6 differ from the input: each becomes 0. Every colour,
  // including the s × 1000 values, the direction 3 and the five patterns come back unchanged.
  Slot(expected, Preset::FFT::NoBack) = 0;
  // 94000 etc. are no 1 either.
  for (TPresetSlot s :
       {Preset::FFT::GradientVisible, Preset::FFT::WiderPlotLine, Preset::FFT::WiderSmoothLine})
    Slot(expected, s) = 0;
  // The whole table is compared, so every slot off page 6 must stay as filled.
  EXPECT_EQ(PreferenceTables[3], expected);
  // Set 1 is untouched.
  EXPECT_EQ(Slot(PreferenceTables[1], Preset::Tachogram::Plot), 7);
}

// For each set and page, checks the caption returned, whether OK is enabled and which page is
// shown.
TEST(PreferenceSets, DialogStateByPageAndSet) {
  ResetVariables();
  struct Case {
    int set, page;
    bool ok;
    const char* caption;
  };
  // Sets 1 and 2 only allow viewing, and set 3 allows editing. Page 4, the system page, has OK
  // enabled even in set 1, and its caption does not depend on the set.
  const Case cases[] = {{1, 6, false, "Standard Settings"},
                        {2, 1, false, "Presentation Settings"},
                        {3, 9, true, "Custom Settings"},
                        {1, 4, true, "System Settings"}};
  for (const Case& c : cases) {
    CurrentPreferenceSet = static_cast<uint8_t>(c.set);
    PreferencePage = c.page;
    // The caption comes from ActivatePreferenceDialog's return value.
    EXPECT_EQ(ActivatePreferenceDialog(), c.caption);
    EXPECT_EQ(PreferenceOkEnabled(), c.ok);
    // PreferencePageShown is indexed from 1, and only the current page shows.
    for (int p = 1; p <= PreferencePageCount; ++p) EXPECT_EQ(PreferencePageShown[p], p == c.page);
  }
  // OK on the system page stores no slot and keeps the set.
  const auto before = PreferenceTables;
  CurrentPreferenceSet = 1;
  PreferencePage = 4;
  // An empty page has nothing to write, so the tables still equal the copy taken before.
  PreferenceOk({});
  EXPECT_EQ(CurrentPreferenceSet, 1);
  EXPECT_EQ(PreferenceTables, before);
}

// StoreSystemPage copies the page's fields into the globals and into the given ini.
TEST(PreferenceSets, SystemPageStoresItsKeys) {
  ResetVariables();
  // This ARResolution of 10 is written below as the text "0.1".
  ARResolution = 10;
  // The ini has no path. ReadString returns its third argument for a missing key, so "" marks a
  // key that was not written.
  platform::TBiggerIniFile ini;
  TSystemPage page;
  page.ResultsFolder = "/data/results";
  page.TextExtension = "txt";
  page.FinometerExtension = "out";
  page.Scale = 0.5;
  page.SaveMode = 2;
  page.ReportPaper = 1;
  StoreSystemPage(page, &ini);
  EXPECT_EQ(ResultsFolder, "/data/results");
  // Extensions are upper-cased in both the globals and the ini: "txt" becomes "TXT", and "out"
  // becomes "OUT".
  EXPECT_EQ(ImportOptions.TextFormatExtension, "TXT");
  EXPECT_EQ(ImportOptions.FinometerExtension, "OUT");
  EXPECT_EQ(SaveSettingsMode, 2);
  EXPECT_EQ(ReportPaper, 1);
  // The save mode goes to the "savesett." key of [settings], the key that
  // SettingsFilesStartWithTheFixedLines expects as the second line of the shipped files.
  EXPECT_EQ(ini.ReadString("settings", "savesett.", ""), "2");
  EXPECT_EQ(ini.ReadString("System", "Report format", ""), "1");
  EXPECT_EQ(ini.ReadString("Text Format", "file extension", ""), "TXT");
  EXPECT_EQ(ini.ReadString("Finometer Format", "file extension", ""), "OUT");
  // The scale of 0.5 is written as "0.5".
  EXPECT_EQ(ini.ReadString("Text Format", "scale", ""), "0.5");
  EXPECT_EQ(ini.ReadString("AR", "resolution", ""), "0.1");
  // The texts print ScaleMinimum and ScaleMaximum as 0 and 10000, and ResolutionMinimum and
  // ResolutionMaximum as 0 and 1. Each text puts a CR LF before its range.
  EXPECT_EQ(InvalidScaleText(ScaleMinimum, ScaleMaximum),
            "Invalid SCALE entry!\r\n(SCALE must be in the range of 0 to 10000)");
  EXPECT_EQ(InvalidResolutionText(ResolutionMinimum, ResolutionMaximum),
            "Invalid AR RESOLUTION entry!\r\n(AR RESOLUTION must be in the range of 0 to 1)");
}
