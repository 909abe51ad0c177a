/*
 * Tests the settings layer through the prep globals. Each test resets the variables, sets an
 * edition and points WorkFolder at a fresh temporary folder, and some then seed that folder with
 * the shipped files and their default copies. From there a test loads system settings into a
 * TBiggerIniFile or loads preference tables into PresetTables, checks the globals and the exact
 * messages, and then saves or restores to check what reaches the disk. Registry lookups run
 * against FakeRegistry, which hands out in-memory keys through a RegistryAccess.
 */
#include "prep/core/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "SettingsRefusals.h"
#include "platform/Registry.h"
#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "support/RunAsMember.h"

namespace {

namespace fs = std::filesystem;
// Shipped data, reached from FIXTURE_DIR: tests here only copy from it or read it, so the shipped
// files stay as they are for every test.
const fs::path kData = fs::path(FIXTURE_DIR) / "../../../data";

// A file that cannot be opened gives an empty string, because the stream reaches its end at once.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Binary mode truncates the file and keeps "\r\n" and embedded NUL bytes exactly as given, which
// the damaged-file cases depend on.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// A work folder seeded with the shipped files of one edition.
class SettingsTest : public ::testing::Test {
 protected:
  // The prep variables are globals that outlive a test, so they are reset first; the edition then
  // decides which file names the loaders look for in WorkFolder.
  void SetUp() override {
    prep::ResetVariables();
    prep::SetEdition('a');
    prep::WorkFolder = dir.path().string();
  }
  // Copies one edition's three files and each one's default copy. std::filesystem::copy_file
  // throws if the target exists, so each flag can be seeded only once per test; calling it with
  // false and then true places both editions' files side by side.
  void Seed(bool smallAnimal) {
    for (const auto& name :
         {prep::SystemSettingsFileName(smallAnimal), prep::CustomPresetFileName(smallAnimal),
          prep::StandardPresetFileName(smallAnimal)}) {
      fs::copy_file(kData / name, dir / name);
      fs::copy_file(kData / prep::DefaultCopyName(name), dir / prep::DefaultCopyName(name));
    }
  }
  // Temporary folder for the test; "dir / name" builds paths inside it.
  prep::test::TestFolder dir;
};

// A clean load of the shipped file returns an empty message. SettingsFileLines starts at index 1,
// so [1] is the file's first line.
TEST_F(SettingsTest, ShippedDefaultsLoadEveryKey) {
  Seed(false);
  platform::TBiggerIniFile ini;
  EXPECT_EQ(prep::LoadSystemSettings(ini), "");
  EXPECT_EQ(prep::SettingsFileLines[1], "[settings]");
  EXPECT_EQ(prep::SettingsFileLines[2], "savesett.=0");
  EXPECT_GT(prep::SettingsLineCount, 200);
  EXPECT_EQ(prep::SaveSettingsMode, 0);
  EXPECT_EQ(prep::ActivePreset, 1);
  EXPECT_EQ(prep::InputFormat, 4);
  EXPECT_EQ(prep::SamplingRate, 500);
  EXPECT_TRUE(prep::FilterEnabled);
  EXPECT_TRUE(prep::ShowMarkers);
  EXPECT_EQ(prep::StandardDetector.constevnn, 9);
  EXPECT_EQ(prep::StandardDetector.convalr, -1800);
  EXPECT_EQ(prep::StandardDetector.zak, 500);
  EXPECT_EQ(prep::StandardDetector.contime, 200);
  EXPECT_EQ(prep::StandardDetector.constev, 64);
  EXPECT_DOUBLE_EQ(prep::StandardDetector.scale, 1);
  EXPECT_DOUBLE_EQ(prep::FilterLowCutoff, 0.5);
  EXPECT_DOUBLE_EQ(prep::FilterHighCutoff, 40);
  EXPECT_EQ(prep::ActiveDetector.zak, 500);
  EXPECT_EQ(prep::MedNaticDetector.convalr, -800);
  EXPECT_DOUBLE_EQ(prep::MedNaticDetector.scale, 3);
  EXPECT_DOUBLE_EQ(prep::Format(prep::FormatSection::MIT).ECGGain, 4);
  EXPECT_EQ(prep::Format(prep::FormatSection::WAV).TimeWindows[2], 150);
  EXPECT_EQ(prep::Format(prep::FormatSection::Text).TextExtension, "TXT");
  EXPECT_EQ(prep::Format(prep::FormatSection::Vitaport).DeleteSource, 1);
  EXPECT_DOUBLE_EQ(prep::YScaleMax, 1500);
  EXPECT_EQ(prep::SystemFolders[24], "BFD");
  // Every key start-up reads is in the shipped file.
  for (const auto& k : prep::StartupSettingKeys())
    EXPECT_TRUE(ini.ValueExists(k.section, k.key)) << k.section << " " << k.key;

  // Input kind 18 takes the med-NATIC set and its cut-offs.
  prep::InputFormat = 18;
  // The new cut-off is set before the choice, so 35 showing up in FilterHighCutoff proves it came
  // from the med-NATIC set and not from the 40 already loaded.
  prep::MedNaticDetector.highCutoff = 35;
  // For kind 18, ChooseActiveDetector copies the med-NATIC set into ActiveDetector: zak changes
  // from the standard 500 to 50.
  prep::ChooseActiveDetector();
  EXPECT_EQ(prep::ActiveDetector.zak, 50);
  EXPECT_DOUBLE_EQ(prep::FilterHighCutoff, 35);
}

// Without Seed, only this file exists. Keys it lacks keep their reset values, for example
// ShowMarkers false, although the shipped file would give true. "0,7" loads as 0.7.
TEST_F(SettingsTest, MissingKeysKeepTheirStartValues) {
  WriteFile(dir / "DIrizuru.cfg",
            "[settings]\r\nsavesett.=1\r\n[Y scale]\r\nminimum=200\r\n[ECG Filter]\r\n"
            "low freq.=0,7\r\n");
  platform::TBiggerIniFile ini;
  EXPECT_EQ(prep::LoadSystemSettings(ini), "");
  EXPECT_FALSE(prep::ShowMarkers);
  EXPECT_FALSE(prep::YAutoScale);
  EXPECT_DOUBLE_EQ(prep::YScaleMin, 200);
  EXPECT_DOUBLE_EQ(prep::StandardDetector.lowCutoff, 0.7) << "either decimal separator";
  EXPECT_EQ(prep::SaveSettingsMode, 1);
}

// Detector and filter values outside what the preferences dialog offers
// would overflow the detector's arithmetic: each takes its built-in default,
// and the start-up message quotes the text the file holds. A text that is no
// number of the key's kind is said to be invalid, a number out of the range
// (also one too wide for 32 bits) out of range.
TEST_F(SettingsTest, DetectorAndFilterValuesOutOfRangeTakeTheDefault) {
  // Each case writes one key into a minimal file and checks the message word for word, along with
  // the value read back through a captureless lambda stored as a plain function pointer.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    double (*read)();
    double expected;
    std::string said;
    // Edition 'a' unless a case names 'f', which takes the small-animal defaults (contime 100,
    // high freq. 100 instead of 200 and 40).
    char edition = 'a';
  } cases[] = {
      {"R-wave Detector", "contime", "2147483647",
       [] { return double(prep::StandardDetector.contime); }, 200,
       "Value \"2147483647\" of [R-wave Detector] \"contime\" is out of range (1..10000); 200 is "
       "used."},
      {"R-wave Detector", "constev", "-2147483648",
       [] { return double(prep::StandardDetector.constev); }, 64,
       "Value \"-2147483648\" of [R-wave Detector] \"constev\" is out of range (1..10000); 64 is "
       "used."},
      {"R-wave Detector", "constevnn", "0", [] { return double(prep::StandardDetector.constevnn); },
       9, "Value \"0\" of [R-wave Detector] \"constevnn\" is out of range (1..10000); 9 is used."},
      {"R-wave Detector", "zak", "99999999999", [] { return double(prep::StandardDetector.zak); },
       500,
       "Value \"99999999999\" of [R-wave Detector] \"zak\" is out of range (1..10000); 500 is "
       "used."},
      // Too wide even for 64 bits: still a number, out of range.
      {"R-wave Detector", "zak", "99999999999999999999",
       [] { return double(prep::StandardDetector.zak); }, 500,
       "Value \"99999999999999999999\" of [R-wave Detector] \"zak\" is out of range (1..10000); "
       "500 is used."},
      {"R-wave Detector", "convalr", "-20000",
       [] { return double(prep::StandardDetector.convalr); }, -1800,
       "Value \"-20000\" of [R-wave Detector] \"convalr\" is out of range (-10000..10000); -1800 "
       "is used."},
      {"R-wave Detector", "convalr", "abc", [] { return double(prep::StandardDetector.convalr); },
       -1800,
       "Invalid value \"abc\" of [R-wave Detector] \"convalr\" in the settings file; -1800 is "
       "used."},
      {"R-wave Detector", "scale", "0", [] { return prep::StandardDetector.scale; }, 1,
       "Value \"0\" of [R-wave Detector] \"scale\" is out of range (0.01..10000); 1 is used."},
      {"R-wave Detector", "scale", "x", [] { return prep::StandardDetector.scale; }, 1,
       "Invalid value \"x\" of [R-wave Detector] \"scale\" in the settings file; 1 is used."},
      {"R-wave Detector", "contime", "12.5", [] { return double(prep::StandardDetector.contime); },
       200,
       "Invalid value \"12.5\" of [R-wave Detector] \"contime\" in the settings file; 200 is "
       "used."},
      {"ECG Filter", "low freq.", "1e308", [] { return prep::StandardDetector.lowCutoff; }, 0.5,
       "Value \"1e308\" of [ECG Filter] \"low freq.\" is out of range (0.01..5); 0.5 is used."},
      {"ECG Filter", "low freq.", "", [] { return prep::StandardDetector.lowCutoff; }, 0.5,
       "Invalid value \"\" of [ECG Filter] \"low freq.\" in the settings file; 0.5 is used."},
      {"ECG Filter", "high freq.", "0,5", [] { return prep::StandardDetector.highCutoff; }, 40,
       "Value \"0,5\" of [ECG Filter] \"high freq.\" is out of range (1..100); 40 is used."},
      {"medNATIC Format", "constev", "10001", [] { return double(prep::MedNaticDetector.constev); },
       32,
       "Value \"10001\" of [medNATIC Format] \"constev\" is out of range (1..10000); 32 is "
       "used."},
      {"medNATIC Format", "high freq.", "-3", [] { return prep::MedNaticDetector.highCutoff; }, 40,
       "Value \"-3\" of [medNATIC Format] \"high freq.\" is out of range (1..100); 40 is used."},
      // The small-animal edition's defaults, also after the other edition's.
      {"R-wave Detector", "contime", "0", [] { return double(prep::StandardDetector.contime); },
       100, "Value \"0\" of [R-wave Detector] \"contime\" is out of range (1..10000); 100 is used.",
       'f'},
      {"ECG Filter", "high freq.", "-3", [] { return prep::StandardDetector.highCutoff; }, 100,
       "Value \"-3\" of [ECG Filter] \"high freq.\" is out of range (1..100); 100 is used.", 'f'},
      {"ECG Filter", "high freq.", "-3", [] { return prep::StandardDetector.highCutoff; }, 40,
       "Value \"-3\" of [ECG Filter] \"high freq.\" is out of range (1..100); 40 is used."},
  };
  // Every case resets the globals and edition and writes its own file, so a rejected value or the
  // 'f' edition cannot carry into the next case; the final 'a' case checks that 40 returns after
  // an 'f' case.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    prep::ResetVariables();
    prep::SetEdition(c.edition);
    prep::WorkFolder = dir.path().string();
    // SetEdition sets SmallAnimalEdition, so the file is written under the name the loader will
    // look for, e.g. DIrizuru.cfg for 'a'.
    WriteFile(dir / prep::SystemSettingsFileName(prep::SmallAnimalEdition),
              std::string("[settings]\r\nsavesett.=1\r\n[") + c.section + "]\r\n" + c.key + "=" +
                  c.value + "\r\n");
    platform::TBiggerIniFile ini;
    // One bad key gives a message of exactly one sentence, with no prefix or line break.
    EXPECT_EQ(prep::LoadSystemSettings(ini), c.said);
    // An exact comparison of doubles works here because each default is a value a double holds
    // exactly.
    EXPECT_EQ(c.read(), c.expected);
  }
  // The ends of each range are taken as they are.
  WriteFile(dir / "DIrizuru.cfg",
            "[settings]\r\nsavesett.=1\r\n[R-wave Detector]\r\ncontime=10000\r\nconstev=1\r\n"
            "scale=0.01\r\n[ECG Filter]\r\nlow freq.=5\r\nhigh freq.=100\r\n");
  // This runs without a reset, so edition 'a' from the last case still applies. Each value sits at
  // one end of its range (contime 10000, constev 1, scale 0.01, low freq. 5, high freq. 100) and
  // loads with an empty message.
  platform::TBiggerIniFile ini;
  EXPECT_EQ(prep::LoadSystemSettings(ini), "");
  EXPECT_EQ(prep::StandardDetector.contime, 10000);
  EXPECT_EQ(prep::StandardDetector.constev, 1);
  EXPECT_DOUBLE_EQ(prep::StandardDetector.scale, 0.01);
  EXPECT_DOUBLE_EQ(prep::StandardDetector.lowCutoff, 5);
  EXPECT_DOUBLE_EQ(prep::StandardDetector.highCutoff, 100);
}

