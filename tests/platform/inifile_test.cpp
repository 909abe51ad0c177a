#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "PeakMemory.h"
#include "platform/TempFolder.h"
#include "platform/TextLines.h"

namespace {

using platform::TBiggerIniFile;

const char* const kSample =
    "[settings]\r\n"
    "savesett.=1\r\n"
    "; a comment\r\n"
    "\r\n"
    "[System]\r\n"
    "Data directory = \"/home/user/my data\"\r\n"
    "where\t=\t'/tmp/test.CSV'\r\n"
    "a line without equals sign\r\n"
    "default format=0x1F\r\n"
    "screen=abc\r\n"
    "[Freq. Limits]\n"  // LF alone is read too
    "f-lf-min=0,04\n"
    "f-lf-max=0.15\n"
    "[Empty]\r\n"
    "[zeta]\r\n"
    "k=v\r\n";

TEST(IniFile, ReadsTheLineForms) {
  TBiggerIniFile ini;
  ini.SetText(kSample);
  EXPECT_EQ(ini.ReadInteger("settings", "savesett.", -1), 1);
  EXPECT_EQ(ini.ReadString("System", "Data directory", ""), "/home/user/my data");
  EXPECT_EQ(ini.ReadString("System", "where", ""), "/tmp/test.CSV");
  EXPECT_EQ(ini.ReadInteger("System", "default format", 0), 31);
  EXPECT_EQ(ini.ReadInteger("System", "screen", 7), 7);  // no integer: default
  EXPECT_TRUE(ini.ReadBool("System", "default format", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Freq. Limits", "f-lf-min", -1), 0.04);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Freq. Limits", "f-lf-max", -1), 0.15);
  EXPECT_EQ(ini.ReadFloat("Freq. Limits", "absent", 0), 0);
  EXPECT_EQ(ini.ReadString("system", "WHERE", ""), "/tmp/test.CSV");  // case-insensitive
  EXPECT_EQ(ini.ReadString("System", "a line without equals sign", "dropped"), "dropped");
  EXPECT_EQ(ini.ReadSection("System"),
            (std::vector<std::string>{"Data directory", "where", "default format", "screen"}));
  EXPECT_TRUE(ini.SectionExists("Empty"));
  EXPECT_FALSE(ini.Modified());
}

TEST(IniFile, RewriteKeepsOrderAndDropsCommentsAndEmptySections) {
  TBiggerIniFile ini;
  ini.SetText(kSample);
  ini.WriteInteger("System", "screen", 2);      // existing key: stays in place
  ini.WriteBool("Markers", "show", true);       // new section: at the end
  ini.WriteString("settings", "new key", "x");  // new key: end of its section
  ini.WriteFloat("Freq. Limits", "f-lf-min", 0.04);
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(ini.Text(),
            "[settings]\r\nsavesett.=1\r\nnew key=x\r\n\r\n"
            "[System]\r\nData directory=/home/user/my data\r\nwhere=/tmp/test.CSV\r\n"
            "default format=0x1F\r\nscreen=2\r\n\r\n"
            "[Freq. Limits]\r\nf-lf-min=0.04\r\nf-lf-max=0.15\r\n\r\n"
            "[zeta]\r\nk=v\r\n\r\n"
            "[Markers]\r\nshow=1\r\n\r\n");
}

TEST(IniFile, ValuesSurviveARoundTrip) {
  // Values that reading would alter (blanks at the ends, matching quotes) and
  // values with line breaks, which must not break the file into new lines.
  const std::string values[] = {" padded ", "\"quoted\"", "'single'", "a=b", "", "x\r\n[Evil]"};
  auto key = [](std::size_t i) { return std::string(1, 'k').append(std::to_string(i)); };
  TBiggerIniFile ini;
  for (std::size_t i = 0; i < std::size(values); ++i) ini.WriteString("S", key(i), values[i]);
  TBiggerIniFile back;
  back.SetText(ini.Text());
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(back.ReadString("S", key(i), "?"), values[i]) << i;
  EXPECT_EQ(back.ReadString("S", "k5", "?"), "x  [Evil]");
  EXPECT_EQ(back.ReadSections(), std::vector<std::string>{"S"});
}

TEST(IniFile, WritingTheSameValueIsNoChange) {
  TBiggerIniFile ini;
  ini.SetText("[A]\r\nk=1\r\n");
  ini.WriteInteger("a", "K", 1);
  EXPECT_FALSE(ini.Modified());
  ini.WriteBool("A", "k", false);
  EXPECT_TRUE(ini.Modified());
}

TEST(IniFile, DeleteKeyAndEraseSection) {
  TBiggerIniFile ini;
  ini.SetText("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  ini.DeleteKey("A", "x");
  ini.EraseSection("b");
  ini.DeleteKey("Missing", "x");
  EXPECT_EQ(ini.Text(), "[A]\r\ny=2\r\n\r\n");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  EXPECT_FALSE(ini.SectionExists("B"));
}

// Names stay found, in any case, after entries and sections before them were
// removed, and new ones go to the end.
TEST(IniFile, LookupsHoldAfterRemovals) {
  TBiggerIniFile ini;
  std::string text;
  for (int s = 0; s < 4; ++s) {
    text += "[Sec" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 5; ++k)
      text += "Key" + std::to_string(k) + "=" + std::to_string(10 * s + k) + "\r\n";
  }
  ini.SetText(text);
  ini.DeleteKey("SEC1", "key0");
  ini.DeleteKey("Sec1", "KEY2");
  ini.EraseSection("sec0");
  ini.WriteInteger("Sec1", "key5", 99);
  ini.WriteInteger("sec4", "new", 1);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Sec1", "Sec2", "Sec3", "sec4"}));
  EXPECT_EQ(ini.ReadSection("Sec1"), (std::vector<std::string>{"Key1", "Key3", "Key4", "key5"}));
  for (int s = 1; s < 4; ++s)
    for (int k = 0; k < 5; ++k) {
      const bool gone = s == 1 && (k == 0 || k == 2);
      EXPECT_EQ(ini.ReadInteger("sec" + std::to_string(s), "KEY" + std::to_string(k), -1),
                gone ? -1 : 10 * s + k)
          << s << " " << k;
    }
  EXPECT_EQ(ini.ReadInteger("SEC1", "Key5", 0), 99);
  EXPECT_FALSE(ini.SectionExists("Sec0"));
  ini.WriteInteger("Sec0", "again", 2);
  EXPECT_EQ(ini.ReadSections().back(), "Sec0");
}

TEST(IniFile, RepeatedSectionsAndKeysKeepTheFirst) {
  TBiggerIniFile ini;
  ini.SetText("[A]\r\nk=1\r\n[B]\r\nm=2\r\n[a]\r\nk=9\r\nn=3\r\nbefore-any-section=1\r\n");
  EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
  EXPECT_EQ(ini.Text(), "[A]\r\nk=1\r\nn=3\r\nbefore-any-section=1\r\n\r\n[B]\r\nm=2\r\n\r\n");
}

TEST(IniFile, LongLinesAreKeptWhole) {
  const std::string longPath(600, 'p');
  TBiggerIniFile ini;
  ini.SetText("[System]\r\nResults directory=" + longPath + "\r\n");
  EXPECT_EQ(ini.ReadString("System", "Results directory", ""), longPath);
}

TEST(IniFile, MissingFileIsEmptyAndSaveCreatesIt) {
  TempFolder folder;
  const auto path = folder / "DUDAraziv.cfg";
  TBiggerIniFile ini(path);
  EXPECT_TRUE(ini.LoadError().empty());
  EXPECT_TRUE(ini.ReadSections().empty());
  ini.WriteInteger("settings", "savesett.", 0);
  std::string error;
  ASSERT_TRUE(ini.Save(&error)) << error;
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(TempFolder::Read(path), "[settings]\r\nsavesett.=0\r\n\r\n");
  TBiggerIniFile again(path);
  EXPECT_EQ(again.ReadInteger("settings", "savesett.", -1), 0);
}

// A text already read (and checked) is held as the file's contents: the file
// is not read again, and Save writes the text's keys there.
TEST(IniFile, TextHeldForAFileIsNotReadFromIt) {
  TempFolder folder;
  const auto path = folder / "settings.cfg";
  TempFolder::Write(path, "[A]\r\nk=on disk\r\nextra=1\r\n");
  TBiggerIniFile ini(path, "[a]\r\nK=given\r\n");
  EXPECT_EQ(ini.FileName(), path);
  EXPECT_EQ(ini.ReadString("A", "k", ""), "given");
  EXPECT_FALSE(ini.ValueExists("A", "extra"));
  EXPECT_FALSE(ini.Modified());
  ini.WriteString("A", "k", "new");
  std::string error;
  ASSERT_TRUE(ini.Save(&error)) << error;
  EXPECT_EQ(TempFolder::Read(path), "[a]\r\nK=new\r\n\r\n");
}

TEST(IniFile, CorruptFileReadsWhatItCan) {
  TempFolder folder;
  const auto path = folder / "broken.cfg";
  TempFolder::Write(path, std::string("\0\xff\xfe[A\r\n=novalue\r\n[B]\r\nk=\x01\x02\r\n[C", 27));
  TBiggerIniFile ini(path);
  EXPECT_TRUE(ini.LoadError().empty());
  EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"B"});
  EXPECT_EQ(ini.ReadString("B", "k", ""), "\x01\x02");
}

