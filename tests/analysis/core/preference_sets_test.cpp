// The slot map and the rules of the preference sets editor.
#include <gtest/gtest.h>

#include <set>

#include "analysis/core/PreferenceSets.h"
#include "analysis/core/Variable.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"

using namespace belvaro;

TEST(PreferenceSets, SlotMapIsConsistent) {
  std::set<std::string> controls;
  for (const auto& c : SlotMap()) {
    EXPECT_TRUE(controls.insert(c.Control).second) << c.Control;
    EXPECT_GE(c.Slot, 1);
    EXPECT_LE(c.Slot, PreferenceSlots);
    EXPECT_NE(c.Page, SystemPreferencePage);
    if (c.Kind == TSlotKind::Pattern) {
      EXPECT_NE(c.Beside, 0) << c.Control << " has no colour row";
    }
  }
  // Slot 16 is on two pages: the FFT's "VHF" and the Lomb window's "HF".
  int pagesOf16 = 0;
  for (const auto& c : SlotMap()) pagesOf16 += c.Slot == 16;
  EXPECT_EQ(pagesOf16, 2);
  EXPECT_EQ(PageSlots(6).size(), 26u);
  EXPECT_TRUE(PageSlots(SystemPreferencePage).empty());
}

TEST(PreferenceSets, OkWithoutEditsRewritesThePageUnchanged) {
  ResetVariables();
  PreferenceTable set{};
  for (int s = 1; s <= PreferenceSlots; ++s) set[s] = s * 1000;
  set[15] = static_cast<int32_t>(platform::SystemColor(platform::COLOR_BTNFACE));
  set[16] = static_cast<int32_t>(platform::SystemColor(platform::COLOR_MENU));
  set[93] = 2;  // a flag holding 2: shown unchecked, written 0
  set[96] = 3;  // a direction
  set[25] = 6;  // patterns
  set[31] = 0;
  set[171] = 7;
  set[172] = 1;
  set[173] = 2;
  PreferenceTables[3] = set;
  PreferenceTables[1].fill(7);
  CurrentPreferenceSet = 3;
  PreferencePage = 6;
  ActivatePreferenceDialog();
  ASSERT_TRUE(PreferenceOkEnabled());
  PreferenceOk(LoadPage(6, PreferenceTables[3]));
  EXPECT_EQ(CurrentPreferenceSet, 3);
  PreferenceTable expected = set;
  expected[93] = 0;
  for (int s : {94, 95, 98}) expected[s] = 0;  // 94000 etc. are no 1 either
  EXPECT_EQ(PreferenceTables[3], expected);
  EXPECT_EQ(PreferenceTables[1][1], 7);
}

TEST(PreferenceSets, DialogStateByPageAndSet) {
  ResetVariables();
  struct Case {
    int set, page;
    bool ok;
    const char* caption;
  };
  const Case cases[] = {{1, 6, false, "Standard Settings"},
                        {2, 1, false, "Presentation Settings"},
                        {3, 9, true, "Custom Settings"},
                        {1, 4, true, "System Settings"}};
  for (const Case& c : cases) {
    CurrentPreferenceSet = static_cast<uint8_t>(c.set);
    PreferencePage = c.page;
    EXPECT_EQ(ActivatePreferenceDialog(), c.caption);
    EXPECT_EQ(PreferenceOkEnabled(), c.ok);
    for (int p = 1; p <= PreferencePageCount; ++p) EXPECT_EQ(PreferencePageShown[p], p == c.page);
  }
  // OK on the system page stores no slot and keeps the set.
  const auto before = PreferenceTables;
  CurrentPreferenceSet = 1;
  PreferencePage = 4;
  PreferenceOk({});
  EXPECT_EQ(CurrentPreferenceSet, 1);
  EXPECT_EQ(PreferenceTables, before);
}

TEST(PreferenceSets, SystemPageStoresItsKeys) {
  ResetVariables();
  ARResolution = 10;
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
  EXPECT_EQ(ImportOptions.TextFormatExtension, "TXT");
  EXPECT_EQ(ImportOptions.FinometerExtension, "OUT");
  EXPECT_EQ(SaveSettingsMode, 2);
  EXPECT_EQ(ReportPaper, 1);
  EXPECT_EQ(ini.ReadString("settings", "savesett.", ""), "2");
  EXPECT_EQ(ini.ReadString("System", "Report format", ""), "1");
  EXPECT_EQ(ini.ReadString("Text Format", "file extension", ""), "TXT");
  EXPECT_EQ(ini.ReadString("Finometer Format", "file extension", ""), "OUT");
  EXPECT_EQ(ini.ReadString("Text Format", "scale", ""), "0.5");
  EXPECT_EQ(ini.ReadString("AR", "resolution", ""), "0.1");
  EXPECT_EQ(InvalidScaleText(ScaleMinimum, ScaleMaximum),
            "Invalid SCALE entry!\r\n(SCALE must be in the range of 0 to 10000)");
  EXPECT_EQ(InvalidResolutionText(ResolutionMinimum, ResolutionMaximum),
            "Invalid AR RESOLUTION entry!\r\n(AR RESOLUTION must be in the range of 0 to 1)");
}