// Values the default copy holds in place of the settings file are said to
// come from it, its path given once, as the analysis program says them.
TEST_F(SettingsTest, ValuesOfTheDefaultCopyNameIt) {
  // Only the default copy exists. The message joins its sentences with "\r\n": first the
  // missing-file notice, then the invalid value with the copy's full path in quotes, and then the
  // out-of-range value without the path.
  const fs::path copy = dir / "DIrizuru.dfl";
  WriteFile(copy, "[settings]\r\nsavesett.=1\r\n[R-wave Detector]\r\nconvalr=abc\r\nzak=20000\r\n");
  platform::TBiggerIniFile ini;
  EXPECT_EQ(prep::LoadSystemSettings(ini),
            "The settings file DIrizuru.cfg is missing; the default settings of DIrizuru.dfl are "
            "used.\r\nInvalid value \"abc\" of [R-wave Detector] \"convalr\" in the default "
            "settings file \"" +
                copy.string() +
                "\"; -1800 is used.\r\nValue \"20000\" of [R-wave Detector] \"zak\" in the default "
                "settings file is out of range (1..10000); 500 is used.");
  EXPECT_EQ(prep::StandardDetector.convalr, -1800);
  EXPECT_EQ(prep::StandardDetector.zak, 500);
}

// The two cases build on each other: the first damages the file with the copy present, and the
// second damages it again and removes the copy, which stays removed for the check after the loop.
TEST_F(SettingsTest, MissingOrDamagedFilesFallBackWithAMessage) {
  Seed(false);
  struct Case {
    bool damageFile, removeCopy;
    const char* expect;
  } cases[] = {{true, false, "default settings of DIrizuru.dfl are used"},
               {true, true, "built-in default settings are used"}};
  for (const auto& c : cases) {
    prep::ResetVariables();
    prep::SetEdition('a');
    prep::WorkFolder = dir.path().string();
    // The length 9 is needed because the text starts with a NUL; a plain C string would end there
    // and write an empty file.
    const std::string damaged("\0\x01garbage", 9);
    if (c.damageFile) WriteFile(dir / "DIrizuru.cfg", damaged);
    if (c.removeCopy) fs::remove(dir / "DIrizuru.dfl");
    platform::TBiggerIniFile ini;
    const std::string message = prep::LoadSystemSettings(ini);
    EXPECT_NE(message.find(c.expect), std::string::npos) << message;
    EXPECT_EQ(prep::StandardDetector.zak, 500);
    // Even on a fallback the lines the loader keeps begin with the section header.
    EXPECT_EQ(prep::SettingsFileLines[1], "[settings]");
    // The damaged file is the user's: saving leaves it as it is and says so.
    std::string error;
    // The ini still points at the damaged file; Save refuses, names the file's path in the error
    // and leaves the bytes unchanged.
    EXPECT_FALSE(ini.Save(&error));
    EXPECT_NE(error.find((dir / "DIrizuru.cfg").string()), std::string::npos) << error;
    EXPECT_EQ(ReadAll(dir / "DIrizuru.cfg"), damaged);
  }
  // The default copy is already gone from the second case, so removing the file leaves only the
  // built-in defaults.
  fs::remove(dir / "DIrizuru.cfg");
  platform::TBiggerIniFile ini;
  EXPECT_NE(prep::LoadSystemSettings(ini).find("built-in"), std::string::npos);
}

