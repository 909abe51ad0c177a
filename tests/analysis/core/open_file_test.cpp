// The open dialog's input kinds and the recent-files list.
#include <gtest/gtest.h>

#include "analysis/core/OpenFile.h"
#include "analysis/core/Variable.h"
#include "platform/Prompt.h"

using namespace belvaro;

// With the two configurable extensions set, the filter has 21 entries, and each entry lists its
// pattern in upper and lower case. The descriptions show the configured extensions as given: "txt"
// in lower case and "DAT" in upper case.
TEST(OpenFile, FilterListsTheKindsInOrderInBothCases) {
  ResetVariables();
  ImportOptions.FinometerExtension = "txt";
  ImportOptions.TextFormatExtension = "DAT";
  const auto filters = platform::ParseFileFilter(OpenDialogFilter());
  ASSERT_EQ(filters.size(), 21u);
  EXPECT_EQ(filters[0].description, "Veltrasin\u2122 RRI files (*.RRI)");
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.RRI", "*.rri"}));
  EXPECT_EQ(filters[11].description, "Mini Mitter\u2122 ML2000 series files (*.HR_)");
  EXPECT_EQ(filters[11].patterns, (std::vector<std::string>{"*.HR_", "*.hr_"}));
  EXPECT_EQ(filters[6].description, "Finometer\u2122 Format - Beatscope\u2122 files (*.txt)");
  EXPECT_EQ(filters[20].description, "Text Files (*.DAT)");
  // Input kinds with their own importer return its name; kind 1 returns a null pointer.
  EXPECT_STREQ(InputKindInfo(12).Importer, "NaloziML2000");
  EXPECT_STREQ(InputKindInfo(11).Importer, "NaloziASC");
  EXPECT_EQ(InputKindInfo(1).Importer, nullptr);
}

// MemoryRegistry keeps the list in memory. Twelve adds keep only the ten newest, newest first: f12
// down to f3.
TEST(OpenFile, RecentFilesKeepTheTenNewest) {
  platform::MemoryRegistry registry;
  TRecentFiles recent(&registry);
  for (int i = 1; i <= 12; ++i) recent.Add("/data/f" + std::to_string(i) + ".RRI");
  auto items = recent.Items();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), "/data/f12.RRI");
  EXPECT_EQ(items.back(), "/data/f3.RRI");
  // Opening a listed file again moves it to the top without a duplicate.
  recent.Add("/data/f5.RRI");
  items = recent.Items();
  EXPECT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), "/data/f5.RRI");
  // std::count proves that the re-added name appears once.
  EXPECT_EQ(std::count(items.begin(), items.end(), "/data/f5.RRI"), 1);
  // Another list object reads the same registry.
  EXPECT_EQ(TRecentFiles(&registry).Items(), items);
}
