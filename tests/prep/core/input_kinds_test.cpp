// The input kinds of the open dialog and menu, the source folders, and the
// marker file the handlers load.
#include <gtest/gtest.h>

#include <fstream>

#include "prep/core/InputKinds.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "shared/ExMessage.h"

namespace {

// The filter is made of 23 rows of description and mask joined by '|', which gives 45 separators.
// The two arguments become the lower-case masks of the BFD and DAT rows.
TEST(InputKinds, DialogRowsAndMenuItems) {
  const std::string filter = prep::OpenDialogFilter("bfd", "dat");
  // 23 rows of description and mask.
  EXPECT_EQ(std::count(filter.begin(), filter.end(), '|'), 2 * 23 - 1);
  EXPECT_EQ(filter.rfind("AcqKnowledge\u2122 format (*.ACQ)|*.ACQ|", 0), 0u);
  EXPECT_NE(filter.find("|Binary format - single channel files (*.BFD)|*.bfd|"), std::string::npos);
  EXPECT_NE(filter.find("|Text format (*.DAT)|*.dat|"), std::string::npos);
  EXPECT_NE(filter.find("|Poly5/TMS32\u2122 format (*.S0*, *.POLY5)|*.S0*; *.POLY5|"),
            std::string::npos);
  // Rows are numbered 1 to 23 and map to input kinds that differ from the row numbers. A row
  // beyond 23 gives kind 0.
  EXPECT_EQ(prep::InputKindOfRow(13), 4);
  EXPECT_EQ(prep::InputKindOfRow(14), 10);
  EXPECT_EQ(prep::InputKindOfRow(16), 12);
  EXPECT_EQ(prep::InputKindOfRow(1), 8);
  EXPECT_EQ(prep::InputKindOfRow(24), 0);
  // The round trip shows the row-to-kind mapping is one-to-one over every row.
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(prep::RowOfInputKind(prep::InputKindOfRow(row)), row);
  // Menu captions are looked up by input kind, not by dialog row.
  EXPECT_EQ(prep::InputKindMenuCaption(3), "Binary format - single channel  files (*.BFD)");
  EXPECT_EQ(prep::InputKindMenuCaption(21), "Text format (*.TXT)");
  EXPECT_EQ(prep::InputKindMenuCaption(22), "VAGUS\u2122 format (*.CVA)");
  EXPECT_EQ(prep::InputKindMenuCaption(13), "European Data Format - EDF/EDF+ (*.EDF)");
  // InputKindRows is zero-based, so index 12 is row 13.
  EXPECT_EQ(prep::InputKindRows()[12].menuName, "w5");
  // No example of the Dataquest format in the standard edition.
  EXPECT_TRUE(prep::FindInputKind(16)->examples.For('a').empty());
  EXPECT_EQ(prep::FindInputKind(8)->examples.For('g'), "SAECG-ACQ_L_example.acq");
}

TEST(InputKinds, SourceFoldersAndStartTimes) {
  // The globals are reset first so folders set by earlier tests cannot leak in. SourceDirectoryOf
  // returns a reference, which is why it can be assigned.
  prep::ResetVariables();
  prep::SourceDirectoryOf(1) = "/adc";
  prep::SourceDirectoryOf(2) = "/bin";
  prep::SourceDirectoryOf(10) = "/edf";
  EXPECT_EQ(prep::SystemFolders[6], "/adc");
  EXPECT_EQ(prep::SystemFolders[0], "/bin");
  EXPECT_EQ(prep::Format(prep::FormatSection::Europe).SourceDirectory, "/edf");
  EXPECT_EQ(prep::SourceDirectoryOf(4), "/edf");  // kinds 4 and 10 share one record
  // Only kinds 4, 11, 14, 15, 16, 18 and 19 report a start time.
  for (int k = 1; k <= 23; ++k)
    EXPECT_EQ(prep::InputKindKnowsStartTime(k),
              k == 4 || k == 11 || k == 14 || k == 15 || k == 16 || k == 18 || k == 19)
        << k;
}

TEST(InputKinds, MarkerFileFillsTheListUpTo255) {
  prep::test::TestFolder dir;
  prep::ResetVariables();
  // LoadMarkerFile reads Temp.ema from WorkFolder into the global Markers.
  prep::WorkFolder = dir.path().string();
  {
    std::ofstream f(dir / "Temp.ema", std::ios::binary);
    for (int i = 1; i <= 300; ++i) f << i * 1000 << "\tMark #" << i << "\r\n";
  }
  const std::string warning = prep::LoadMarkerFile();
  EXPECT_FALSE(warning.empty());
  EXPECT_EQ(prep::Markers.MarkerCount, 255);
  EXPECT_TRUE(prep::Markers.MarkersPresent);
  EXPECT_EQ(prep::Markers.MarkerLabels[0], "Mark 1");
  // The 255th marker was written at 255000 ms and reads as 255 s.
  EXPECT_DOUBLE_EQ(prep::Markers.MarkerTimes[254], 255);
  // Only characters in the second argument are kept, so '#' is dropped.
  EXPECT_EQ(prep::KeepCharsInSet("a#b c", "abc "), "ab c");
  EXPECT_TRUE(shared::IsExamplePlaceholder("ECG-ACQ_exampleNOTE.acq"));
}

}  // namespace

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The box that refuses a file of each kind, with its example file missing,
// links to the kind's section of the edition's shipped help document.
TEST(InputKinds, RefusalLinksLeadToTheKindsSectionOfTheHelpDocument) {
  const std::filesystem::path shipped = std::filesystem::path(FIXTURE_DIR) / "../../../data";
  for (char edition : {'a', 'b', 'f', 'g', 'l'}) {
    // Resetting before each SetEdition makes the document path depend only on the edition.
    prep::ResetVariables();
    prep::SetEdition(edition);
    const std::string document = prep::HelpDocumentPath(shipped.string());
    const std::string text = ReadAll(document);
    ASSERT_FALSE(text.empty()) << edition << ": " << document;
    int links = 0;
    for (const auto& row : prep::InputKindRows()) {
      const std::string section = row.examples.HelpSection;
      ASSERT_FALSE(section.empty()) << row.kind;
      EXPECT_NE(text.find("id=\"" + section + "\""), std::string::npos)
          << edition << " " << section;
      // The file-exists callback always answers false, so every example counts as missing. When
      // the box shows a link, it must point to this document and to the row's own section.
      const auto box = shared::ExMessageLines(false, std::string(row.rejection), "", row.examples,
                                              edition, "/no/ECGsamples", document,
                                              [](const std::string&) { return false; });
      if (!box.LinkVisible) continue;
      ++links;
      EXPECT_EQ(box.LinkDocument, document);
      EXPECT_EQ(box.LinkSection, section);
    }
    // The turbulence edition names no example files, so its boxes have no link.
    if (edition != 'l') {
      EXPECT_GT(links, 0) << edition;
    }
  }
}

}  // namespace