// With save mode 1, RestoreSettingsFile writes back the file as it was read, changing only its
// savesett. line to the current mode.
TEST_F(SettingsTest, SaveModeOneRestoresTheFileAsRead) {
  Seed(false);
  const std::string original = ReadAll(dir / "DIrizuru.cfg");
  platform::TBiggerIniFile ini;
  prep::LoadSystemSettings(ini);
  // A change made in the ini after loading does not appear in the restored file, as the byte
  // comparison below shows.
  ini.WriteBool("General", "time axis format", true);
  prep::SaveSettingsMode = 1;
  std::string error;
  ASSERT_TRUE(prep::RestoreSettingsFile(error)) << error;
  std::string expected = original;
  // 11 is the length of "savesett.=0": only the mode digit changes, from 0 to 1.
  expected.replace(expected.find("savesett.=0"), 11, "savesett.=1");
  EXPECT_EQ(ReadAll(dir / "DIrizuru.cfg"), expected);

  // A file longer than the 300 line places loses nothing either.
  std::string longFile = "[settings]\r\nsavesett.=1\r\n[Many]\r\n";
  // 3 header lines plus 400 keys make 403 lines, while the loader counts only 300 of them; the
  // restore still has to write all 403 back byte for byte.
  for (int i = 0; i < 400; ++i)
    longFile.append(1, 'k')
        .append(std::to_string(i))
        .append(1, '=')
        .append(std::to_string(i))
        .append("\r\n");
  WriteFile(dir / "DIrizuru.cfg", longFile);
  // This file holds savesett.=1, so the mode stays 1 and the restore must reproduce longFile
  // exactly.
  prep::LoadSystemSettings(ini);
  EXPECT_EQ(prep::SettingsLineCount, 300);
  ASSERT_TRUE(prep::RestoreSettingsFile(error));
  EXPECT_EQ(ReadAll(dir / "DIrizuru.cfg"), longFile);
}