TEST(IniFile, UnreadableFileGivesAnError) {
  TempFolder folder;
  // A folder in place of the file cannot be read as one, even by root.
  std::filesystem::create_directory(folder / "settings.cfg");
  TBiggerIniFile ini(folder / "settings.cfg");
  EXPECT_FALSE(ini.LoadError().empty());
  std::string error;
  EXPECT_FALSE(ini.Save(&error));
  EXPECT_NE(error.find("settings.cfg"), std::string::npos) << error;
}

// The settings file is the program's own: a link at its place is refused at
// load, and Save then leaves the link and the user's file it leads to as
// they are; a link put there after the load is replaced by the file, never
// written through.
TEST(IniFile, ALinkAtTheFilesPlaceIsNeverFollowed) {
  TempFolder folder;
  const auto path = folder / "settings.cfg";
  const auto mine = folder / "notes.txt";
  const std::string notes = "[A]\r\nk=mine\r\n";
  TempFolder::Write(mine, notes);
  std::filesystem::create_symlink(mine, path);
  TBiggerIniFile linked(path);
  EXPECT_NE(linked.LoadError().find("symbolic link"), std::string::npos) << linked.LoadError();
  EXPECT_FALSE(linked.ValueExists("A", "k"));
  linked.WriteString("A", "k", "new");
  std::string error;
  EXPECT_FALSE(linked.Save(&error));
  EXPECT_NE(error.find(path.string() + " could not be read"), std::string::npos) << error;
  EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(TempFolder::Read(mine), notes);

  std::filesystem::remove(path);
  TBiggerIniFile missing(path);
  std::filesystem::create_symlink(mine, path);
  missing.WriteString("A", "k", "new");
  ASSERT_TRUE(missing.Save(&error)) << error;
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(TempFolder::Read(path), "[A]\r\nk=new\r\n\r\n");
  EXPECT_EQ(TempFolder::Read(mine), notes);
}