// A settings or preference file that is there but cannot be used: start-up
// names why, and saving or restoring at exit leaves it as it is and says so.
TEST_F(SettingsTest, RefusedFilesAreNamedAtStartAndLeftAsTheyAreAtExit) {
  using test_support::Refused;
  // The reason texts differ only for random bytes: the settings loader calls the file damaged,
  // while the table loader reports that its first line does not start with a number.
  const struct {
    Refused kind;
    const char* settingsReason;  // in the start-up texts
    const char* tableReason;
  } cases[] = {
      {Refused::Oversized, "longer than 1048576", "longer than 1048576"},
      {Refused::RandomBytes, "is damaged", "does not start with a number"},
      {Refused::Folder, "it is a folder", "it is a folder"},
      {Refused::LinkToUsersFile, "symbolic link", "symbolic link"},
      {Refused::Fifo, "not a regular file", "not a regular file"},
  };
  // Each of the 5 kinds × 2 runs gets its own folder, so a folder, link or fifo left at a file's
  // place by one run cannot affect the next.
  int n = 0;
  for (const auto& c : cases) {
    for (bool save : {true, false}) {
      SCOPED_TRACE(std::string(test_support::RefusedName(c.kind)) +
                   (save ? ", save" : ", restore"));
      prep::ResetVariables();
      prep::SetEdition('a');
      const fs::path folder = dir / ("case" + std::to_string(++n));
      fs::create_directory(folder);
      prep::WorkFolder = folder.string();
      // Only the default copies are copied; both .cfg files are then put in place in their refused
      // forms, and RRstand.cfg does not exist, so a save has to create it.
      for (const char* name : {"DIrizuru", "RRcustom", "RRstand"})
        fs::copy_file(kData / (std::string(name) + ".dfl"), folder / (std::string(name) + ".dfl"));
      const fs::path settings = folder / "DIrizuru.cfg", custom = folder / "RRcustom.cfg";
      test_support::MakeRefused(c.kind, settings, ReadAll(kData / "DIrizuru.cfg"));
      test_support::MakeRefused(c.kind, custom, ReadAll(kData / "RRcustom.cfg"));
      // Snapshot records the refused place as it stands, so any change to it made by a save or
      // restore would show.
      const std::string settingsBefore = test_support::Snapshot(settings);
      const std::string customBefore = test_support::Snapshot(custom);

      // Table 3 is the custom table; it is loaded from RRcustom.cfg before the system settings, as
      // the session in a later test does.
      const std::string tableMessage = prep::LoadSettingsTable("RRcustom.cfg", 3);
      EXPECT_NE(tableMessage.find(c.tableReason), std::string::npos) << tableMessage;
      platform::TBiggerIniFile ini;
      const std::string message = prep::LoadSystemSettings(ini);
      EXPECT_NE(message.find("DIrizuru.dfl are used"), std::string::npos) << message;
      EXPECT_NE(message.find(c.settingsReason), std::string::npos) << message;
      // A file that is there but unusable must be reported for its reason, never as missing.
      EXPECT_EQ(message.find("missing"), std::string::npos) << message;
      EXPECT_EQ(prep::StandardDetector.zak, 500);

      std::vector<std::string> errors;
      if (save) {
        errors = prep::SaveAllSettings(ini);
      } else if (std::string error; !prep::RestoreSettingsFile(error)) {
        errors.push_back(error);
      }
      ASSERT_EQ(errors.size(), save ? 2u : 1u);
      for (const auto& e : errors) EXPECT_NE(e.find("left as it is"), std::string::npos) << e;
      // The settings file's error is the last one, as the front/back checks expect.
      EXPECT_NE(errors.back().find(settings.string()), std::string::npos) << errors.back();
      if (save) {
        EXPECT_NE(errors.front().find(custom.string()), std::string::npos) << errors.front();
        EXPECT_TRUE(fs::exists(folder / "RRstand.cfg")) << "the other file is saved";
      }
      EXPECT_EQ(test_support::Snapshot(settings), settingsBefore);
      EXPECT_EQ(test_support::Snapshot(custom), customBefore);
    }
  }
}

// Preference files an earlier version left in another member's own group
// in the lab's folder: one this member may read but not write is named at
// the save that fails, whose it is and the command that mends it; one shut
// to them is named at the start with the same, the text ending once. The
// command, run by the files' owner, lets the next save through.
TEST_F(SettingsTest, AnotherMembersFileThatCannotBeWrittenIsNamedWithItsMend) {
  // Changing owners and acting as other users needs root; otherwise the test is skipped, not
  // failed.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  constexpr gid_t kGroup = 64100;
  // other.own is the group the mend message names as the file's group (64112); kGroup is the lab
  // folder's group.
  const test_support::TMember member{64101, 64111, {kGroup}}, other{64102, 64112, {kGroup}};
  // The temporary folder must be traversable by the members to reach lab, which only root and
  // kGroup may enter (0770).
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const fs::path lab = dir / "lab";
  fs::create_directory(lab);
  ASSERT_EQ(::chown(lab.c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(lab.c_str(), 0770), 0);
  prep::WorkFolder = lab.string();
  // All six files start out as the member's, in the folder's group, with group read and write.
  for (const char* name : {"DIrizuru", "RRcustom", "RRstand"}) {
    for (const char* ext : {".cfg", ".dfl"}) {
      const fs::path file = lab / (std::string(name) + ext);
      fs::copy_file(kData / (std::string(name) + ext), file);
      ASSERT_EQ(::chown(file.c_str(), member.uid, kGroup), 0);
      ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    }
  }
  // RRstand.cfg goes to the other user's own group with mode 0664, so the member can read it but
  // not write it. RRcustom.cfg gets mode 0600, so the member cannot even read it.
  const fs::path standard = lab / "RRstand.cfg", custom = lab / "RRcustom.cfg";
  ASSERT_EQ(::chown(standard.c_str(), other.uid, other.own), 0);
  ASSERT_EQ(::chmod(standard.c_str(), 0664), 0);
  ASSERT_EQ(::chown(custom.c_str(), other.uid, other.own), 0);
  ASSERT_EQ(::chmod(custom.c_str(), 0600), 0);
  const std::string standardBefore = ReadAll(standard);

  // The mend command must match the message's text exactly, and the same string is later run to
  // prove that it works.
  const std::string command = "find -H " + lab.string() +
                              " -user 64102 ! -type l -exec chgrp -h 64100 {} + -exec chmod "
                              "g+rwX {} +";
  const std::string mend =
      "the file belongs to the user 64102 and to the group 64112, not to the folder's group "
      "64100: the user 64102 or root can give it and every other file and folder of theirs in "
      "that folder and below it, their private ones too, to that group with the group's read and "
      "write (" +
      command + ")";
  // The start and the exit's save, as the member's copy makes them.
  const auto session = [&] {
    // The order follows a start and an exit: standard table, custom table, system settings, then
    // the save. Each message is joined with "|", so an empty message still leaves its separator.
    std::string said = prep::LoadSettingsTable("RRstand.cfg", 1) + "|" +
                       prep::LoadSettingsTable("RRcustom.cfg", 3) + "|";
    platform::TBiggerIniFile ini;
    said += prep::LoadSystemSettings(ini);
    // Save errors come in order: first the custom file, which could not be read at the start and
    // is left as it is, then the standard file, which is read-only; the member-owned settings file
    // saves without an error.
    for (const auto& error : prep::SaveAllSettings(ini)) said += "|" + error;
    return said;
  };
  EXPECT_EQ(
      test_support::RunAsMember(member, 077, session),
      "|The preference file RRcustom.cfg is not usable (Cannot open file " + custom.string() +
          ": Permission denied; " + mend +
          "); its default copy RRcustom.dfl is used.||Settings not saved: " + custom.string() +
          " could not be read when the program started, and it is left as it is.\r\n("
          "Cannot open file " +
          custom.string() + ": Permission denied; " + mend + ")|Cannot write file " +
          standard.string() + ": it is read-only; " + mend + ".");
  // The failed save must not change the read-only file.
  EXPECT_EQ(ReadAll(standard), standardBefore);
  // Run as the message gives it, by the files' owner: both are the group's.
  EXPECT_EQ(test_support::RunAsMember(
                other, 077,
                [&] { return std::system(command.c_str()) == 0 ? "" : "the command failed"; }),
            "");
  // After the mend, both files belong to kGroup with group read and write: every message is empty
  // and the result is just the two separators.
  EXPECT_EQ(test_support::RunAsMember(member, 077, session), "||");
}

// Values set in the ini and in the Format handlers must be back after a reset and reload of the
// same files.
TEST_F(SettingsTest, ChosenFolderAndHandlerKeysSurviveARestart) {
  Seed(false);
  platform::TBiggerIniFile ini;
  prep::LoadSystemSettings(ini);
  ini.WriteString("RAW Format", "source directory", "/data/raw recordings");
  auto& mit = prep::Format(prep::FormatSection::MIT);
  mit.ECGGain = 2.5;
  mit.ECGChannel = 2;
  mit.Invert = true;
  // Handler values reach the ini only through WriteSettingKeys with that handler's key list;
  // assigning the Format fields alone writes nothing.
  prep::WriteSettingKeys(ini, prep::FormatHandlerKeys(prep::FormatSection::MIT));
  prep::Format(prep::FormatSection::Embla).DeleteSource = 2;
  prep::WriteSettingKeys(ini, prep::FormatHandlerKeys(prep::FormatSection::Embla));
  std::string error;
  ASSERT_TRUE(ini.Save(&error)) << error;

  // A reset and reload stand in for a restart: only what Save wrote to DIrizuru.cfg can come back.
  prep::ResetVariables();
  prep::SetEdition('a');
  prep::WorkFolder = dir.path().string();
  platform::TBiggerIniFile again;
  prep::LoadSystemSettings(again);
  EXPECT_EQ(prep::Format(prep::FormatSection::RAW).SourceDirectory, "/data/raw recordings");
  EXPECT_DOUBLE_EQ(prep::Format(prep::FormatSection::MIT).ECGGain, 2.5);
  EXPECT_EQ(prep::Format(prep::FormatSection::MIT).ECGChannel, 2);
  EXPECT_TRUE(prep::Format(prep::FormatSection::MIT).Invert);
  // Embla's delete source is stored under [Converter], which Vitaport also reads; this is why
  // Vitaport shows 2 after the reload.
  EXPECT_EQ(again.ReadInteger("Converter", "delete source", -1), 2);
  EXPECT_EQ(prep::Format(prep::FormatSection::Vitaport).DeleteSource, 2) << "shared key";

  // Handler key lists: names as the handlers write them.
  auto names = [](prep::FormatSection s) {
    std::string out;
    for (const auto& k : prep::FormatHandlerKeys(s)) out += "[" + k.section + "]" + k.key + ";";
    return out;
  };
  EXPECT_EQ(names(prep::FormatSection::WAV), "[WAV Format]delete source;[WAV Format]smooth;");
  EXPECT_EQ(names(prep::FormatSection::Dataquest),
            "[Dataquest Format]delete source;[Dataquest Format]ECG gain;[Dataquest Format]zero "
            "adj.;[Dataquest Format]invert;[Dataquest Format]filter;");
  EXPECT_NE(names(prep::FormatSection::Europe).find("[Europe]RRI first line;"), std::string::npos);
  // Only the first Europe key shown is checked by name; the count pins the list at 11 keys.
  EXPECT_EQ(prep::FormatHandlerKeys(prep::FormatSection::Europe).size(), 11u);
}

// Tables load cleanly, fall back to the default copy and then to built-in values, and save the 350
// places of each table.
TEST_F(SettingsTest, PreferenceTablesLoadFallBackAndSave) {
  Seed(false);
  EXPECT_EQ(prep::LoadSettingsTable("RRcustom.cfg", 3), "");
  EXPECT_EQ(prep::LoadSettingsTable("RRstand.cfg", 1), "");
  EXPECT_EQ(prep::PresetTables[1][20], 1);
  EXPECT_EQ(prep::PresetTables[1][21], 10);

  std::string bad = ReadAll(dir / "RRstand.cfg");
  // Replaces the first line, up to its "\r", with text that is no number, so the whole file is
  // refused.
  bad.replace(0, bad.find('\r'), "colour");
  WriteFile(dir / "RRstand.cfg", bad);
  // The table is cleared before each load, so the 10 found afterwards comes from the fallback and
  // not from the earlier load.
  prep::PresetTables[1] = {};
  auto message = prep::LoadSettingsTable("RRstand.cfg", 1);
  EXPECT_NE(message.find("line 1 does not start with a number"), std::string::npos) << message;
  EXPECT_NE(message.find("RRstand.dfl is used"), std::string::npos) << message;
  EXPECT_EQ(prep::PresetTables[1][21], 10);

  fs::remove(dir / "RRstand.dfl");
  fs::remove(dir / "RRstand.cfg");
  prep::PresetTables[1] = {};
  message = prep::LoadSettingsTable("RRstand.cfg", 1);
  EXPECT_NE(message.find("built-in preferences are used"), std::string::npos) << message;
  EXPECT_EQ(prep::PresetTables[1][21], 10);

  prep::PresetTables[3][5] = 12345;
  // Place 350 is the last one saved; a file of 350 lines (350 newlines) holds places 1 to 350.
  prep::PresetTables[1][350] = -7;
  std::vector<std::string> errors;
  // errors is read only when the save fails, in which case it holds at least one entry.
  ASSERT_TRUE(prep::SaveSettingsTables(errors)) << errors.front();
  const std::string custom = ReadAll(dir / "RRcustom.cfg");
  EXPECT_EQ(std::count(custom.begin(), custom.end(), '\n'), 350);
  EXPECT_EQ(prep::LoadSettingsTable("RRcustom.cfg", 3), "");
  EXPECT_EQ(prep::PresetTables[3][5], 12345);
  EXPECT_EQ(prep::LoadSettingsTable("RRstand.cfg", 1), "");
  EXPECT_EQ(prep::PresetTables[1][350], -7);
}

// A file that cannot be written (a folder in its place) does not keep the
// others from being saved, and every failure is named.
TEST_F(SettingsTest, SavingAtExitWritesEveryFileThatCanBeWritten) {
  // Each blocked name is made a folder. Errors come back in the order the blocked list gives
  // (custom before settings), and they are compared index by index.
  const struct {
    const char* name;
    std::vector<std::string> blocked;  // made folders
  } cases[] = {
      {"custom", {"RRcustom.cfg"}},
      {"standard", {"RRstand.cfg"}},
      {"settings", {"DIrizuru.cfg"}},
      {"custom and settings", {"RRcustom.cfg", "DIrizuru.cfg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case; the globals are not reset, so the two table values set below
    // hold across cases.
    prep::test::TestFolder work;
    prep::WorkFolder = work.path().string();
    for (const auto& name : {"DIrizuru.cfg", "RRcustom.cfg", "RRstand.cfg"})
      WriteFile(work / name, "old");
    for (const auto& name : c.blocked) {
      fs::remove(work / name);
      fs::create_directory(work / name);
    }
    // Distinct first values show which table lands in which file: table 3 in RRcustom.cfg and
    // table 1 in RRstand.cfg, with place 1 as the first line.
    prep::PresetTables[3][1] = 31;
    prep::PresetTables[1][1] = 11;
    // The ini is bound to the settings path without a load, so saving writes just this one key in
    // place of the "old" text.
    platform::TBiggerIniFile ini(work / "DIrizuru.cfg");
    ini.WriteString("settings", "savesett.", "0");
    const std::vector<std::string> errors = prep::SaveAllSettings(ini);
    ASSERT_EQ(errors.size(), c.blocked.size());
    for (std::size_t i = 0; i < errors.size(); ++i)
      EXPECT_NE(errors[i].find((work / c.blocked[i]).string()), std::string::npos) << errors[i];
    auto blocked = [&](const std::string& n) {
      return std::find(c.blocked.begin(), c.blocked.end(), n) != c.blocked.end();
    };
    if (!blocked("RRcustom.cfg")) {
      EXPECT_TRUE(ReadAll(work / "RRcustom.cfg").starts_with("31\r\n"));
    }
    if (!blocked("RRstand.cfg")) {
      EXPECT_TRUE(ReadAll(work / "RRstand.cfg").starts_with("11\r\n"));
    }
    if (!blocked("DIrizuru.cfg")) {
      EXPECT_NE(ReadAll(work / "DIrizuru.cfg").find("savesett.=0"), std::string::npos);
    }
  }
}

// A refresh replaces the file only from its default copy; without DIrizuru.dfl the file stays
// unchanged.
TEST_F(SettingsTest, RefreshReplacesFromTheDefaultCopyOnly) {
  Seed(false);
  WriteFile(dir / "DIrizuru.cfg", "[settings]\r\nsavesett.=2\r\n");
  prep::RefreshSettingsFile(dir.path(), "DIrizuru.cfg");
  EXPECT_EQ(ReadAll(dir / "DIrizuru.cfg"), ReadAll(dir / "DIrizuru.dfl"));
  fs::remove(dir / "DIrizuru.dfl");
  WriteFile(dir / "DIrizuru.cfg", "[settings]\r\nsavesett.=2\r\n");
  prep::RefreshSettingsFile(dir.path(), "DIrizuru.cfg");
  EXPECT_EQ(ReadAll(dir / "DIrizuru.cfg"), "[settings]\r\nsavesett.=2\r\n");
}

// Both editions' files are seeded; edition 'g' refreshes, loads and saves only the small-animal
// names.
TEST_F(SettingsTest, SmallAnimalEditionTouchesOnlyItsOwnFiles) {
  Seed(false);
  Seed(true);
  prep::SetEdition('g');
  WriteFile(dir / "DIrizuru.cfg", "human");
  WriteFile(dir / "saRRsys.cfg", "changed");
  // DIrizuru.cfg is left as "human", while saRRsys.cfg gets its default copy back.
  prep::RefreshSettingsFiles(dir.path());
  EXPECT_EQ(ReadAll(dir / "DIrizuru.cfg"), "human");
  EXPECT_EQ(ReadAll(dir / "saRRsys.cfg"), ReadAll(dir / "saRRsys.dfl"));
  platform::TBiggerIniFile ini;
  EXPECT_EQ(prep::LoadSystemSettings(ini), "");
  EXPECT_EQ(prep::StandardDetector.zak, 100);
  EXPECT_EQ(prep::StandardDetector.contime, 100);
  EXPECT_EQ(prep::LoadSettingsTable(prep::CustomPresetFileName(true), 3), "");
  std::vector<std::string> errors;
  ASSERT_TRUE(prep::SaveSettingsTables(errors));
  EXPECT_EQ(ReadAll(dir / "DIrizuru.cfg"), "human");
  // RRcustom.cfg keeps the shipped bytes, so saving the tables under 'g' writes only the
  // small-animal files.
  EXPECT_EQ(ReadAll(dir / "RRcustom.cfg"), ReadAll(kData / "RRcustom.cfg"));
}

// Registry keys below the maker key, each a MemoryRegistry.
struct FakeRegistry {
  // Each opened path gets an in-memory registry, created the first time it is opened; an empty map
  // therefore means no key was ever opened.
  std::map<std::string, std::unique_ptr<platform::MemoryRegistry>> keys;
  // false stands for a missing maker key; every lookup is then expected to fail before it opens
  // anything.
  bool maker = true;
  prep::RegistryAccess Access() {
    // The lambda captures this, so the FakeRegistry must outlive the RegistryAccess it returns.
    return {maker, [this](const std::string& path) -> platform::TRegistry& {
              auto& k = keys[path];
              if (!k) k = std::make_unique<platform::MemoryRegistry>();
              return *k;
            }};
  }
};

TEST_F(SettingsTest, WithoutTheMakersKeyNothingIsFoundAndNoKeyIsCreated) {
  FakeRegistry reg;
  reg.maker = false;
  std::string folder = "unchanged";
  EXPECT_FALSE(prep::ReadInstallInfo(reg.Access(), folder));
  EXPECT_FALSE(prep::GetAnalysisProgramDir(reg.Access(), folder));
  EXPECT_FALSE(prep::GetNodraProgramDir(reg.Access(), folder));
  EXPECT_FALSE(prep::EnsureRRWindowState(reg.Access()));
  EXPECT_EQ(folder, "unchanged");
  // Since opening creates a key, an empty map proves that no function opened a key.
  EXPECT_TRUE(reg.keys.empty()) << "no key is created";
}

TEST_F(SettingsTest, ProgramFoldersComeFromTheEditionsKeys) {
  FakeRegistry reg;
  std::string folder = "unchanged";
  reg.maker = true;
  // With the maker key present but no edition key, the call still succeeds and sets folder to
  // empty text.
  EXPECT_TRUE(prep::GetNodraProgramDir(reg.Access(), folder));
  EXPECT_EQ(folder, "");
  reg.Access().open("SA-Korv").WriteString("ProgramDir", "/opt/sa-korv/");
  reg.Access().open("SA-LTKorv").WriteString("ProgramDir", "/opt/sa-ltkorv/");
  // Edition 'g' reads its program folders from SA-Korv and SA-LTKorv; each value comes back with
  // its trailing separator.
  prep::SetEdition('g');
  ASSERT_TRUE(prep::GetAnalysisProgramDir(reg.Access(), folder));
  EXPECT_EQ(folder, "/opt/sa-korv/");
  ASSERT_TRUE(prep::GetLongTermAnalysisProgramDir(reg.Access(), folder));
  EXPECT_EQ(folder, "/opt/sa-ltkorv/");
}

// Binst "1" in the edition key asks for the shipped settings. ReadInstallInfo returns ProgramDir
// as written, copies each default copy over its file there, and resets Binst to "0".
TEST_F(SettingsTest, InstallationRequestRestoresTheShippedSettings) {
  FakeRegistry reg;
  reg.maker = true;
  prep::SetEdition('g');
  std::string folder;
  // An installation asks for the shipped settings: they are restored from the
  // default copies in the registry's folder, and the request is cleared.
  Seed(true);
  WriteFile(dir / "saRRsys.cfg", "[settings]\r\nsavesett.=2\r\n");
  auto& edition = reg.Access().open("SA-LTKorv");
  edition.WriteString("ProgramDir", dir.path().string() + "/");
  edition.WriteString("Binst", "1");
  ASSERT_TRUE(prep::ReadInstallInfo(reg.Access(), folder));
  EXPECT_EQ(folder, dir.path().string() + "/");
  EXPECT_EQ(edition.ReadString("Binst"), "0");
  EXPECT_EQ(ReadAll(dir / "saRRsys.cfg"), ReadAll(dir / "saRRsys.dfl"));
}

// The value is created as "2" only when it is absent; once the user's "0" is stored, a second call
// keeps it. The key's name follows the edition: "HRT" for 'l', "LT-Korv" for 'b'.
TEST_F(SettingsTest, RRWindowStateIsCreatedOnceUnderTheEditionsKey) {
  FakeRegistry reg;
  reg.maker = true;
  prep::SetEdition('l');
  EXPECT_EQ(prep::RRWindowStateKey(), "HRT");
  ASSERT_TRUE(prep::EnsureRRWindowState(reg.Access()));
  auto& placement = reg.Access().open("HRT");
  EXPECT_EQ(placement.ReadString("State", "", "RRposition"), "2");
  placement.WriteString("State", "0", "RRposition");
  prep::EnsureRRWindowState(reg.Access());
  EXPECT_EQ(placement.ReadString("State", "", "RRposition"), "0");
  prep::SetEdition('b');
  EXPECT_EQ(prep::RRWindowStateKey(), "LT-Korv");
}

// Either '.' or ',' works as the decimal separator and spaces are skipped (" 1 . 5 " gives 1.5).
// Text with no number, empty text and text with two separators ("1.000,5") all give 0.
// CopyToFirstOf returns the text before the first separator, or the whole text if there is none.
TEST(PrepVariable, NumbersAndTextFields) {
  struct Case {
    const char* text;
    double value;
  } numbers[] = {{"1.5", 1.5}, {"1,5", 1.5},     {" 1 . 5 ", 1.5}, {"abc", 0},
                 {"", 0},      {"-2,25", -2.25}, {"1.000,5", 0}};
  for (const auto& c : numbers)
    EXPECT_DOUBLE_EQ(prep::StrToFloatAnyDecimal(c.text), c.value) << c.text;
  EXPECT_EQ(prep::CopyToFirstOf(":", "12:30"), "12");
  EXPECT_EQ(prep::CopyToFirstOf(";", "12:30"), "12:30");
  EXPECT_EQ(prep::CopyToFirstOf(":", ""), "");
}

// Only some input kinds have a format section: 10, 12 and 23 map to one, 1 and 24 do not, and the
// call returns false for them.
TEST(PrepVariable, FormatSectionsOfInputKinds) {
  prep::FormatSection s;
  ASSERT_TRUE(prep::FormatSectionOfInputKind(10, s));
  EXPECT_EQ(s, prep::FormatSection::Europe);
  ASSERT_TRUE(prep::FormatSectionOfInputKind(12, s));
  EXPECT_EQ(prep::FormatSectionNames[static_cast<int>(s)], "MIT Format");
  ASSERT_TRUE(prep::FormatSectionOfInputKind(23, s));
  EXPECT_EQ(s, prep::FormatSection::CustoMed);
  EXPECT_FALSE(prep::FormatSectionOfInputKind(1, s));
  EXPECT_FALSE(prep::FormatSectionOfInputKind(24, s));
}

// RefreshFolderCopies copies entries of SystemFolders into the named globals: 0 to ECGFolder, 7 to
// channel 1's folder, 16 to channel 1's extension cut to six characters ("CHANNEL1X" gives
// "CHANNE"), and 24 to ECGFileExtension.
TEST(PrepVariable, FolderCopiesFollowTheSystemFolders) {
  prep::ResetVariables();
  prep::SystemFolders[0] = "/ecg";
  prep::SystemFolders[7] = "/ch1";
  prep::SystemFolders[16] = "CHANNEL1X";
  prep::SystemFolders[24] = "BFD";
  prep::RefreshFolderCopies();
  EXPECT_EQ(prep::ECGFolder, "/ecg");
  EXPECT_EQ(prep::ChannelFolders[1], "/ch1");
  EXPECT_EQ(prep::ChannelExtensions[1], "CHANNE");
  EXPECT_EQ(prep::ECGFileExtension, "BFD");
}

// The input is filled with a constant 1000 across the whole capacity, so the output has settled to
// exactly 1000 at the last place.
TEST(PrepVariable, PreviewFilterStaysWithinItsBuffers) {
  // The preview filter works on the global buffers from index 1 and never
  // beyond their 10000 places.
  for (int i = 1; i <= prep::FilterPreviewCapacity; ++i) prep::FilterInput[i] = 1000;
  // A count of 20000 is twice the 10000 places. The filter stops at FilterPreviewCapacity with no
  // error, and index 0 stays 0 because the buffers start at 1.
  auto st = prep::FilterBuffer(prep::FilterType::LowPass, 20000, 40, 0, 0, 1.0 / 500);
  EXPECT_EQ(st.Error, 0);
  EXPECT_EQ(prep::FilterOutput[0], 0);
  EXPECT_NE(prep::FilterOutput[50], 0);
  EXPECT_EQ(prep::FilterOutput[prep::FilterPreviewCapacity], 1000);
  // The output is cleared first, so a zero at place 1 shows that a count of 0 wrote nothing at
  // all.
  prep::FilterOutput.fill(0);
  prep::FilterBuffer(prep::FilterType::LowPass, 0, 40, 0, 0, 1.0 / 500);
  EXPECT_EQ(prep::FilterOutput[1], 0) << "Count 0 writes nothing";
}

}  // namespace