// Settings and preference files hold a few hundred lines. One of 64 MB of
// key lines is refused, by the INI object and by the whole-file reader that
// the settings and preference loads use, with a message naming it and within
// 100 MB more memory; a file of exactly the bound is read whole.
TEST(IniFile, FileFarBeyondASettingsFileIsRefusedInBoundedMemory) {
  TempFolder folder;
  const auto large = folder / "DUDAraziv.cfg";
  {
    std::ofstream out(large, std::ios::binary);
    std::string block = "[settings]\r\n";
    while (block.size() < (1u << 20)) block += "k=v\r\n";
    for (int k = 0; k < 64; ++k) out << block;
  }
  const std::string message =
      "Cannot read file " + large.string() + ": it is longer than 1048576 characters.";
  const auto cost = test_support::MeasureWork([&] {
    TBiggerIniFile ini(large);
    EXPECT_EQ(ini.LoadError(), message);
    EXPECT_TRUE(ini.ReadSections().empty());
    std::string text, error;
    EXPECT_FALSE(platform::ReadTextFile(large.string(), text, error));
    EXPECT_EQ(error, message);
    EXPECT_TRUE(text.empty());
  });
  EXPECT_LE(cost.seconds, 5);
  if (cost.peakGrowthMb >= 0) {
    EXPECT_LE(cost.peakGrowthMb, 100);
  }
  std::printf("settings file of 64 MB: %.3f s, peak +%.1f MB\n", cost.seconds, cost.peakGrowthMb);

  // At the bound: 1 MiB of text, counted with LF line ends.
  const auto fits = folder / "fits.cfg";
  std::string text = "[A]\nk=";
  text += std::string(platform::kMaxWholeTextFileBytes - text.size() - 1, 'v') + "\n";
  TempFolder::Write(fits, text);
  TBiggerIniFile ini(fits);
  EXPECT_EQ(ini.LoadError(), "");
  EXPECT_EQ(ini.ReadString("A", "k", "").size(), platform::kMaxWholeTextFileBytes - 7);
  TempFolder::Write(fits, text + "x");
  EXPECT_NE(TBiggerIniFile(fits).LoadError(), "");
}

}  // namespace
